#pragma once
// The tier-up panel of the classic result screen: the icon and name of the
// tier just reached, with a fanfare. The result screen fills it with
// ShowTierUp, shows it and waits until the player has closed it.

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class Ctr_TierUpUi : public platform::Component, public ITierUpUi, public IPopupInterface {
public:
    platform::Image* rImg_tierIcon = nullptr;
    platform::Text* lbl_tierName = nullptr;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowTierUp() override;
    // The panel's close button (and the back key).
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }
};
