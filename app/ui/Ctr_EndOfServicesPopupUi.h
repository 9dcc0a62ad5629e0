#pragma once
// The end-of-service notice: close hides it; the mail button opens a support
// mail with the game's display title (a setting), the player's id and the
// app's version.

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class Ctr_EndOfServicesPopupUi : public platform::Component {
public:
    Ctr_EndOfServicesPopupUi() = default;

    void OnClickClose();
    void OnClickSendRefundMail();

    bool isStart = false;
    platform::GameObject* Obj_BtnClose = nullptr;

protected:
    void Start() override { isStart = true; }
};
