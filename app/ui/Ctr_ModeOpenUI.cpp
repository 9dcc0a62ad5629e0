/*
 * Shows one mode's notice and runs the matching callback when it is left. The four show methods
 * differ only in the panel they pass to Open, which stores both callbacks; the click handlers then
 * go through HideThenRun.
 */
#include "app/ui/Ctr_ModeOpenUI.h"

#include <utility>

#include "platform/scene/GameObject.h"

namespace {

// Skips a null object, so a notice with some panels unwired still opens.
void SetActive(platform::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void Ctr_ModeOpenUI::Open(Panel panel, Callback go, Callback close) {
    GoCallback = std::move(go);
    CloseCallback = std::move(close);
    // Both battle modes share one panel and differ by caption. BattleSurvival, for example, turns
    // on Obj_BattleOpen and Obj_TxtBattleSurvival and turns the other three objects off, clearing
    // what an earlier notice left.
    const bool battle = panel == Panel::BattlePvp || panel == Panel::BattleSurvival;
    SetActive(Obj_ChallengeOpen, panel == Panel::Challenge);
    SetActive(Obj_WinningOpen, panel == Panel::Winning);
    SetActive(Obj_BattleOpen, battle);
    SetActive(Obj_TxtBattlePvp, panel == Panel::BattlePvp);
    SetActive(Obj_TxtBattleSurvival, panel == Panel::BattleSurvival);
    gameObject().SetActive(true);
}

void Ctr_ModeOpenUI::ShowChallengeOpen(Callback goChallengeCallback, Callback closeCallback) {
    Open(Panel::Challenge, std::move(goChallengeCallback), std::move(closeCallback));
}

void Ctr_ModeOpenUI::ShowWinningOpen(Callback goWinningCallback, Callback closeCallback) {
    Open(Panel::Winning, std::move(goWinningCallback), std::move(closeCallback));
}

void Ctr_ModeOpenUI::ShowBattlePvpOpen(Callback goCallback, Callback closeCallback) {
    Open(Panel::BattlePvp, std::move(goCallback), std::move(closeCallback));
}

void Ctr_ModeOpenUI::ShowBattleSurvivalOpen(Callback goCallback, Callback closeCallback) {
    Open(Panel::BattleSurvival, std::move(goCallback), std::move(closeCallback));
}

void Ctr_ModeOpenUI::HideThenRun(const Callback& callback) {
    // Hidden first, so the callback may show the notice again.
    gameObject().SetActive(false);
    if (callback) {
        // The parameter refers to a member that Open overwrites. Running a copy keeps the function
        // alive if it opens another notice.
        Callback run = callback;
        run();
    }
}

void Ctr_ModeOpenUI::OnClickChallengeGo() { HideThenRun(GoCallback); }
void Ctr_ModeOpenUI::OnClickWinningGo() { HideThenRun(GoCallback); }
void Ctr_ModeOpenUI::OnClickBattleGo() { HideThenRun(GoCallback); }
void Ctr_ModeOpenUI::OnClickClose() { HideThenRun(CloseCallback); }
void Ctr_ModeOpenUI::ClosePopup() { HideThenRun(CloseCallback); }
