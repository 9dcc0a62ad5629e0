#pragma once
// The notice that a mode has opened, shown by the result screen: one panel
// per mode (daily challenge, winning deal, battle with a PvP or Survival
// caption). Go and close hide the notice first, then run their callback.

#include <functional>

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class Ctr_ModeOpenUI : public platform::Component, public IPopupInterface {
public:
    using Callback = std::function<void()>;

    Ctr_ModeOpenUI() = default;

    void ShowChallengeOpen(Callback goChallengeCallback, Callback closeCallback);
    void ShowWinningOpen(Callback goWinningCallback, Callback closeCallback);
    void ShowBattlePvpOpen(Callback goCallback, Callback closeCallback);
    void ShowBattleSurvivalOpen(Callback goCallback, Callback closeCallback);
    void OnClickChallengeGo();
    void OnClickWinningGo();
    void OnClickBattleGo();
    void OnClickClose();
    void ClosePopup() override;

    platform::GameObject* Obj_ChallengeOpen = nullptr;
    platform::GameObject* Obj_WinningOpen = nullptr;
    platform::GameObject* Obj_BattleOpen = nullptr;
    platform::GameObject* Obj_TxtBattlePvp = nullptr;
    platform::GameObject* Obj_TxtBattleSurvival = nullptr;
    Callback GoCallback;
    Callback CloseCallback;

private:
    enum class Panel { Challenge, Winning, BattlePvp, BattleSurvival };
    void Open(Panel panel, Callback go, Callback close);
    void HideThenRun(const Callback& callback);
};
