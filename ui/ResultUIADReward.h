#pragma once
// The result screen's rewarded-star button: from tier 5 on, one rewarded ad
// grants one more point of tier experience on this result screen, and the
// screen replays its star presentation.

#include "platform/scene/Component.h"

namespace platform {
class Button;
class GameObject;
}

class Ctr_GameResultUi;

class ResultUIADReward : public platform::Component {
public:
    // The button is usable from this tier on.
    static constexpr int kMinimumTier = 5;
    static constexpr const char* kLockedTerm = "KEY_RESULT_AD_STAR_LOCKED";  // {0}: the tier's name
    static constexpr const char* kUsedTerm = "KEY_RESULT_AD_STAR_USED";

    platform::Button* btnAdReward = nullptr;  // scene-wired
    Ctr_GameResultUi* resultUI = nullptr;     // scene-wired
    // Over the face while the button cannot act, so a tap on the grey
    // button says why instead of nothing (scene-wired, may be null).
    platform::GameObject* Obj_WhyLocked = nullptr;
    bool m_bRewarded = false;
    bool adPending = false;  // an ad was asked for and has not answered yet

    // A finished game's result arrived: not usable, not yet rewarded.
    void Init();
    void SetRewardADButton();
    void OnClickRewardTier();
    // A tap on the greyed button: below its tier, or once this screen's star is taken.
    void OnClickLocked();

private:
    void OnAdResult(bool rewarded);
    void Grant();
    void SetInteractable(bool interactable);
};
