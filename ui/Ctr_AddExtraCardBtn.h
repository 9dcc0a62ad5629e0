#pragma once
// The extra-card button over the board: it pops in with a free face or an ad
// face when the stock has run dry (the controller decides when) and hands its
// click, once, to the handler it was shown with.

#include <functional>

#include "platform/scene/Component.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Tween.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class GameObject;
}

class Ctr_AddExtraCardBtn : public platform::Component, public IAddExtraCardBtn {
public:
    platform::GameObject* Obj_BtnAD = nullptr;    // the ad face
    platform::GameObject* Obj_BtnNoAD = nullptr;  // the free face
    float showPosY = 0;                           // local y when shown
    float hidePosY = -120;                        // local y when hidden
    platform::tween::Sequence seqMovement;        // the running show or hide movement
    float durationShow = 0.35f;
    platform::tween::AnimationCurve curveShowMove;
    platform::tween::AnimationCurve curveShowScale;
    float durationHide = 0.2f;
    bool isShow = false;
    std::function<void()> handlerOnClick;
    bool pendingClick = false;  // a click was taken and its result is awaited

    platform::GameObject& ScreenObject() override { return gameObject(); }
    bool IsShow() const override { return isShow; }
    float DurationHide() const override { return durationHide; }
    void Show(bool showAD, std::function<void()> onClick) override;
    void Hide() override;
    void ClearPendingClick() override { pendingClick = false; }
    void OnClickAddExtraCard();

protected:
    void Awake() override;
};
