#pragma once
// The result screen's rewarded-star button: from tier 5 on, one rewarded ad
// grants one more point of tier experience on this result screen, and the
// screen replays its star presentation.

#include "platform/scene/Component.h"

namespace platform {
class Button;
}

class Ctr_GameResultUi;

class ResultUIADReward : public platform::Component {
public:
    // The button is usable from this tier on.
    static constexpr int kMinimumTier = 5;

    platform::Button* btnAdReward = nullptr;  // scene-wired
    Ctr_GameResultUi* resultUI = nullptr;     // scene-wired
    bool m_bRewarded = false;

    // A finished game's result arrived: not usable, not yet rewarded.
    void Init();
    void SetRewardADButton();
    void OnClickRewardTier();

private:
    void OnAdResult(bool rewarded);
    void Grant();
    void SetInteractable(bool interactable);
};
