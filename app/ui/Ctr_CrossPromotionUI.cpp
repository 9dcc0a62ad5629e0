/*
 * Shows one promoted game and reports on closing whether its link was pressed. ShowPopup stores
 * the data and callback that the later clicks rely on, so it has to run first.
 */
#include "app/ui/Ctr_CrossPromotionUI.h"

#include <utility>

#include "app/AppServices.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "platform/core/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void Ctr_CrossPromotionUI::ShowPopup(const AppDefine::CrossPromotionData& data, std::function<void()> OnClose) {
    crossPromotionData = data;
    callbackPopupClose = std::move(OnClose);
    auto& sprites = platform::render::SpriteLibrary::Instance();
    if (rawImg_Main) rawImg_Main->SetSprite(sprites.GetTextureSprite(data.Texture_Main));
    if (rawImg_Icon) rawImg_Icon->SetSprite(sprites.GetTextureSprite(data.Texture_Icon));
    if (txt_Title) txt_Title->SetText(data.GameTitle);
    gameObject().SetActive(true);
    // Reset for each showing, so a press in an earlier one does not count in the next close log.
    isPlayNowClicked = false;
    AppServices::Get().Log_cross_popup_show();
}

void Ctr_CrossPromotionUI::OnClickPlayNow() {
    const bool android =
        Ctr_OtherGamePageItem::RunningPlatform() == Ctr_OtherGamePageItem::DevicePlatform::Android;
    const std::string& url = android ? crossPromotionData.url_AOS : crossPromotionData.url_iOS;
    // The link comes from the cloud configuration: only https and store
    // addresses are opened (the opener refuses and logs anything else).
    platform::device::UrlOpener::Instance().Open(url);
    isPlayNowClicked = true;
}

void Ctr_CrossPromotionUI::OnClickClose() { ClosePopup(); }

void Ctr_CrossPromotionUI::ClosePopup() {
    // Logged before the callback runs, since a callback that shows the popup again would reset the
    // flag.
    AppServices::Get().Log_cross_popup_click(isPlayNowClicked);
    gameObject().SetActive(false);
    if (callbackPopupClose) {
        // The copy keeps the running function alive if it calls ShowPopup, which replaces the
        // member.
        auto callback = callbackPopupClose;
        callback();
    }
}
