// The goal "menu": on a data folder with level 1 in play (after "newplayer"),
// the game scene resumes it and the HUD's games button opens the game menu.
// With --hold the game then stays open at rest (scripts/idle-cpu).

#include "app/main/AutoTest.h"
#include "platform/scene/GameObject.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"

LUMO_AUTOTEST_GOAL(menu, "resume level 1 (after newplayer) and open the game menu from the HUD") {
    Lumo::autotest::WaitForGameScene(script);
    Lumo::autotest::WaitForLevel(script, 1);
    script.Then("open the game menu", [](Lumo::AutoTest& t) {
        InGameMgr* game = Lumo::AutoTest::Game();
        if (!game || !t.Looked()) return false;
        if (Lumo::AutoTest::Shows(game->Obj_PanGamesPopupUi)) return t.Pass("the game menu is open");
        auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu);
        if (!hud) return t.Fail("the HUD is missing");
        const platform::GameObject* button = Lumo::AutoTest::ShownButton(hud->ScreenObject().transform(), "Games");
        if (!button) return t.Fail("the HUD shows no games button");
        t.TapWidget(*button);
        t.RestartLook();
        return false;
    });
}
