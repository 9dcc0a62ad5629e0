// The daily result after a daily deal's star: the crown, the gauge from the
// count before the clear to the count after it, the label, and what follows
// (the month trophy at 10, 20 and every day cleared, else the result screen).

#include <string>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "tests/ui/challenge/DailyFixture.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/Ctr_DailyResultUi.h"
#include "ui/challenge/Ctr_GetTrophyUi.h"

using namespace ui_test;
using AppDefine::GameMode;
using platform::DateTime;

namespace {

class DailyResultTest : public DailyFixture {
protected:
    void SetUp() override {
        DailyFixture::SetUp();
        Boot();
        ASSERT_NE(screens.dailyResult, nullptr);
        ASSERT_EQ(Game().Obj_PanDailyResult, &Result().gameObject());
        ASSERT_EQ(Game().Ui_GetTrophy, screens.getTrophy);
    }
    Ctr_DailyResultUi& Result() { return *screens.dailyResult; }
    Ctr_GetTrophyUi& Trophy() { return *screens.getTrophy; }

    // The month with its first `clears` days cleared, the last of them just
    // now, as the stage clear leaves it before it opens the daily result.
    void ClearedDay(int year, int month, int clears, int today) {
        SetToday(year, month, today);
        Data().Data_User.Data_DailyChallenge.clear();
        for (int day = 1; day <= clears; ++day) AddClear(year, month, day, day == today);
        Playing().NowGameMode = GameMode::DailyChallenge;
        Playing().NowDailyChallengeDate = DateTime(year, month, clears);
        Game().NowGameMode = GameMode::DailyChallenge;
        Game().Obj_PanDailyResult->SetActive(true);
        Frames(1);
    }
    // The long waits step a tenth of a second a frame: the sequences last seconds.
    bool RunCoarse(const std::function<bool()>& pred) { return engine->RunUntil(pred, 100, 0.1f); }
    std::string TrophyShown() {
        if (!Trophy().gameObject().activeSelf()) return "none";
        if (Shown(Trophy().Obj_TrophyGold) && Shown(Trophy().Obj_TxtGold)) return "gold";
        if (Shown(Trophy().Obj_TrophySilver) && Shown(Trophy().Obj_TxtSilver)) return "silver";
        if (Shown(Trophy().Obj_TrophyBronze) && Shown(Trophy().Obj_TxtBronze)) return "bronze";
        return "?";
    }
};

}  // namespace

TEST_F(DailyResultTest, TheGaugeGrowsByTheDayJustClearedAndTheTrophyFollows) {
    struct Case { int year, month, days, clears; const char* trophy; };
    const Case cases[] = {
        {2024, 2, 29, 1, "none"},   {2024, 2, 29, 10, "bronze"}, {2024, 2, 29, 11, "none"},
        {2024, 2, 29, 20, "silver"}, {2024, 2, 29, 29, "gold"},  {2024, 6, 30, 1, "none"},
        {2024, 6, 30, 10, "bronze"}, {2024, 6, 30, 11, "none"},  {2024, 6, 30, 20, "silver"},
        {2024, 6, 30, 30, "gold"},   {2024, 3, 31, 1, "none"},   {2024, 3, 31, 10, "bronze"},
        {2024, 3, 31, 11, "none"},   {2024, 3, 31, 20, "silver"}, {2024, 3, 31, 31, "gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clears) + " of " + std::to_string(c.days));
        const float n = static_cast<float>(c.days), k = static_cast<float>(c.clears);
        const bool onMark = c.clears == 10 || c.clears == 20;
        const float start = c.clears == 1 ? 0.0f : onMark ? (k - 1) / n - 0.033f : (k - 1) / n * 0.967f;
        const float end = onMark ? k / n : k / n + (1 - k / n) * 0.033f;

        ClearedDay(c.year, c.month, c.clears, c.days);
        EXPECT_EQ(Result().lbl_Collect->text(), std::to_string(c.clears - 1) + "/" + std::to_string(c.days));
        EXPECT_NEAR(Result().Slider_Collect->value(), start, 1e-5f);
        EXPECT_TRUE(Result().CVG_PanCrown->gameObject().activeSelf());
        // The crown of a day cleared on its date, or of a day cleared later.
        EXPECT_EQ(Shown(Result().Obj_CrownToday), c.clears == c.days);
        EXPECT_EQ(Shown(Result().Obj_CrownOther), c.clears != c.days);
        Ctr_DailyChallengeItemDay& cell = *Result().Cells().at(static_cast<size_t>(Result().indexSelectDay));
        EXPECT_EQ(cell.NowDay, c.clears);
        EXPECT_FALSE(Shown(cell.Obj_BgClear));  // the crown has not landed yet

        ASSERT_TRUE(RunCoarse([&] { return !Result().CVG_PanCrown->gameObject().activeSelf(); }));
        EXPECT_EQ(Result().lbl_Collect->text(), std::to_string(c.clears) + "/" + std::to_string(c.days));
        EXPECT_NEAR(Result().Slider_Collect->value(), end, 1e-5f);
        EXPECT_TRUE(Shown(cell.Obj_BgClear));
        EXPECT_EQ(Shown(cell.Obj_CrownTodayComplete), c.clears == c.days);
        EXPECT_EQ(Shown(cell.Obj_CrownOtherComplete), c.clears != c.days);

        ASSERT_TRUE(RunCoarse([&] { return !Result().gameObject().activeSelf(); }));
        Frames(2);
        EXPECT_EQ(TrophyShown(), std::string(c.trophy));
        if (std::string(c.trophy) != "none") {
            EXPECT_FALSE(screens.result->gameObject().activeSelf());  // the result waits for the trophy
            Click(&Trophy().gameObject());
            Frames(2);
        }
        EXPECT_TRUE(screens.result->gameObject().activeSelf());
        screens.result->gameObject().SetActive(false);
    }
}

TEST_F(DailyResultTest, TheMarksStandAtTenAndTwentyDaysAndTheCrownFliesToTheDay) {
    ClearedDay(2024, 6, 5, 20);
    const float width = Result().RTR_FillArea->rect().width;
    EXPECT_NEAR(Result().RTR_TrophyBronze->anchoredPosition().x, width / 3, 0.01f);
    EXPECT_NEAR(Result().RTR_TrophySilver->anchoredPosition().x, width * 2 / 3, 0.01f);
    EXPECT_NEAR(Result().RTR_TrophyGold->anchoredPosition().x, width, 0.01f);
    // The crown shrinks onto the middle of the day just cleared.
    ASSERT_TRUE(RunUntil([&] { return Shown(Result().Obj_FxTouch); }, 200));
    ASSERT_TRUE(RunUntil([&] { return Result().CVG_PanCrown->transform().localScale().x < 0.31f; }, 200));
    auto& cell = static_cast<platform::RectTransform&>(
        Result().Cells().at(static_cast<size_t>(Result().indexSelectDay))->transform());
    platform::Vector3 corners[4];
    cell.GetWorldCorners(corners);
    const platform::Vector3 at = Result().CVG_PanCrown->transform().position();
    EXPECT_NEAR(at.x, (corners[0].x + corners[2].x) / 2, 2.0f);  // pixels
    EXPECT_NEAR(at.y, (corners[0].y + corners[2].y) / 2, 2.0f);  // pixels
    EXPECT_NEAR(Result().Obj_FxTouch->transform().position().x, at.x, 2.0f);  // pixels
}
