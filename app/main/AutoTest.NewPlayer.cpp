// The goal "newplayer" (the default): a new player's first start from an
// empty data folder. Consent, the tutorial played by tapping the card it
// points at, its result screen, level 1 started from there and half of it
// played on the exact solver's path; then the window is closed with the
// level in progress (the goal "resume" picks it up at the next start).

#include "app/main/AutoTest.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameResultUi.h"

LUMO_AUTOTEST_GOAL(newplayer, "a new player: consent, the tutorial, its result, half of level 1, then quit") {
    using namespace Lumo;
    autotest::AgreeOnConsent(script);
    autotest::WaitForGameScene(script);
    autotest::PlayTutorial(script);
    autotest::TapResultButton(script, "the tutorial's next button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        if (!result || !result->Obj_TutorialBtns || result->Obj_TutorialBtns->transform().childCount() == 0)
            return nullptr;
        return &result->Obj_TutorialBtns->transform().GetChild(0).gameObject();
    });
    autotest::WaitForLevel(script, 1);
    autotest::PlayPath(script, 0.5f);
}
