// The game menu: which buttons are usable or locked, the locked buttons'
// toasts, the tutorial and clear guards, and the winning-deal entry.

#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GamePopupUi.h"

using namespace ui_test;
using AppDefine::GameMode;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

class GameMenuTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        ASSERT_NE(screens.gameMenu, nullptr);
    }
    Ctr_GamePopupUi& Menu() { return *screens.gameMenu; }
    bool MenuOpen() { return Menu().gameObject().activeSelf(); }

    // Closes and opens the menu, then lets its first frame run.
    void Reopen() {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Preferences::SetInt(Keys::MODE_WINNING_OPENED, c.winningOpened);
        platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, c.dailyOpened);
        Playing().NowGameMode = c.mode;
        Reopen();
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
        EXPECT_EQ(Menu().Obj_BattleButton->activeSelf(), Data().battleConfig.Common.activate);
    }
}

TEST_F(GameMenuTest, LockedButtonsExplainTheTierOnlyBelowIt) {
    Data().NowConfigData.MinimumTireForDaily = 3;
    Data().Data_User.Tier_Exp.SetNumber(0);  // tier 1
    Click(Menu().Obj_PanDailyDisable);
    ASSERT_NE(Common().lbl_MiddleToastMsg, nullptr);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "The Daily Challenge opens at tier 3.");

    // At or above the tier nothing answers until the mode is opened.
    Common().lbl_MiddleToastMsg->SetText("");
    Data().NowConfigData.MinimumTireForWinning = 1;
    Click(Menu().Obj_PanWinningDisable);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "");
}

TEST_F(GameMenuTest, TutorialInPlayClosesTheMenuWithAMessageAndAClearClosesItSilently) {
    Playing().NowGameMode = GameMode::Tutorial;
    Game().SetNowGameState(InGameMgr::GameState::PLAYING);
    Reopen();
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(Common().isShowMgsPopup());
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
    EXPECT_EQ(Data().Data_User.WinningDealLevel.Number(), 8);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::WinningDeal);
    EXPECT_EQ(Playing().NowLevel, 7);
    EXPECT_FALSE(MenuOpen()) << "a new game closes the menu";
}

TEST_F(GameMenuTest, ScreensOfLaterWorkAreGreyed) {
    // The daily calendar is not part of the scene, so its button does nothing.
    ASSERT_EQ(Game().UI_PanDailyChallenge, nullptr);
    platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 1);
    Reopen();
    auto* daily = Menu().Obj_PanDailyEnable->GetComponent<platform::Button>();
    ASSERT_NE(daily, nullptr);
    EXPECT_FALSE(daily->interactable());
}
