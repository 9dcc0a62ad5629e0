// The goal "resume": the start after "newplayer" closed the window with level
// 1 half played. The game scene must open on that board (not the tutorial,
// not a fresh deal), and the player finishes it on the exact solver's path
// and starts level 2 from the result screen; level 2 is driven to a dead end
// and its end (the extra-card offer closed, the new-game question answered),
// then the game menu's New Game and Replay each start a deal.

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "app/main/GameScenes.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameResultUi.h"

LUMO_AUTOTEST_GOAL(resume, "the start after newplayer: level 1 resumed and finished, level 2 stuck to its end, New Game, Replay") {
    using namespace Lumo;
    autotest::AgreeOnConsent(script);
    script.Then("see the consent stored", [](AutoTest& t) {
        if (t.consentShown()) return t.Fail("the consent panel showed again although it was agreed to");
        return true;
    });
    autotest::WaitForGameScene(script);
    script.Then("see the level left in progress on the board", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || game->NowGameState() != InGameMgr::GameState::PLAYING) return false;
        if (game->NowGameMode != AppDefine::GameMode::LevelChallenge || AutoTest::PlayingLevel() != 1)
            return t.Fail("the game scene opened on mode " + std::to_string(static_cast<int>(game->NowGameMode)) +
                          " level " + std::to_string(AutoTest::PlayingLevel()) + ", not on level 1 in progress");
        const std::string shown = AutoTest::HudLevelText();
        if (shown.find('1') == std::string::npos) return t.Fail("the HUD reads \"" + shown + "\" on level 1");
        const auto& playing = AppDataMgr::Instance().Data_Playing;
        const size_t slots = playing ? playing->slots.size() : 0;
        if (game->listPlayCards.empty() || game->listPlayCards.size() >= slots)
            return t.Fail("the board shows " + std::to_string(game->listPlayCards.size()) + " of " +
                          std::to_string(slots) + " cards, not a board half played");
        t.Note("resumed level 1 with " + std::to_string(game->listPlayCards.size()) + " of " +
               std::to_string(slots) + " cards on the board");
        return true;
    });
    autotest::PlayPath(script, 1.0f);
    autotest::TapResultButton(script, "the next-level button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        return result ? result->Obj_LevelNextBtn : nullptr;
    });
    autotest::WaitForLevel(script, 2);
    autotest::DriveStuckDealToItsEnd(script);
    autotest::StartFromTheGameMenu(script, false);
    autotest::StartFromTheGameMenu(script, true);
}
