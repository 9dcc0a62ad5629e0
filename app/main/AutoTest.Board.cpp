// The goal "board": on a data folder with level 1 in play (after "newplayer"),
// the game scene resumes it and the player draws one stock card, which starts
// the game clock. With --hold the game then waits for the next tap with its
// clock running (scripts/idle-cpu).

#include "app/main/AutoTest.h"
#include "play/InGameMgr.h"

LUMO_AUTOTEST_GOAL(board, "resume level 1 (after newplayer) and draw one stock card, so the clock runs") {
    Lumo::autotest::WaitForGameScene(script);
    Lumo::autotest::WaitForLevel(script, 1);
    script.Then("draw a stock card", [](Lumo::AutoTest& t) {
        InGameMgr* game = Lumo::AutoTest::Game();
        if (!game || !t.Looked()) return false;
        if (game->IsGameTimerRunning()) return t.Pass("the clock runs on the board");
        if (game->listStockCards.empty()) return t.Fail("the stock is empty");
        t.TapCard(*game->listStockCards.front());
        t.RestartLook();
        return false;
    });
}
