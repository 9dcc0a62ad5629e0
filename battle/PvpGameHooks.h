#pragma once
// The seam between the PvP match (PvpMode, in this layer) and the layers
// above it: the game scene's PvP flow and the matching overlay. The match
// calls out through these two interfaces; the game and the screens call the
// match through PvpMode's public operations (battle/PvpMode.h).
//
// The game scene registers its implementations when it is built and
// withdraws them when it is destroyed; a missing one is skipped, never waited
// for. A PvpMode may be handed its own (tests run two matches in one process).

#include <cstdint>
#include <functional>

class PvpMode;

// What the match asks of the game scene's PvP flow (InGameMgr).
class PvpGame {
public:
    virtual ~PvpGame() = default;

    // A game can start, against a person or (mode.info->isVersusAI) an AI:
    // the room's stage, seed, difficulty and opponent are in mode.info. The
    // game keeps mode.info (a shared pointer) for its length and reports its
    // end of play back through mode.OnGameClearByPlayer / OnGameOverByTimeout
    // / OnAppPauseTimeout.
    virtual void PlayPVP(PvpMode& mode) = 0;
    // The room says "gameover": the other side ended the game.
    virtual void OnRecvGameOver() = 0;
    // The opponent left the room (quit, or its device fell silent and the server
    // left it); told once a match, the game over or the rematch's close follows.
    virtual void OnOpponentLeft() {}
    // The match entered RESULT: the room's winner is in info->pvpSync.roomData.winner.
    virtual void PvpFinish() = 0;
    // Win streak: n > 0 after n wins in a row, -n after n losses, 0 otherwise.
    virtual int32_t PvpWinState() const = 0;
    // How the game was started, for the analytics (3: a rematch).
    virtual void SetPvpStartType(int32_t type) = 0;
    // Play cards left on the opponent board as our replay of the opponent's
    // stream stands; -1 when there is no opponent board. The match reads the
    // snapshot's pvpOtherScore after this call, so the game may first replay
    // what of the stream it had not shown yet.
    virtual int32_t OpponentRemainPlayCardCount() const = 0;
};

// What the match asks of the matching overlay (Ctr_BattleLoadingUI).
class PvpMatchingOverlay {
public:
    virtual ~PvpMatchingOverlay() = default;

    // Shows the PvP matching overlay; its cancel button hides the overlay
    // first, then calls onCancel.
    virtual void ShowPvpLoading(std::function<void()> onCancel) = 0;
    // Hides it without calling the cancel.
    virtual void Hide() = 0;
};

// The running game scene's implementations, found by every PvpMode that was
// not handed its own.
namespace PvpHooks {

void SetGame(PvpGame* game);
PvpGame* Game();
void SetOverlay(PvpMatchingOverlay* overlay);
PvpMatchingOverlay* Overlay();

}  // namespace PvpHooks
