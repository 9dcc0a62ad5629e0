// The HUD in the real game scene: what the top bar and the bottom menu show
// for the game on the board, in both orientation copies.

#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/battle/Ctr_TierInfoUi.h"

using namespace ui_test;
using AppDefine::GameMode;

namespace {

// Each test boots the scene, writes game state straight into the live objects, calls a HUD refresh
// and reads back what that left on the widgets. State has to be written before the refresh,
// because the checks look at the labels and active flags, not at the state. Several tests refresh
// more than once in one scene, so their later steps also prove that the HUD undoes what an earlier
// refresh showed.
class HudTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        // A fatal failure in SetUp keeps the test body from running, so Hud() can dereference this
        // pointer without a check of its own.
        ASSERT_NE(screens.hud, nullptr);
    }
    Ctr_GameMainUi& Hud() { return *screens.hud; }

    // A game of `mode` on the board, as the controller and the snapshot hold it.
    void PutGame(GameMode mode, int level = 1, int remainUndo = 3) {
        // The mode is held twice, and both copies must agree, or code reading one of them would
        // see another game. The level and the undo allowance are written to the snapshot alone.
        Game().NowGameMode = mode;
        Playing().NowGameMode = mode;
        Playing().NowLevel = level;
        Playing().remainUndo = remainUndo;
    }

    static bool AllActive(const std::vector<platform::GameObject*>& list, bool active) {
        for (auto* object : list)
            if (object->activeSelf() != active) return false;
        // An empty list fails for either value of `active`, so a list that was never filled cannot
        // pass as "all hidden".
        return !list.empty();
    }
};

}  // namespace

TEST_F(HudTest, TimeAndScoreInBothCopies) {
    PutGame(GameMode::WinningDeal);
    // Minutes do not roll over into hours: 3725 s is 62 * 60 + 5, shown as "62:05", and 6000 s
    // needs three minute digits.
    const std::pair<int, const char*> times[] = {{0, "00:00"}, {59, "00:59"}, {3725, "62:05"}, {6000, "100:00"}};
    for (auto [seconds, shown] : times) {
        SCOPED_TRACE(seconds);
        Game().NowTime = seconds;
        Hud().RefreshPlayInfoUi();
        // The loop below would pass on an empty list, so the number of copies is pinned first.
        ASSERT_EQ(Hud().Txt_Time.size(), 2u);
        for (platform::Text* text : Hud().Txt_Time) EXPECT_EQ(text->text(), shown);
    }
    Game().NowScore.SetNumber(1234567);
    Hud().RefreshPlayInfoUi();
    ASSERT_EQ(Hud().List_LZP_Score.size(), 2u);
    for (platform::LocalizedText* label : Hud().List_LZP_Score) EXPECT_EQ(label->Resolve(), "Score 1,234,567");
    // The battle clock is written to the same labels as the play time, so it replaces the "100:00"
    // of the last case. 7.456 is rounded to two decimals and padded to two whole digits.
    Hud().RefreshPvpRemainTime(7.456f);
    for (platform::Text* text : Hud().Txt_Time) EXPECT_EQ(text->text(), "07.46");
}

TEST_F(HudTest, UndoBadgesAndPlayInformationByMode) {
    struct Case { const char* name; GameMode mode; int remain; bool count, ad, playInfo; };
    // The mode outranks the allowance: in the battle modes even 999 left brings up no counter.
    const Case cases[] = {
        {"no undo left offers an ad", GameMode::WinningDeal, 0, false, true, true},
        {"three left shows the counter", GameMode::LevelChallenge, 3, true, false, true},
        {"pvp shows neither", GameMode::Battle_PVP, 999, false, false, true},
        {"survival hides the play information", GameMode::Battle_Survival, 999, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutGame(c.mode, 1, c.remain);
        Hud().RefreshPlayInfoUi();
        EXPECT_TRUE(AllActive(Hud().List_ObjUndoCount, c.count));
        EXPECT_TRUE(AllActive(Hud().List_ObjUndoAD, c.ad));
        EXPECT_TRUE(AllActive(Hud().Obj_PlayInfo, c.playInfo));
        // The literal "3" fits because the one row with a counter has three undos left; a row with
        // another count would need its own expected text.
        if (c.count) {
            for (platform::Text* text : Hud().List_TxtUndoCount) EXPECT_EQ(text->text(), "3");
        }
    }
}

TEST_F(HudTest, ModePanelsLevelMarkAndDailyDate) {
    PutGame(GameMode::LevelChallenge, 20);
    Hud().RefreshTopUi();
    EXPECT_TRUE(AllActive(Hud().List_ObjPanLevelChallenge, true));
    EXPECT_TRUE(AllActive(Hud().List_ObjPanDailyChallenge, false));
    EXPECT_TRUE(AllActive(Hud().HardLevelIcon, true));
    for (platform::LocalizedText* label : Hud().List_LZP_Level) EXPECT_EQ(label->Resolve(), "Level 20");

    // The mark is still on from level 20, so this shows that a refresh also takes it off.
    PutGame(GameMode::LevelChallenge, 21);
    Hud().RefreshTopUi();
    EXPECT_TRUE(AllActive(Hud().HardLevelIcon, false));

    // The date comes from the controller's NowDailyTime, not from the snapshot that PutGame fills.
    PutGame(GameMode::DailyChallenge);
    Game().NowDailyTime = platform::DateTime(2024, 3, 5);
    Hud().RefreshTopUi();
    EXPECT_TRUE(AllActive(Hud().List_ObjPanDailyChallenge, true));
    EXPECT_TRUE(AllActive(Hud().List_ObjPanLevelChallenge, false));
    for (platform::LocalizedText* label : Hud().List_LZP_Daily) {
        EXPECT_EQ(label->parameters().at("YEAR"), "2024");
        EXPECT_EQ(label->parameters().at("MONTH"), "3");
        EXPECT_EQ(label->parameters().at("DAY"), "5");
    }

    PutGame(GameMode::WinningDeal);
    Playing().WinRate = 85;
    Hud().RefreshTopUi();
    EXPECT_TRUE(AllActive(Hud().List_ObjPanWinningChallenge, true));
    for (platform::Text* text : Hud().List_Txt_Winning) EXPECT_EQ(text->text(), "WIN % : 85");
}

TEST_F(HudTest, WithoutAGameTheMenusAreGreyedAndTheTimeStays) {
    // A running game is shown first, so the checks after it see a change and not the widgets'
    // initial state.
    PutGame(GameMode::WinningDeal);
    Game().NowTime = 75;
    Hud().RefreshUi();
    EXPECT_TRUE(AllActive(Hud().List_ObjTopMenu, true));
    EXPECT_TRUE(AllActive(Hud().List_ObjBtnHint, true));

    PutGame(GameMode::None);
    // A zero that must not reach the labels: they keep the "01:15" written for 75 s above, where a
    // rewrite would give "00:00".
    Game().NowTime = 0;
    Hud().RefreshUi();
    EXPECT_TRUE(AllActive(Hud().List_ObjTopMenu, false));
    EXPECT_TRUE(AllActive(Hud().List_ObjUndoDisable, true));
    EXPECT_TRUE(AllActive(Hud().List_ObjBtnUndo, false));
    EXPECT_TRUE(AllActive(Hud().List_ObjHintDisable, true));
    EXPECT_TRUE(AllActive(Hud().List_ObjGameLight, true));
    for (platform::Text* text : Hud().Txt_Time) EXPECT_EQ(text->text(), "01:15");
}

TEST_F(HudTest, SkinColourTintsTimeAndScore) {
    // This has to be a reference: the edits below must land in the table the HUD looks the skin up
    // in.
    auto& skins = Data().TableDataList_GameBgSkin;
    ASSERT_FALSE(skins.empty());
    skins[0].arrow_color = "#FF0000";
    Data().Data_User.Selected_GameBgSkin = skins[0].game_bg_skin_id;
    Hud().ChangeGameBgSkin();
    for (platform::Text* text : Hud().List_Txt_Score) EXPECT_EQ(text->color(), (platform::Color{1, 0, 0, 1}));

    // A colour that does not parse is white; a skin missing from the table changes nothing.
    skins[0].arrow_color = "not a colour";
    Hud().ChangeGameBgSkin();
    for (platform::Text* text : Hud().List_Txt_Time) EXPECT_EQ(text->color(), platform::Color::white());
    // Blue is neither the red nor the white set earlier, so a label left alone can be told from
    // one reset to white.
    for (platform::Text* text : Hud().List_Txt_Time) text->SetColor({0, 0, 1, 1});
    Data().Data_User.Selected_GameBgSkin = 9999;
    Hud().ChangeGameBgSkin();
    for (platform::Text* text : Hud().List_Txt_Time) EXPECT_EQ(text->color(), (platform::Color{0, 0, 1, 1}));
}

TEST_F(HudTest, BattleGradeShowsOnlyItsIcon) {
    // The second numbers act as upper bounds: 400 lies above 299 and below 599, giving grade 3.
    // 5000 falls in grade 5, which has no icon among the four.
    Data().battleConfig.Common.gradeBP = {{1, 99}, {2, 299}, {3, 599}, {4, 999}, {5, 100000}};
    const std::pair<int, int> cases[] = {{400, 3}, {0, 1}, {5000, 0}};  // points, the one icon shown (0: none)
    ASSERT_EQ(Hud().List_ObjGradeIcon.size(), 4u);
    for (auto [points, shown] : cases) {
        SCOPED_TRACE(points);
        Data().Data_User.BattlePoint.SetNumber(points);
        // From the second case on the panel is already active, so each call must pick the icon
        // anew and not only when the panel turns on.
        Hud().SetActiveBattleGrade(true);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Hud().List_ObjGradeIcon[i]->activeSelf(), static_cast<int>(i) + 1 == shown) << i;
        EXPECT_TRUE(Hud().Obj_BattleGrade->activeSelf());
    }
    Hud().SetActiveBattleGrade(false);
    EXPECT_FALSE(Hud().Obj_BattleGrade->activeSelf());
}

TEST_F(HudTest, TheTierIconOpensTheTierScreen) {
    ASSERT_FALSE(screens.tierInfo->gameObject().activeSelf());
    PutGame(GameMode::WinningDeal);
    Hud().RefreshTopUi();
    platform::Image* shown = nullptr;
    // Both copies are in the list; activeInHierarchy also takes the parents into account, which
    // singles out the copy on screen.
    for (platform::Image* icon : Hud().List_rImgTier)
        if (icon->gameObject().activeInHierarchy()) shown = icon;
    ASSERT_NE(shown, nullptr) << "the portrait copy shows on a portrait screen";
    EXPECT_NE(shown->texture(), nullptr) << "the icon shows the user's tier";
    // The click goes to the icon's parent, so the test depends on the icon sitting directly under
    // the clickable object.
    Click(&shown->transform().parent()->gameObject());
    EXPECT_TRUE(screens.tierInfo->gameObject().activeSelf());
}
