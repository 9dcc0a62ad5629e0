// The battle side of the controller shared by both battle modes: the start
// values of a battle and the network check that runs once per frame during it.

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/CommonUi.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalHud.h"
#include "platform/core/Time.h"
#include "play/InGameMgr.h"

using AppDefine::GameMode;

namespace {

constexpr int kBattleUndos = 999;  // the classic undo limit does not apply

}  // namespace

void InGameMgr::ApplyBattleStartValues(GameMode mode, int level, int seed, int difficulty) {
    ResetForNewGame(mode, level, seed, difficulty, false, kBattleUndos);
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    AppDataMgr::Instance().Data_Playing->playBattleSeason = season.CurrentSeasonEndTimeString();
    season.SavePlayBattleSeason();
    if (Ui_MainMenu) {
        Ui_MainMenu->SetVisibleBottomMenu(false);
        Ui_MainMenu->ShowBattleUndoBtn(false);
    }
}

void InGameMgr::StartNetworkChecker() {
    StopTask(handleNetworkChecker);
    handleNetworkChecker = StartTask(DoNetworkChecker());
}

void InGameMgr::StopNetworkChecker() {
    StopTask(handleNetworkChecker);
    handleNetworkChecker.Reset();
    if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(false);
    ShowDisconnected(false);
}

// The PvP HUD's marker in PvP, the Survival HUD's offline mark otherwise.
void InGameMgr::ShowDisconnected(bool bShow) {
    if (NowGameMode == GameMode::Battle_PVP) {
        if (Ui_MainMenu) Ui_MainMenu->ShowPvpDisconnected(bShow);
    } else if (uiSurvivalProgress) {
        uiSurvivalProgress->ShowDisconnected(bShow);
    }
}

// Offline for more than kBattleOfflineSeconds in a row loses the battle; the
// marker and the loading cover show while the network is gone.
platform::Task InGameMgr::DoNetworkChecker() {
    isDisconnected = false;
    ShowDisconnected(false);
    while (true) {
        co_await platform::NextFrame();
        const bool online = AppServices::Get().isInternetConnected();
        if (!online) {
            if (!isDisconnected) {
                isDisconnected = true;
                ShowDisconnected(true);
                if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(true);
                disconnectedTime = 0;
            }
            disconnectedTime += platform::Time::deltaTime();
            if (disconnectedTime > kBattleOfflineSeconds) {
                if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(false);
                if (NowGameMode == GameMode::Battle_PVP) {
                    TimeOutLosePvp(true);
                } else {
                    TimeOutLoseSurvival(true);  // a time-out loss, told by the network popup
                }
                co_return;
            }
        } else if (isDisconnected) {
            isDisconnected = false;
            ShowDisconnected(false);
            if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(false);
            disconnectedTime = 0;
        }
    }
}


void InGameMgr::NotifyMatchAppQuit() {
    if (MatchManager* match = MatchManager::InstanceOrNull()) match->OnAppQuit();
}
