// The game menu: which buttons are usable or locked, the locked buttons'
// toasts, the tutorial and clear guards, and the winning-deal entry.

#include <cstdlib>
#include <string>

#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "platform/device/UrlOpener.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/UiKit.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

using namespace ui_test;
using AppDefine::GameMode;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

// Puts the booted game into a chosen state, opens the menu again and checks what it shows or what
// a click on it does. The state comes from preferences, user data, configuration and the current
// game mode, and the tests set it before calling Reopen so that the menu is shown afresh with it.
// Locked buttons are judged by their look and by the toast they raise, working ones by the screen
// or deal they lead to. Starting a deal takes many frames, so those tests wait for the game state
// to change.
class GameMenuTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        // Menu() dereferences this pointer without a check, so a scene without the menu has to
        // stop the test here.
        ASSERT_NE(screens.gameMenu, nullptr);
    }
    Ctr_GamePopupUi& Menu() { return *screens.gameMenu; }
    bool MenuOpen() { return Menu().gameObject().activeSelf(); }

    // A child of `root` by name, at any depth.
    static platform::GameObject* Find(platform::GameObject& root, const std::string& name) {
        // Searches depth first in child order and returns the first match, or null. The root
        // itself is not compared, and inactive objects are found too, which lets a test look up a
        // cover that is hidden.
        for (int i = 0; i < root.transform().childCount(); ++i) {
            platform::GameObject& child = root.transform().GetChild(i).gameObject();
            if (child.name() == name) return &child;
            if (platform::GameObject* found = Find(child, name)) return found;
        }
        return nullptr;
    }
    // The toast label must exist already; a test that cannot be sure of it asserts that first.
    std::string MiddleToast() { return Common().lbl_MiddleToastMsg->text(); }

    // Closes and opens the menu, then lets its first frame run.
    void Reopen() {
        // Switching off first makes the second call a real change even when the menu was already
        // open.
        Menu().gameObject().SetActive(false);
        Menu().gameObject().SetActive(true);
        Frames(2);
    }
};

}  // namespace

TEST_F(GameMenuTest, OpensAtStartWithLocksFromThePreferencesAndNoGame) {
    // A fresh install without a game: the scene load opens the menu.
    ASSERT_TRUE(MenuOpen());
    struct Case { const char* name; int winningOpened, dailyOpened; GameMode mode; };
    const Case cases[] = {
        {"nothing opened, no game", 0, 0, GameMode::None},
        {"winning opened", 1, 0, GameMode::None},
        {"both opened, a game on the board", 1, 1, GameMode::LevelChallenge},
    };
    // The rows share one running game, so each sets both preferences and the mode and inherits
    // nothing from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Preferences::SetInt(Keys::MODE_WINNING_OPENED, c.winningOpened);
        platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, c.dailyOpened);
        // Only the mode is set and no deal is made, which is enough for the replay and new-game
        // buttons to count a game as present.
        Playing().NowGameMode = c.mode;
        Reopen();
        // Every feature has a usable and a locked face. Both are checked, so a menu showing the
        // two together, or neither, fails.
        EXPECT_EQ(Menu().Obj_PanWinnginEnable->activeSelf(), c.winningOpened != 0);
        EXPECT_EQ(Menu().Obj_PanWinningDisable->activeSelf(), c.winningOpened == 0);
        EXPECT_EQ(Menu().Obj_PanDailyEnable->activeSelf(), c.dailyOpened != 0);
        EXPECT_EQ(Menu().Obj_PanDailyDisable->activeSelf(), c.dailyOpened == 0);
        const bool game = c.mode != GameMode::None;
        EXPECT_EQ(Menu().Obj_PanRetryEnable->activeSelf(), game);
        EXPECT_EQ(Menu().Obj_PanRetryDisable->activeSelf(), !game);
        EXPECT_EQ(Menu().Obj_PanNewGameEnable->activeSelf(), game);
        EXPECT_EQ(Menu().Obj_PanNewGameDisable->activeSelf(), !game);
        EXPECT_TRUE(Menu().Obj_BtnOtherGame->activeSelf());
        // The battle button follows the configuration and not a preference, so its expected value
        // is the same in all rows.
        EXPECT_EQ(Menu().Obj_BattleButton->activeSelf(), Data().battleConfig.Common.activate);
    }
}

TEST_F(GameMenuTest, LockedButtonsExplainTheTierOnlyBelowIt) {
    // The player is put at tier 1 and the mode needs tier 3, so the tap has something to explain.
    Data().NowConfigData.MinimumTireForDaily = 3;
    Data().Data_User.Tier_Exp.SetNumber(0);  // tier 1
    Click(Menu().Obj_PanDailyDisable);
    ASSERT_NE(Common().lbl_MiddleToastMsg, nullptr);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "The Daily Challenge opens at Novice 3.");

    // At or above the tier nothing answers until the mode is opened.
    Common().lbl_MiddleToastMsg->SetText("");
    // Tier 1 now meets the requirement, but the mode's preference is still unset, so the locked
    // face stays and its tap is silent. The label was emptied first, otherwise the earlier toast
    // would still be there to read.
    Data().NowConfigData.MinimumTireForWinning = 1;
    Click(Menu().Obj_PanWinningDisable);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "");
}

TEST_F(GameMenuTest, TutorialInPlayClosesTheMenuWithAMessageAndAClearClosesItSilently) {
    Playing().NowGameMode = GameMode::Tutorial;
    // The guard needs both the tutorial mode and a game in play. Reopen then switches the menu on,
    // and the menu closes itself again with a message.
    Game().SetNowGameState(InGameMgr::GameState::PLAYING);
    Reopen();
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(Common().isShowMgsPopup());
    // The message is removed so that the second half can show that a cleared game raises none.
    Common().HideMsgPopup();

    Playing().NowGameMode = GameMode::WinningDeal;
    Game().SetNowGameState(InGameMgr::GameState::CLEAR);
    Reopen();
    EXPECT_FALSE(MenuOpen());
    EXPECT_FALSE(Common().isShowMgsPopup());
}

TEST_F(GameMenuTest, WinningDealStartsTheStoredLevelAndStoresTheNext) {
    platform::Preferences::SetInt(Keys::MODE_WINNING_OPENED, 1);
    Reopen();
    Data().Data_User.WinningDealLevel.SetNumber(7);
    Click(Menu().Obj_PanWinnginEnable);
    // The click stores the next level at once, before the deal is ready. The deal itself uses the
    // level that was stored: 7 is played and 8 is kept.
    EXPECT_EQ(Data().Data_User.WinningDealLevel.Number(), 8);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::WinningDeal);
    EXPECT_EQ(Playing().NowLevel, 7);
    EXPECT_FALSE(MenuOpen()) << "a new game closes the menu";
}

TEST_F(GameMenuTest, TheDailyAndLevelButtonsOpenTheirScreens) {
    platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 1);
    Reopen();
    // The button component is fetched so that its readiness can be checked before the press, since
    // an active object may still hold a button that refuses taps.
    auto* daily = Menu().Obj_PanDailyEnable->GetComponent<platform::Button>();
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(daily->interactable());
    daily->Press();
    Frames(1);
    ASSERT_NE(Game().UI_PanDailyChallenge, nullptr);
    EXPECT_TRUE(Game().UI_PanDailyChallenge->activeSelf());
}

TEST_F(GameMenuTest, ANewPlayerWhoClosedTheFirstLevelsResultPlaysOnFromTheLevelButton) {
    // Level 1 cleared, nothing else opened: the result's close ends the game
    // and opens the menu.
    Data().Data_User.LastClearLevel.SetNumber(1);
    // The menu is closed by hand, so finding it open later proves that closing the result opened
    // it.
    Menu().gameObject().SetActive(false);
    Playing().NowGameMode = GameMode::LevelChallenge;
    Playing().isClearProcessed = true;
    Game().OnResultPopupCloseByUser();
    Frames(2);
    ASSERT_TRUE(MenuOpen());
    EXPECT_TRUE(Menu().Obj_PanWinningDisable->activeSelf());
    EXPECT_TRUE(Menu().Obj_PanRetryDisable->activeSelf());

    // The level button acts, uncovered, and leads to the next level.
    platform::GameObject* level = Find(Menu().gameObject(), "LevelChallenge");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->GetComponent<platform::Button>()->interactable());
    platform::GameObject* cover = Find(*level, "Locked");
    // A cover is allowed to be absent or to exist hidden; only a visible one would lock the
    // button.
    EXPECT_TRUE(cover == nullptr || !cover->activeSelf());
    Click(level);
    Frames(2);
    ASSERT_NE(screens.levelChallenge, nullptr);
    ASSERT_TRUE(screens.levelChallenge->gameObject().activeInHierarchy());
    Ctr_LevelChallengeItem* next = nullptr;
    // Level 1 is the last one cleared, so the item for level 2 is the one to play. If the page
    // does not hold it, the pointer stays null and the test stops before clicking.
    for (auto* item : screens.levelChallenge->PageItems())
        if (item->Level == 2) next = item;
    ASSERT_NE(next, nullptr);
    Click(&next->gameObject());
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::LevelChallenge);
    EXPECT_EQ(Playing().NowLevel, 2);
}

TEST_F(GameMenuTest, EveryLockedButtonLooksLockedAndATapSaysWhy) {
    // Tiers are counted through the named ranks: 3 reads as Novice 3 and 5 as Apprentice 2, as the
    // expected toasts below show. Both lie above the player's tier 1.
    Data().NowConfigData.MinimumTireForWinning = 3;
    Data().NowConfigData.MinimumTireForDaily = 5;
    Data().Data_User.Tier_Exp.SetNumber(0);  // tier 1, no mode opened, no game
    Reopen();
    // The text is looked up by its term, so the test follows the wording in use. The replay and
    // new-game rows share it, because both are locked for the same reason.
    const std::string noGame = CommonUi::GetLocalizeTextCheckString(Ctr_GamePopupUi::kNoGameToastTerm);
    struct Case { const char* name; platform::GameObject* form; std::string toast; };
    const Case cases[] = {
        {"winning deal", Menu().Obj_PanWinningDisable, "Winning Deal opens at Novice 3."},
        {"daily challenge", Menu().Obj_PanDailyDisable, "The Daily Challenge opens at Apprentice 2."},
        {"replay", Menu().Obj_PanRetryDisable, noGame},
        {"new game", Menu().Obj_PanNewGameDisable, noGame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.form, nullptr);
        EXPECT_TRUE(c.form->activeInHierarchy());
        platform::GameObject* lock = Find(*c.form, "Lock");
        ASSERT_NE(lock, nullptr) << "no padlock";
        EXPECT_TRUE(lock->activeInHierarchy());
        // Not the usable faces' white writing on a bright face.
        const platform::Color face = c.form->GetComponent<platform::Image>()->color();
        // A red part below 0.7 tells the dimmed face from a bright one.
        EXPECT_LT(face.r, 0.7f);
        // The label is optional, so its faded writing is checked only where there is one.
        if (platform::GameObject* label = Find(*c.form, "Label")) {
            EXPECT_LT(label->GetComponent<platform::Text>()->color().a, 0.7f); }
        // The replay and new-game rows expect the same text, so without this the toast of one
        // could pass for that of the other.
        Common().lbl_MiddleToastMsg->SetText("");
        Click(c.form);
        EXPECT_EQ(MiddleToast(), c.toast);
    }
}

TEST_F(GameMenuTest, OtherGamesOpensThePageListingTheCatalogue) {
    AppDefine::OtherGameData first, second;
    first.GameTitle = "Tile Garden";
    first.url_AOS = "https://play.example.com/store/apps/details?id=tile";
    second.GameTitle = "Word Trail";
    second.url_AOS = "market://details?id=word";
    // The catalogue is filled before the menu and the page are opened, so both are shown with the
    // two entries in place.
    Data().Config_OtherGameList = {first, second};
    Reopen();
    platform::GameObject* locked = Find(*Menu().Obj_BtnOtherGame, "Locked");
    EXPECT_TRUE(locked == nullptr || !locked->activeInHierarchy()) << "the page exists: the button is usable";
    Click(Menu().Obj_BtnOtherGame);
    Frames(2);
    auto& page = *screens.otherGamePage;
    ASSERT_TRUE(page.gameObject().activeInHierarchy());
    ASSERT_EQ(page.listItems.size(), 2u);
    EXPECT_EQ(page.listItems[0]->lbl_name->text(), "Tile Garden");
    EXPECT_EQ(page.listItems[1]->lbl_name->text(), "Word Trail");
    EXPECT_TRUE(page.listItems[1]->gameObject().activeInHierarchy());
    // Links recorded earlier are dropped, so the comparison below can demand exactly one.
    platform::device::UrlOpener::Reset();
    setenv("LUMO_HEADLESS", "1", 1);  // links are recorded, not opened
    Click(Find(page.listItems[1]->gameObject(), "Download"));
    EXPECT_EQ(platform::device::UrlOpener::Instance().opened(), std::vector<std::string>{"market://details?id=word"});
    // Environment variables belong to the whole process, so this one is removed before other tests
    // run.
    unsetenv("LUMO_HEADLESS");

    // Shown again with one entry: one item, the other back in the pool.
    page.gameObject().SetActive(false);
    // The list is changed while the page is hidden; showing it again rebuilds the items from the
    // new list.
    Data().Config_OtherGameList = {second};
    page.gameObject().SetActive(true);
    ASSERT_EQ(page.listItems.size(), 1u);
    EXPECT_EQ(page.listItems[0]->lbl_name->text(), "Word Trail");
    // Counting the children shows that the spare item has left the content area and was not merely
    // hidden in it.
    EXPECT_EQ(page.TR_Content->childCount(), 1);
    ASSERT_NE(page.Obj_Empty, nullptr);
    EXPECT_FALSE(page.Obj_Empty->activeInHierarchy());

    // With no catalogue the page says so instead of showing an empty list.
    page.gameObject().SetActive(false);
    // An empty catalogue must clear the item left from the last showing and bring up the notice in
    // its place.
    Data().Config_OtherGameList.clear();
    page.gameObject().SetActive(true);
    EXPECT_TRUE(page.listItems.empty());
    ASSERT_TRUE(page.Obj_Empty->activeInHierarchy());
    EXPECT_EQ(page.Obj_Empty->GetComponent<platform::Text>()->text(), "No other games to show right now.");
}

TEST_F(GameMenuTest, TheSceneCarriesTheCrossPromotionPopup) {
    AppDefine::CrossPromotionData promoted;
    promoted.id = 4;
    promoted.GameTitle = "Tile Garden";
    promoted.url_AOS = "https://play.example.com/store/apps/details?id=tile";
    promoted.viewCount = 1;
    Data().Config_CrossPromotionList = {promoted};
    // The order list names promotions by id, so it has to hold the 4 given to the entry above.
    Data().NowConfigData.CrossPromotion.listOrder = {4};
    ASSERT_NE(Game().UI_CrossPromotion, nullptr);
    auto* popup = Game().UI_CrossPromotion->GetComponent<Ctr_CrossPromotionUI>();
    ASSERT_NE(popup, nullptr);
    Game().CheckShowCrossPromotion();
    ASSERT_TRUE(popup->gameObject().activeInHierarchy());
    EXPECT_EQ(popup->txt_Title->text(), "Tile Garden");
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(GameMenuTest, ReplayAndNewGameActOnTheLevelAfterTheTutorial) {
    // The tutorial's next step: level 1 on the board, a card moved.
    Menu().gameObject().SetActive(false);
    Game().NewLevelChallenge(1);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    // The seed is noted before any click, as the replay has to bring back this very deal.
    const int seed = Playing().SeedNum;
    Playing().cardMoved = true;
    // A count other than zero is needed here, or the later check for 0 could not tell a fresh deal
    // from the old one.
    Playing().moveCount = 4;

    // The button is held as a pointer to a member and looked up in the menu when the row runs.
    struct Case { const char* name; platform::GameObject* Ctr_GamePopupUi::*button; bool sameSeed; };
    const Case cases[] = {{"replay", &Ctr_GamePopupUi::Obj_PanRetryEnable, true},
                          {"new game", &Ctr_GamePopupUi::Obj_PanNewGameEnable, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        ASSERT_TRUE((Menu().*c.button)->activeSelf());
        Click(Menu().*c.button);
        // The old deal is still in the playing state right after the click. Waiting for the making
        // state first ensures that the next wait ends on the new deal.
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::MAKING; }, 120));
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
        EXPECT_FALSE(MenuOpen());
        EXPECT_EQ(Playing().NowGameMode, GameMode::LevelChallenge);
        EXPECT_EQ(Playing().NowLevel, 1);
        EXPECT_EQ(Playing().moveCount, 0) << "a fresh deal";
        // A replay keeps the seed. For a new game nothing is asserted about the seed, only that
        // the level is the same and the moves are reset.
        if (c.sameSeed) { EXPECT_EQ(Playing().SeedNum, seed); }
    }
}
