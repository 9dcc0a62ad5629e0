// The goal "lobby": a new player whose configuration opens PvP at the first
// tier, on a lumo-server, follows the tutorial result's notice into the
// battle lobby and waits until its entries light up and the season clock
// runs. With --hold the game then stays in the lobby (scripts/idle-cpu).

#include <string>

#include "app/main/AutoTest.Pvp.h"
#include "app/main/AutoTest.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/battle/Ctr_BattleUI.h"

LUMO_AUTOTEST_GOAL(lobby, "a new player with PvP open follows the tutorial's notice into the battle lobby and sees its season clock run") {
    using namespace Lumo;
    pvptest::NewPlayerToTheLobby(script);
    script.Then("see the lobby's entries lit and its season clock run", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* lobby = game ? dynamic_cast<Ctr_BattleUI*>(game->UI_BattlePopup) : nullptr;
        if (!lobby || !AutoTest::Shows(&lobby->gameObject())) return false;
        if (!lobby->cavgrpPvp || lobby->cavgrpPvp->alpha < 1) return false;
        const std::string reset = lobby->Txt_SeasonReset ? lobby->Txt_SeasonReset->text() : std::string();
        if (reset.find(':') == std::string::npos || !t.Looked()) return false;
        return t.Pass("the lobby is up, the season resets in " + reset);
    });
}
