#pragma once
// The tier information screen: the current tier with its icon and name, the
// next tier and the progress toward it (or the maximum-tier panel), a list of
// every tier with its star range, and a banner area. It refreshes itself
// whenever it becomes visible; the HUD's tier icon opens it.

#include <string>
#include <vector>

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class ScrollRect;
class Slider;
class Text;
}  // namespace platform

class Ctr_TierInfoItem;

class Ctr_TierInfoUi : public platform::Component, public IPopupInterface {
public:
    static constexpr const char* kLogType = "menu_tier";
    // The object name the developer rows look the screen up by.
    static constexpr const char* kObjectName = "TierInfoPopupUI";

    platform::GameObject* Obj_PanBannerAdBG = nullptr;
    platform::ScrollRect* Scroll_Tier = nullptr;
    Ctr_TierInfoItem* PRF_TierItem = nullptr;  // the row template
    platform::Image* rImg_NowTierIcon = nullptr;
    platform::Text* lbl_NowTierName = nullptr;
    platform::Image* rImg_NextTierIcon = nullptr;
    platform::Text* lbl_NextTierName = nullptr;
    platform::Text* lbl_Exp = nullptr;
    platform::GameObject* Obj_PanNextTier = nullptr;
    platform::GameObject* Obj_PanMaxTier = nullptr;
    platform::Slider* Slider_Exp = nullptr;
    bool isStart = false;
    std::string prevTierLang;

    void RefreshUi();
    // The close button and the back key.
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }

    // The rows built so far, in list order.
    const std::vector<Ctr_TierInfoItem*>& Items() const { return items_; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildTierList();
    void CheckBannerAdShow();

    std::vector<Ctr_TierInfoItem*> items_;
};
