// The goal "pvpplay": the goal "pvp" up to the game in play (a new player
// with PvP open, alone on a lumo-server, meets the AI after the queue's
// waits), done once the player's board rests beside the opponent board
// replaying the AI. With --hold the game then goes on untouched: the clock
// counts down and the AI plays (scripts/idle-cpu).

#include <memory>
#include <string>

#include "app/main/AutoTest.Pvp.h"
#include "app/main/AutoTest.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.h"

LUMO_AUTOTEST_GOAL(pvpplay, "the goal pvp up to its game against the AI in play, the player's board at rest beside the opponent board") {
    using namespace Lumo;
    auto battle = std::make_shared<pvptest::BattleSeen>();
    pvptest::NewPlayerToTheLobby(script);
    pvptest::OpenLobbyAndPressPvp(script, battle);
    pvptest::WaitForTheMatch(script, battle, true);
    script.Then("see the game in play beside the opponent board", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (game->NowGameState() != InGameMgr::GameState::PLAYING || !autotest::BoardIsAtRest(*game)) return false;
        if (!t.Looked()) return false;
        const GameBoard* opponent = game->pvpGameBoard;
        if (!opponent || !AutoTest::Shows(&opponent->gameObject())) return t.Fail("the opponent board is not shown");
        return t.Pass("the game is on: " + std::to_string(game->listPlayCards.size()) + " cards on my board, " +
                      std::to_string(opponent->GetRemainPlayCardCount()) + " on the opponent's");
    });
}
