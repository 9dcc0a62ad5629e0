#pragma once
// The battle result screen as the battle flows of the game scene see it. The
// screen's object is InGameMgr::UI_BattleResult; a flow takes this interface
// from it (GetComponent<IBattleResultScreen>()), hands over the outcome while
// the screen is hidden, saves, shows its battle-over banner and then
// activates the object. Each call books the outcome at once: the battle
// points (never below 0), the statistics and the end-of-game analytics.

#include <cstdint>

#include "play/ScreenInterfaces.h"

class IBattleResultScreen : public IScreen {
public:
    // result: FLEE -2, LOSE -1, DRAW 0, WIN 1 (Battle::PvP::BattleResult).
    virtual void SetPvpResult(int32_t result, bool withAI) = 0;
    // rank: the final rank; earnedBP: the battle points of that rank;
    // stageIndex: the player's stage index (0 when unknown).
    virtual void SetSurvivalResult(int32_t rank, int32_t earnedBP, int32_t stageIndex) = 0;
};
