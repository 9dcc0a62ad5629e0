#pragma once
// The cross-promotion popup: the promoted game's picture, icon and title.
// Play now opens its store link (only https or a store address) and keeps
// the popup open; closing logs whether play now was pressed, hides the popup
// and calls back.

#include <functional>

#include "app/data/CatalogueData.h"
#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class Ctr_CrossPromotionUI : public platform::Component, public IPopupInterface {
public:
    Ctr_CrossPromotionUI() = default;

    void ShowPopup(const AppDefine::CrossPromotionData& data, std::function<void()> OnClose);
    void OnClickPlayNow();
    void OnClickClose();
    void ClosePopup() override;

    platform::Image* rawImg_Main = nullptr;
    platform::Image* rawImg_Icon = nullptr;
    platform::Text* txt_Title = nullptr;
    AppDefine::CrossPromotionData crossPromotionData;
    std::function<void()> callbackPopupClose;
    bool isPlayNowClicked = false;
};
