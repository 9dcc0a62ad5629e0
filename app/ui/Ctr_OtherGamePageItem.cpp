/*
 * Fills one game entry from catalogue data and opens its store link on a click. The running
 * platform is a single value shared by the items: a click reads it afresh, but the badge reads it
 * only in Start, so it should be set before the items start.
 */
#include "app/ui/Ctr_OtherGamePageItem.h"

#include "platform/device/UrlOpener.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

Ctr_OtherGamePageItem::DevicePlatform g_platform = Ctr_OtherGamePageItem::DevicePlatform::Other;

}  // namespace

Ctr_OtherGamePageItem::DevicePlatform Ctr_OtherGamePageItem::RunningPlatform() { return g_platform; }

void Ctr_OtherGamePageItem::SetRunningPlatform(DevicePlatform devicePlatform) { g_platform = devicePlatform; }

void Ctr_OtherGamePageItem::Start() {
    if (ADS_Badge) ADS_Badge->SetActive(RunningPlatform() == DevicePlatform::IPhone);
    WireButton();
}

void Ctr_OtherGamePageItem::WireButton() {
    if (!btn_Down) return;
    // Start and each RefreshUi both wire the button. Without this removal the handlers would pile
    // up and one click would open the link several times; listeners added elsewhere are dropped
    // too.
    btn_Down->onClick.RemoveAllListeners();
    btn_Down->onClick.AddListener([this] { BtnClick_GameDown(); });
}

void Ctr_OtherGamePageItem::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(rimg_game);
    map.Remap(rimg_icon);
    map.Remap(lbl_name);
    map.Remap(ADS_Badge);
    map.Remap(btn_Down);
}

void Ctr_OtherGamePageItem::BtnClick_GameDown() {
    // Store links are authored or come from the cloud: only https and store
    // addresses are opened.
    switch (RunningPlatform()) {
        case DevicePlatform::IPhone:
            platform::device::UrlOpener::Instance().Open(iOS_URL);
            break;
        case DevicePlatform::Android:
        case DevicePlatform::Other:  // the desktop build opens the Android store page
            platform::device::UrlOpener::Instance().Open(AOS_URL);
            break;
    }
}

void Ctr_OtherGamePageItem::RefreshUi(const AppDefine::OtherGameData& _info) {
    auto& sprites = platform::render::SpriteLibrary::Instance();
    if (rimg_game) rimg_game->SetSprite(sprites.GetTextureSprite(_info.Texture_Main));
    if (rimg_icon) rimg_icon->SetSprite(sprites.GetTextureSprite(_info.Texture_Icon));
    if (lbl_name) lbl_name->SetText(_info.GameTitle);
    data_info = _info;
    // Wired here as well, so an item filled before its Start already responds.
    WireButton();
}
