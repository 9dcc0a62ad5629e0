// The goal "ads": a new player with ads on, tier 5 from the start, a fixed
// draw seed and a short cool-down, whose configuration promotes another game
// after every interstitial and lists two other games (scripts/xvfb-smoke
// gives the game a copy of its assets and a server of its own for that).
// From an empty data folder: consent, the tutorial, level 1 cleared on the
// exact solver's path; the result screen closed, the interstitial on the ad
// overlay waited out and closed; the next game started from the game menu
// (the next level from the level list, or New Game) meets the cross
// promotion, which shows the promoted game's title and picture and is
// closed; then the other-games page opens from the game menu and lists the
// games by title.

#include <memory>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/window/AdOverlay.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

namespace {

using Lumo::AutoTest;
using GameState = InGameMgr::GameState;

// Chances a person takes (New Game after New Game) before the promotion must have come.
constexpr int kMaxChances = 6;

platform::AdOverlay* Overlay() { return platform::FindObjectOfType<platform::AdOverlay>(true); }

bool AdShows() {
    const platform::AdOverlay* overlay = Overlay();
    return overlay && AutoTest::Shows(overlay->fullscreen);
}

Ctr_CrossPromotionUI* Promotion() {
    InGameMgr* game = AutoTest::Game();
    return game && game->UI_CrossPromotion ? game->UI_CrossPromotion->GetComponent<Ctr_CrossPromotionUI>() : nullptr;
}

bool MenuShows() {
    InGameMgr* game = AutoTest::Game();
    return game && AutoTest::Shows(game->Obj_PanGamesPopupUi);
}

// A fresh deal at rest with nothing over it.
bool DealInPlay() {
    InGameMgr* game = AutoTest::Game();
    if (!game || game->NowGameState() != GameState::PLAYING || MenuShows() || AdShows()) return false;
    const Ctr_CrossPromotionUI* promotion = Promotion();
    return !(promotion && AutoTest::Shows(&promotion->gameObject()));
}

// Waits out the ad on the overlay and taps its close button once it reads "Close".
bool CloseTheAd(AutoTest& t) {
    platform::AdOverlay* overlay = Overlay();
    if (!overlay || !overlay->closeCaption || !overlay->closeButton) return t.Fail("no ad overlay");
    if (overlay->closeCaption->text().rfind("Close", 0) != 0) {
        t.RestartLook();
        return false;
    }
    if (!t.Looked()) return false;
    t.Note("the interstitial has played (\"" + overlay->title->text() + "\"); tapping its close button");
    t.TapWidget(overlay->closeButton->gameObject());
    t.RestartLook();
    return true;
}

Ctr_LevelChallengeUi* LevelList() {
    InGameMgr* game = AutoTest::Game();
    return game && game->UI_PanLevelChallenge ? game->UI_PanLevelChallenge->GetComponent<Ctr_LevelChallengeUi>() : nullptr;
}

struct Progress {
    bool adClosed = false;       // an interstitial was waited out and closed
    bool promotionMet = false;   // the promotion came and was closed
    int chances = 0;             // New Game taps after the result screen
};

// Counts one more chance for an ad or a promotion; fails past the last.
bool TakeChance(AutoTest& t, Progress& progress, const std::string& what) {
    if (++progress.chances > kMaxChances)
        return t.Fail("no cross promotion after " + std::to_string(kMaxChances) + " new games");
    t.Note("starting " + what + " (chance " + std::to_string(progress.chances) + ")");
    return true;
}

}  // namespace

LUMO_AUTOTEST_GOAL(ads, "ads on at tier 5: level 1 cleared, the interstitial after the result, a cross promotion in its turn, the other-games page") {
    using namespace Lumo;
    auto progress = std::make_shared<Progress>();
    autotest::NewPlayerToLevelOne(script);
    autotest::PlayPath(script, 1.0f);
    autotest::TapResultButton(script, "the close button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        return result ? result->Obj_CloseBtn : nullptr;
    });
    script.Then("see the interstitial on the overlay after the result screen and close it", [progress](AutoTest& t) {
        if (AdShows()) {
            if (!CloseTheAd(t)) return false;
            progress->adClosed = true;
            return true;
        }
        // The gate drops one chance in five at random: then the game menu comes at once.
        if (MenuShows() && t.StepFrames() > 120) {
            t.Note("no interstitial after the result screen (the gate's random drop); playing on");
            return true;
        }
        return false;
    });
    script.Then("start new games from the game menu until the cross promotion comes, and close it", [progress](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game) return t.Fail("no game scene");
        if (Ctr_CrossPromotionUI* promotion = Promotion(); promotion && AutoTest::Shows(&promotion->gameObject())) {
            if (!progress->adClosed) return t.Fail("the cross promotion came before any interstitial");
            if (!t.Looked(40)) return false;
            const std::string title = promotion->txt_Title ? promotion->txt_Title->text() : "";
            if (title.empty()) return t.Fail("the cross promotion shows no game title");
            if (!promotion->rawImg_Main || !promotion->rawImg_Main->sprite())
                return t.Fail("the cross promotion shows no picture of \"" + title + "\"");
            const platform::GameObject* close = AutoTest::ShownButton(promotion->transform(), "Close");
            if (!close) return t.Fail("the cross promotion shows no close button");
            t.Note("the cross promotion shows \"" + title + "\"; closing it");
            t.TapWidget(*close);
            progress->promotionMet = true;
            t.RestartLook();
            return false;
        }
        if (AdShows()) {
            if (progress->promotionMet) return t.Fail("an interstitial came after the promotion closed");
            if (CloseTheAd(t)) progress->adClosed = true;
            return false;
        }
        if (progress->promotionMet) {
            if (!DealInPlay()) return false;
            t.Note("the promotion closed and the new deal is in play");
            return true;
        }
        if (Ctr_LevelChallengeUi* levels = LevelList(); levels && AutoTest::Shows(&levels->gameObject())) {
            if (!t.Looked(30)) return false;  // the page settles
            const int current = AppDataMgr::Instance().Data_User.LastClearLevel.Number() + 1;
            for (Ctr_LevelChallengeItem* item : levels->PageItems()) {
                if (item->Level != current || item->IsLockedShown()) continue;
                if (!TakeChance(t, *progress, "level " + std::to_string(current) + " from the level list")) return false;
                t.TapWidget(item->gameObject());
                t.RestartLook();
                return false;
            }
            return t.Fail("the level list shows no open button for level " + std::to_string(current));
        }
        if (MenuShows()) {
            if (!t.Looked(30)) return false;
            auto* menu = game->Obj_PanGamesPopupUi->GetComponent<Ctr_GamePopupUi>();
            const platform::GameObject* fresh = menu ? menu->Obj_PanNewGameEnable : nullptr;
            if (AutoTest::Shows(fresh)) {
                if (!TakeChance(t, *progress, "New Game on the game menu")) return false;
                t.TapWidget(*fresh);
            } else {
                // No deal on the board (the last one was cleared): the next level from the level list.
                const platform::GameObject* list = AutoTest::ShownButton(game->Obj_PanGamesPopupUi->transform(), "LevelChallenge");
                if (!list) return t.Fail("the game menu offers neither New Game nor the level list");
                t.TapWidget(*list);
            }
            t.RestartLook();
            return false;
        }
        if (DealInPlay()) {
            // A chance passed without ad or promotion: back to the menu for the next.
            const platform::GameObject* games =
                game->Ui_MainMenu ? AutoTest::ShownButton(game->Ui_MainMenu->ScreenObject().transform(), "Games") : nullptr;
            if (!games) return false;
            if (!t.Looked(30)) return false;
            t.TapWidget(*games);
            t.RestartLook();
        }
        return false;
    }, AutoTest::kStepFrames * 3);
    autotest::OpenGameMenu(script);
    script.Then("open the other-games page from the game menu and see the games listed", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        platform::GameObject* page = game ? game->Obj_PanOtherGamesPopupUi : nullptr;
        if (!page) return t.Fail("the game scene has no other-games page");
        if (!AutoTest::Shows(page)) {
            if (!MenuShows()) return t.Fail("the game menu closed before the other-games page opened");
            const platform::GameObject* other = AutoTest::ShownButton(game->Obj_PanGamesPopupUi->transform(), "OtherGames");
            if (!other) return t.Fail("the game menu shows no other-games button");
            if (t.Looked()) {
                t.TapWidget(*other);
                t.RestartLook();
            }
            return false;
        }
        if (!t.Looked(40)) return false;
        const auto* list = page->GetComponent<Ctr_OtherGamePageUi>();
        const auto& entries = AppDataMgr::Instance().Config_OtherGameList;
        if (!list || entries.empty()) return t.Fail("the other-games page has no games to list; is the test configuration loaded?");
        if (list->listItems.size() != entries.size())
            return t.Fail("the page lists " + std::to_string(list->listItems.size()) + " games of " +
                          std::to_string(entries.size()));
        std::string titles;
        for (const Ctr_OtherGamePageItem* item : list->listItems) {
            if (!AutoTest::Shows(&item->gameObject())) return t.Fail("a listed game is hidden");
            const std::string title = item->lbl_name ? item->lbl_name->text() : "";
            if (title.empty()) return t.Fail("a listed game shows no title");
            titles += (titles.empty() ? "\"" : ", \"") + title + "\"";
        }
        t.Note("the other-games page lists " + titles);
        return true;
    });
}
