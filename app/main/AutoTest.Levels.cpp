// The goal "levels": the start after "resume" (level 2 in play). The player
// opens the game menu from the HUD, opens the level list, pages one chapter
// right, comes back with the return button and starts the current level.

#include <string>

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

namespace {

// The first shown object of that name under `root` that carries a button.
const platform::GameObject* ShownButton(const platform::Transform& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        const platform::Transform& child = root.GetChild(i);
        if (!child.gameObject().activeInHierarchy()) continue;
        if (child.gameObject().name() == name) {
            if (child.gameObject().GetComponent<platform::Button>()) return &child.gameObject();
            for (int j = 0; j < child.childCount(); ++j)
                if (child.GetChild(j).gameObject().activeInHierarchy() &&
                    child.GetChild(j).gameObject().GetComponent<platform::Button>())
                    return &child.GetChild(j).gameObject();
        }
        if (const platform::GameObject* found = ShownButton(child, name)) return found;
    }
    return nullptr;
}

Ctr_LevelChallengeUi* Levels() {
    InGameMgr* game = Lumo::AutoTest::Game();
    return game && game->UI_PanLevelChallenge ? game->UI_PanLevelChallenge->GetComponent<Ctr_LevelChallengeUi>() : nullptr;
}

}  // namespace

LUMO_AUTOTEST_GOAL(levels, "the start after resume: the level list from the game menu, a chapter paged and back, the current level started") {
    using namespace Lumo;
    autotest::AgreeOnConsent(script);
    autotest::WaitForGameScene(script);
    script.Then("open the game menu from the HUD", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || game->NowGameState() != InGameMgr::GameState::PLAYING || !game->Ui_MainMenu) return false;
        if (AutoTest::Shows(game->Obj_PanGamesPopupUi)) return true;
        const platform::GameObject* games = ShownButton(game->Ui_MainMenu->ScreenObject().transform(), "Games");
        if (!games) return t.Fail("the HUD shows no games button");
        if (t.Looked()) {
            t.TapWidget(*games);
            t.RestartLook();
        }
        return false;
    });
    script.Then("open the level list", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (AutoTest::Shows(game->UI_PanLevelChallenge)) return true;
        const platform::GameObject* level = ShownButton(game->Obj_PanGamesPopupUi->transform(), "LevelChallenge");
        if (!level) return t.Fail("the game menu shows no level button");
        if (t.Looked()) {
            t.TapWidget(*level);
            t.RestartLook();
        }
        return false;
    });
    script.Then("page one chapter right", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = Levels();
        if (!levels) return t.Fail("no level list");
        if (levels->NowViewChapterIndex == levels->UserLastChaperIndex + 1)
            return AutoTest::Shows(levels->Obj_BtnMoveLeft) && levels->Txt_BtnMoveLeft->color().a >= 1;
        if (t.Looked()) {
            t.TapWidget(*levels->List_ObjChapterRight.front());
            t.RestartLook();
        }
        return false;
    });
    script.Then("come back with the return button", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = Levels();
        if (levels->NowViewChapterIndex == levels->UserLastChaperIndex && !AutoTest::Shows(levels->Obj_BtnMoveLeft)) {
            t.Note("paged to chapter " + std::to_string(levels->UserLastChaperIndex + 2) + " and back");
            return true;
        }
        if (t.Looked() && AutoTest::Shows(levels->Obj_BtnMoveLeft)) {
            t.TapWidget(*levels->Obj_BtnMoveLeft);
            t.RestartLook();
        }
        return false;
    });
    script.Then("start the current level", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = Levels();
        if (!AutoTest::Shows(&levels->gameObject())) {
            InGameMgr* game = AutoTest::Game();
            return game->NowGameState() == InGameMgr::GameState::MAKING;
        }
        const int current = AppDataMgr::Instance().Data_User.LastClearLevel.Number() + 1;
        if (!t.Looked(30)) return false;  // the page settles
        for (Ctr_LevelChallengeItem* item : levels->PageItems()) {
            if (item->Level != current) continue;
            if (item->IsLockedShown()) return t.Fail("the current level " + std::to_string(current) + " shows locked");
            t.TapWidget(item->gameObject());
            t.RestartLook();
            return false;
        }
        return t.Fail("no button for the current level " + std::to_string(current));
    });
    autotest::WaitForLevel(script, 2);
}
