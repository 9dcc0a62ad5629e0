// The tier screen and the tier-up panel against a small tier table.

#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/battle/Ctr_TierInfoItem.h"
#include "ui/battle/Ctr_TierInfoUi.h"
#include "ui/battle/Ctr_TierUpUi.h"

using namespace ui_test;

namespace {

// Opens the tier screens over a three-row tier table and reads back what their widgets show. SetUp
// boots the screens first and then writes the table, so these rows are the ones in force when a
// test begins. Each test sets the experience, play mode or language it needs and then opens the
// screen, because the widgets are filled on opening and not when the data changes.
class TierScreensTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        auto& rows = Data().TableDataList_Tier;
        rows.resize(3);
        const int maxima[] = {10, 30, 60};
        for (int i = 0; i < 3; ++i) {
            rows[static_cast<size_t>(i)].level = i + 1;
            rows[static_cast<size_t>(i)].sub_level = i + 1;
            rows[static_cast<size_t>(i)].name = "KEY_TIER_NAME_DEALER";
            // The maximum is the first value outside the tier: 10, 30 and 60 give the ranges 0 to
            // 9, 10 to 29 and 30 to 59.
            rows[static_cast<size_t>(i)].absolute_max_exp = maxima[i];
        }
    }
    Ctr_TierInfoUi& Info() { return *screens.tierInfo; }
    void Open() {
        // Switched off first so that switching on is a fresh opening even when the screen is
        // already up.
        Info().gameObject().SetActive(false);
        Info().gameObject().SetActive(true);
        Frames(2);
    }
};

}  // namespace

TEST_F(TierScreensTest, ListRangesAndProgressInsideTheTier) {
    Data().Data_User.Tier_Exp.SetNumber(25);
    Open();
    ASSERT_EQ(Info().Items().size(), 3u);
    const char* ranges[] = {"0 ~ 9", "10 ~ 29", "30 ~ 59"};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Info().Items()[i]->lbl_StarPoint->text(), ranges[i]);
    EXPECT_EQ(Info().lbl_NowTierName->text(), "Dealer 2");
    EXPECT_EQ(Info().lbl_NextTierName->text(), "Dealer 3");
    // Progress counts from the tier's own start: 25 - 10 = 15 out of 30 - 10 = 20, hence a slider
    // at 0.75.
    EXPECT_EQ(Info().lbl_Exp->text(), "15/20");
    EXPECT_FLOAT_EQ(Info().Slider_Exp->value(), 0.75f);
    EXPECT_TRUE(Info().Obj_PanNextTier->activeSelf());
    EXPECT_FALSE(Info().Obj_PanMaxTier->activeSelf());

    Data().Data_User.Tier_Exp.SetNumber(5);
    Open();
    EXPECT_EQ(Info().lbl_Exp->text(), "5/10");

    // 60 equals the last maximum, so it lies past the last range and no next tier remains.
    Data().Data_User.Tier_Exp.SetNumber(60);
    Open();
    EXPECT_TRUE(Info().Obj_PanMaxTier->activeSelf());
    EXPECT_FALSE(Info().Obj_PanNextTier->activeSelf());
}

TEST_F(TierScreensTest, TheListIsRebuiltOnlyAfterALanguageChange) {
    Open();
    ASSERT_EQ(Info().Items().size(), 3u);
    Ctr_TierInfoItem* first = Info().Items()[0];
    // A marker text: it survives as long as the rows are not filled again.
    first->lbl_TierName->SetText("untouched");
    Open();
    EXPECT_EQ(Info().Items()[0], first);
    EXPECT_EQ(first->lbl_TierName->text(), "untouched");

    platform::Localization::Instance().SetCurrentLanguage("Korean");
    Open();
    EXPECT_EQ(Info().Items().size(), 3u) << "rows are reused";
    EXPECT_NE(first->lbl_TierName->text(), "untouched");
    // The localization object is shared by the whole process, so the language is put back for
    // later tests.
    platform::Localization::Instance().SetCurrentLanguage("English");
}

TEST_F(TierScreensTest, TutorialInPlayClosesItWithAMessageAndAClearSilently) {
    Playing().NowGameMode = AppDefine::GameMode::Tutorial;
    Game().SetNowGameState(InGameMgr::GameState::MAKING);
    Open();
    EXPECT_FALSE(Info().gameObject().activeSelf());
    EXPECT_TRUE(Common().isShowMgsPopup());
    // Hidden so that the last check below can only see a message from the second opening.
    Common().HideMsgPopup();

    Playing().NowGameMode = AppDefine::GameMode::WinningDeal;
    Game().SetNowGameState(InGameMgr::GameState::CLEAR);
    Open();
    EXPECT_FALSE(Info().gameObject().activeSelf());
    EXPECT_FALSE(Common().isShowMgsPopup());
}

TEST_F(TierScreensTest, TierUpShowsTheNewTierOrLogsAMissingRow) {
    Data().Data_User.Tier_Exp.SetNumber(12);
    screens.tierUp->ShowTierUp();
    EXPECT_EQ(screens.tierUp->lbl_tierName->text(), "Dealer 2");
    EXPECT_NE(screens.tierUp->rImg_tierIcon, nullptr);

    Data().TableDataList_Tier.clear();
    screens.tierUp->ShowTierUp();
    EXPECT_TRUE(log.HasError("Ctr_TierUpUi Data Null!!"));
}
