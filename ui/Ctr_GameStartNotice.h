#pragma once
// The banner that slides across the screen when a game starts and names the
// mode (the level, the hard level, the daily date ...). A new ShowNotice
// replaces a running banner, whose callback then never runs.

#include <functional>

#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class GameObject;
class LocalizedText;
}  // namespace platform

class Ctr_GameStartNotice : public platform::Component, public IGameStartNotice {
public:
    platform::GameObject* Obj_Notice = nullptr;
    platform::GameObject* Obj_Tutorial = nullptr;
    platform::GameObject* Obj_LevelChallenge = nullptr;
    platform::GameObject* Obj_HardLevelChallenge = nullptr;
    platform::GameObject* Obj_DailyChallenge = nullptr;
    platform::GameObject* Obj_WinningDeal = nullptr;
    platform::GameObject* Obj_Battle = nullptr;
    platform::LocalizedText* LZP_Level = nullptr;
    platform::LocalizedText* LZP_HardLevel = nullptr;
    platform::LocalizedText* LZP_Day = nullptr;
    float duration = 0.35f;  // seconds of the slide in, and of the slide out
    platform::tween::Ease easeIn = platform::tween::Ease::OutCubic;
    platform::tween::Ease easeOut = platform::tween::Ease::InCubic;
    float interval = 0.8f;   // seconds the banner rests in the centre
    platform::tween::Sequence sequence;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowNotice(std::function<void()> OnFinished) override;
    void ClearNotice() override;

protected:
    void OnEnable() override;

private:
    void ChooseCaptions();
    // Stops the running banner without completing it (its callback does not run).
    void StopSequence();
};
