#pragma once
// The steps of the PvP self-test goals (AutoTest.Pvp*.cpp): the lobby opened
// from the HUD and PvP pressed, the wait under the matching overlay, the
// start notice, one battle played by taps beside the opponent board against
// the clock, the battle-over banner and the battle result screen. What each
// step saw is kept in a BattleSeen record the later steps read.

#include <memory>
#include <string>
#include <vector>

#include "app/main/AutoTest.h"

class Ctr_BattleResultUi;
class InGameMgr;

namespace Lumo::pvptest {

// One battle as the player saw it.
struct BattleSeen {
    // The lobby.
    std::string seasonCountdown;  // the season's reset line when PvP was pressed
    // The matching overlay.
    int overlayFrames = 0;
    double overlaySeconds = 0;
    // The start notice.
    std::string myName, otherName;
    // The game.
    std::string room;  // the match the game was dealt for
    std::vector<Logic::ExactSolver::Move> path;
    size_t next = 0;
    int lastTap = 0;
    int playFrames = 0;
    int opponentCardsFirst = -1, opponentCardsLast = -1;
    int opponentWasteFirst = -1, opponentWasteLast = -1;
    float clockFirst = -1, clockLast = -1;
    // The least the clock may read when play starts: it counts from the room's start, so the
    // start's deal is already off it (and so is a wait before the first tap).
    float clockFloor = 45;
    bool alarmSeen = false;
    bool playing = false;
    bool cleared = false;  // the player's board emptied
    // The end.
    std::string result;  // "WIN", "LOSE" or "DRAW", as the banner pictures it
};

// A new player's first minutes: consent, the tutorial, and on its result the
// notice that PvP has opened, whose Go opens the lobby.
void NewPlayerToTheLobby(AutoTest::Script& script);
// The lobby (opened by the HUD's battle button from a game in play unless
// it is up already) then, once the season clock
// runs and `ready` (when given) says so, the PvP entry pressed.
void OpenLobbyAndPressPvp(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle,
                          AutoTest::StepFn ready = {});
// The matching overlay up, then gone; the start notice with both names.
// `versusAi`: nobody else is queued, so the overlay lasts the queue's waits.
void WaitForTheMatch(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle, bool versusAi);
// The deal played on the exact solver's path, one tap every `tapFrames`
// frames once the cards rest, beside the opponent board, until play ends
// (the board cleared, the opponent done or the clock out).
void PlayTheBattle(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle, int tapFrames);
// The battle-over banner, then the battle result screen agreeing with it;
// writes the line "PvP result RESULT ..." the smoke reads.
void SeeTheResult(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle);
// The battle result screen of the game scene; null before it is built.
Ctr_BattleResultUi* ResultScreenOf(InGameMgr& game);
// The result screen's close button; done once the game menu is up.
void CloseTheResult(AutoTest::Script& script);

}  // namespace Lumo::pvptest
