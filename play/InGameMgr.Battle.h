#pragma once
// What the in-game PvP flow of InGameMgr talks to beyond the board: the match
// flow that owns the room (installed with InGameMgr::SetPvpMatch) and the
// battle screens (wired into the controller's UI_ fields by their builders).
// Every pointer may be missing; a missing notice or banner counts as one that
// has already finished.

#include <functional>
#include <string>

#include "battle/PvpInfo.h"
#include "engine/CardActionInfo.h"
#include "play/ScreenInterfaces.h"

// The PvP match as the game sees it.
class IPvpMatch {
public:
    virtual ~IPvpMatch() = default;
    // The current match; none when no match is set up.
    virtual Battle::PvP::Info* PvpInfo() = 0;
    virtual void OnGameClearByPlayer() = 0;
    virtual void OnGameOverByTimeout() = 0;
    // Lost by going offline or by a long pause: the match leaves its room.
    virtual void OnAppPauseTimeout() = 0;
    // The game could not start: the match leaves its room.
    virtual void QuitPvp() = 0;
    // One own action, card id already relative to the deal.
    virtual void PvpSyncToServer(const AiCardActionInfo& action) = 0;
    // An agreed rematch: the new room's set-up; onDone when its game starts.
    virtual void PrepareRematch(const std::string& muid, std::function<void()> onDone) = 0;
};

// The notice that introduces both players (Ctr_PvpStartNotice).
class IPvpStartNotice : public IScreen {
public:
    // Calls OnFinish when its animation ends or the notice is hidden.
    virtual void Show(const std::string& name, int grade, const std::string& otherName, int otherGrade,
                      std::function<void()> OnFinish) = 0;
};

// The battle-over banner (Ctr_BattleOverPopup); it hides itself when done.
class IBattleOverPopup : public IScreen {
public:
    virtual void ShowPopup(const std::string& spriteName) = 0;
};

// The battle result screen's PvP entry (Ctr_BattleResultUi).
class IBattleResultUi : public IScreen {
public:
    // Applies the outcome (points, statistics) and fills the still hidden screen.
    virtual void SetPvpResult(Battle::PvP::BattleResult result, bool withAI) = 0;
};
