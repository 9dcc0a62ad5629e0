// The daily calendar with the device date set per case: the grid, the state
// of each day, the month arrows, the selected day's marks and buttons, the
// end-of-month reminder and the rewarded-ad path.

#include <filesystem>
#include <string>

#include "app/AppServices.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "tests/ui/challenge/DailyFixture.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"

using namespace ui_test;
using AppDefine::GameMode;
using platform::DateTime;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

// Rewarded ads as the test sets them: ready or not, paying or not.
class AdServices : public AppServices {
public:
    bool ready = true;
    // Handed to the callback as the outcome of the ad: true means the reward was earned.
    bool pays = true;
    int shown = 0;
    bool isRewardAdsAble(int) const override { return ready; }
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override {
        ++shown;
        // The callback runs before ShowRewardedAds returns, so the reward's effects start inside
        // the click that asked for the ad.
        callBack(pays);
    }
};

// What a person sees of a day cell.
enum class Look { Blank, Dimmed, Playable, Today, AdDay };

// Boots the screens on 10 June 2024 with the test's own ad services. The helpers below turn groups
// of widget flags into one value or string, so that a test can list its expectations in a table.
class DailyCalendarTest : public DailyFixture {
protected:
    void SetUp() override {
        DailyFixture::SetUp();
        // The date and the preference are set before Boot, so both are in place when the screens
        // start.
        SetToday(2024, 6, 10);
        platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 1);
        Boot();
        ASSERT_NE(screens.dailyChallenge, nullptr);
        ASSERT_EQ(Game().UI_PanDailyChallenge, &Calendar().gameObject());
        AppServices::Set(&services);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this test, so it is withdrawn before that
        // member is destroyed.
        AppServices::Set(nullptr);
        DailyFixture::TearDown();
    }
    Ctr_DailyChallengeUi& Calendar() { return *screens.dailyChallenge; }

    // Opens the calendar from the game menu's daily button.
    void Open() {
        // Closing the calendar and hiding any message gives each call a fresh opening: a message
        // read afterwards comes from this opening and not from an earlier one.
        Calendar().gameObject().SetActive(false);
        Common().HideMsgPopup();
        screens.gameMenu->gameObject().SetActive(true);
        Frames(2);
        Click(screens.gameMenu->Obj_PanDailyEnable);
        Frames(2);
        ASSERT_TRUE(Calendar().gameObject().activeInHierarchy());
    }
    // The checked access throws on an index outside the grid; a negative index becomes a huge one
    // in the cast and throws too.
    Ctr_DailyChallengeItemDay& Cell(int index) { return *Calendar().Cells().at(static_cast<size_t>(index)); }
    // Cells at alpha 0 are blank and are passed over whatever their NowDay holds. The result is
    // null when the shown month has no such day.
    Ctr_DailyChallengeItemDay* CellOfDay(int day) {
        for (auto* cell : Calendar().Cells())
            if (cell->CVG_DayPan->alpha > 0 && cell->NowDay == day) return cell;
        return nullptr;
    }
    // The order of the tests decides: a dimmed cell counts as dimmed whatever marks it carries,
    // and the mark of today wins over the ad background. Playable is what remains when none of
    // these apply.
    Look LookOf(int day) {
        const Ctr_DailyChallengeItemDay* cell = CellOfDay(day);
        if (!cell) return Look::Blank;
        if (cell->CVG_DayPan->alpha < 1) return Look::Dimmed;
        if (Shown(cell->Obj_OutlineToday)) return Look::Today;
        if (Shown(cell->Obj_BgFutureRV)) return Look::AdDay;
        return Look::Playable;
    }
    std::string Title() { return TextOf(Calendar().List_LZPSelectDate.front()); }
    std::string SelectedDay() { return TextOf(Calendar().List_LZPSelectDay.front()); }
    void Tap(int day) {
        // Stops here on a day that the shown month lacks, since the click below needs a cell.
        ASSERT_NE(CellOfDay(day), nullptr) << day;
        Click(&CellOfDay(day)->gameObject());
    }
    // Which of the four day buttons show: Play, Replay, the playing marker, the ad button.
    std::string Buttons() {
        // The words are added in a fixed order, each with a trailing space, so comparing the whole
        // string also catches a button that shows when it should not.
        std::string out;
        if (Shown(Calendar().List_ObjBtnPlay.front())) out += "play ";
        if (Shown(Calendar().List_ObjBtnRePlay.front())) out += "replay ";
        if (Shown(Calendar().List_ObjPlaying.front())) out += "playing ";
        if (Shown(Calendar().Obj_BtnPlayAd)) out += "ad ";
        return out;
    }
    // The first mark found wins, in the order today's crown, other crown, not cleared.
    std::string Mark() {
        if (Shown(Calendar().List_ObjTodayCollect.front())) return "today crown";
        if (Shown(Calendar().List_ObjOtherCollect.front())) return "other crown";
        if (Shown(Calendar().List_ObjNonCollect.front())) return "not cleared";
        return "none";
    }

    AdServices services;
};

}  // namespace

TEST_F(DailyCalendarTest, TheGridStartsOnTheWeekdayOfTheFirst) {
    struct Case { const char* name; int year, month, firstCell, days; };
    const Case cases[] = {
        {"1st a Sunday, 30 days", 2024, 9, 0, 30},
        {"1st a Saturday, 31 days", 2025, 3, 6, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetToday(c.year, c.month, 15);
        Open();
        // Six weeks of seven days. March 2025 needs the sixth row: its 31 days begin in cell 6 and
        // end in cell 36.
        ASSERT_EQ(Calendar().Cells().size(), 42u);
        for (int i = 0; i < 42; ++i) {
            // Turns a cell index into a day number. With the first in cell 6, cell 6 gives 1 and
            // cell 36 gives 31, while cell 5 gives 0 and cell 37 gives 32, which are both outside
            // the month.
            const int day = i - c.firstCell + 1;
            const bool inMonth = day >= 1 && day <= c.days;
            EXPECT_EQ(Cell(i).CVG_DayPan->alpha > 0, inMonth) << "cell " << i;
            if (inMonth) {
                EXPECT_EQ(Cell(i).lbl_Day->text(), std::to_string(day)) << "cell " << i;
            }
        }
    }
}

TEST_F(DailyCalendarTest, DaysAheadOpenByAdWithinTheConfiguredWindow) {
    struct Case {
        int today, futureDays;
        std::vector<std::pair<int, Look>> june;
        bool nextMonth;
        std::vector<std::pair<int, Look>> july;
    };
    // The window ends at today plus the configured days. From 10 June with 3 days it reaches the
    // 13th, so the 14th is dimmed. From the 27th it ends on the 30th, still in June, so July stays
    // shut. From the 29th it reaches 2 July, so July opens and its 3rd is dimmed. With 0 days
    // tomorrow is already dimmed.
    const Case cases[] = {
        {10, 3, {{9, Look::Playable}, {10, Look::Today}, {11, Look::AdDay}, {13, Look::AdDay}, {14, Look::Dimmed}}, false, {}},
        {27, 3, {{27, Look::Today}, {30, Look::AdDay}}, false, {}},
        {29, 3, {{29, Look::Today}, {30, Look::AdDay}}, true, {{1, Look::AdDay}, {2, Look::AdDay}, {3, Look::Dimmed}}},
        {10, 0, {{10, Look::Today}, {11, Look::Dimmed}}, false, {}},
        {27, 0, {{26, Look::Playable}, {27, Look::Today}, {28, Look::Dimmed}}, false, {}},
        {29, 0, {{29, Look::Today}, {30, Look::Dimmed}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("June " + std::to_string(c.today) + ", " + std::to_string(c.futureDays) + " days ahead");
        // Set before opening, since the looks of the days are worked out from it.
        Data().NowConfigData.RvPlayableFutureDays = c.futureDays;
        SetToday(2024, 6, c.today);
        Open();
        EXPECT_EQ(Title(), "June 2024");
        for (const auto& [day, look] : c.june) EXPECT_EQ(LookOf(day), look) << "June " << day;
        Calendar().BtnClick_MonthNext();
        if (!c.nextMonth) {
            EXPECT_EQ(MessageText(), "Those days are not open yet.");
            EXPECT_EQ(Title(), "June 2024");
            // With the next month refused there is no July page to look at.
            continue;
        }
        EXPECT_EQ(Title(), "July 2024");
        // Moving on to a future month selects its first day.
        EXPECT_EQ(SelectedDay(), "July 1");
        for (const auto& [day, look] : c.july) EXPECT_EQ(LookOf(day), look) << "July " << day;
        Calendar().BtnClick_MonthNext();  // nothing after next month
        EXPECT_EQ(Title(), "July 2024");
    }
}

TEST_F(DailyCalendarTest, ThePreviousMonthOpensUntilTwoMonthsBackAndNeverBefore2017) {
    struct Case { int year, month; bool opens; const char* shownAfter; const char* selectedAfter; };
    // From March 2024 the step back lands on the last day of February, the 29th in a leap year. In
    // January 2017 the step is refused, so the title and the selected 15th stay as they were.
    const Case cases[] = {
        {2024, 3, true, "February 2024", "February 29"},
        {2017, 1, false, "January 2017", "January 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownAfter);
        SetToday(c.year, c.month, 15);
        Open();
        Calendar().BtnClick_MonthPreview();
        EXPECT_EQ(Title(), c.shownAfter);
        EXPECT_EQ(SelectedDay(), c.selectedAfter);
        EXPECT_EQ(LookOf(1), Look::Playable);
        if (c.opens) {
            // From February the month before is two months back: refused.
            Common().HideMsgPopup();
            // The message from the step before, if there was one, has been hidden, so the one
            // checked at the end belongs to this refusal.
            Calendar().BtnClick_MonthPreview();
            EXPECT_EQ(Title(), c.shownAfter);
            // Back to March: today is selected again.
            Calendar().BtnClick_MonthNext();
            EXPECT_EQ(SelectedDay(), "March 15");
        }
        // In the 2024 case the message comes from the second step back and is still up after the
        // return to March; in the 2017 case it comes from the only step.
        EXPECT_EQ(MessageText(), "Earlier months can no longer be played.");
    }
}

TEST_F(DailyCalendarTest, TheSelectedDayShowsItsMarkAndItsButtons) {
    Data().NowConfigData.RvPlayableFutureDays = 3;
    // The last argument says whether the day was cleared on its own date, and it decides which of
    // the two crowns is shown.
    AddClear(2024, 6, 3, true);
    AddClear(2024, 6, 4, false);
    Data().Data_User.Data_RvOpenedDailyChallenge.push_back(DateTime(2024, 6, 12));
    Open();
    // Nothing is tapped yet: the calendar opens with today selected.
    EXPECT_EQ(Shown(Calendar().List_ObjDayInfoToday.front()), true);
    struct Case { int day; const char* mark; const char* buttons; bool todayInfo; };
    // The 11th and the 12th both lie in the ad window of 11 to 13 June. They differ only in the
    // record added above, which turns the ad button into Play.
    const Case cases[] = {
        {10, "not cleared", "play ", true},
        {5, "not cleared", "play ", false},
        {3, "today crown", "replay ", false},
        {4, "other crown", "replay ", false},
        {11, "not cleared", "ad ", false},   // an ad day not opened yet: only the ad opens it
        {12, "not cleared", "play ", false}, // opened by an earlier ad
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("June " + std::to_string(c.day));
        Tap(c.day);
        EXPECT_EQ(SelectedDay(), "June " + std::to_string(c.day));
        EXPECT_EQ(Mark(), c.mark);
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(Shown(Calendar().List_ObjDayInfoToday.front()), c.todayInfo);
        EXPECT_TRUE(Shown(CellOfDay(c.day)->Obj_BgSelect));
    }
    // The crowns in the grid belong to the cleared days and stay while another day is selected.
    EXPECT_TRUE(Shown(CellOfDay(3)->Obj_CrownTodayComplete));
    EXPECT_TRUE(Shown(CellOfDay(4)->Obj_CrownOtherComplete));
    // A dimmed day takes no tap.
    Tap(20);
    // The 20th is past the window's end on the 13th, so the selection stays on the 12th, the last
    // day the loop tapped.
    EXPECT_EQ(SelectedDay(), "June 12");
}

TEST_F(DailyCalendarTest, TheDayInPlayShowsItsMarkerInsteadOfPlay) {
    Playing().NowGameMode = GameMode::DailyChallenge;
    // Differs from today, the 10th, so the selection below can only come from the game in
    // progress.
    Playing().NowDailyChallengeDate = DateTime(2024, 6, 8);
    Open();
    EXPECT_EQ(SelectedDay(), "June 8");  // the calendar opens on the day in play
    EXPECT_EQ(Buttons(), "playing ");
    EXPECT_TRUE(Shown(CellOfDay(8)->Obj_OutlinePlaying));
    // Another day gets its usual button back: the marker is tied to the day in play and not to the
    // mode.
    Tap(9);
    EXPECT_EQ(Buttons(), "play ");
}

TEST_F(DailyCalendarTest, TheGaugeGrowsToTheMonthsShareWithTheTrophyMarksAtTheirPlaces) {
    ClearDays(2024, 6, 15);  // June has 30 days
    // A clear in May raises the total to 16 but leaves June's own count at 15.
    AddClear(2024, 5, 3);
    Open();
    platform::Slider& gauge = *Calendar().List_SliderClearCollect.front();
    EXPECT_LT(gauge.value(), 0.1f);  // it grows from empty at opening
    // Enough frames for the growth to finish; the gauge then stands at 15 / 30 = 0.5.
    Frames(40);
    EXPECT_FLOAT_EQ(gauge.value(), 0.5f);
    EXPECT_EQ(Calendar().List_lblCollectMonth.front()->text(), "15/30");
    EXPECT_EQ(Calendar().List_lblLastDay.front()->text(), "30");
    EXPECT_EQ(TextOf(Calendar().List_LZPClearCount.front()), "Total clears: 16");
    const float width = Calendar().RTR_Slider->rect().width;
    // The trophies come at 10, 20 and 30 clears, which in a month of 30 days are a third, two
    // thirds and the whole of the width.
    EXPECT_NEAR(Calendar().RTR_SliderTrophyBronze->anchoredPosition().x, width / 3, 0.01f);
    EXPECT_NEAR(Calendar().RTR_SliderTrophySilver->anchoredPosition().x, width * 2 / 3, 0.01f);
    EXPECT_NEAR(Calendar().RTR_SliderTrophyGold->anchoredPosition().x, width, 0.01f);
    Calendar().BtnClick_MonthPreview();  // later refreshes set the gauge at once
    // May has one clear in 31 days. No frame runs between the click and this check, so a gauge
    // that still grew here would fail it.
    EXPECT_FLOAT_EQ(gauge.value(), 1.0f / 31.0f);
}

TEST_F(DailyCalendarTest, TheEndOfMonthReminderOffersLastMonthsFirstOpenDayOncePerDay) {
    Data().NowConfigData.DailyWontPlayableMinTier = 1;
    // With the 1st and the 2nd cleared, the oldest day still open in February is the 3rd.
    AddClear(2024, 2, 1);
    AddClear(2024, 2, 2);
    struct Case { int day; bool shown; };
    // The two sides of the limit: on 24 March it is too early to ask, on the 25th the reminder
    // appears.
    const Case cases[] = {{24, false}, {25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("March " + std::to_string(c.day));
        SetToday(2024, 3, c.day);
        Open();
        EXPECT_EQ(MessageText(), c.shown ? "Last month's challenges close when this month ends. Play the days you "
                                           "missed now?"
                                         : "");
    }
    // The offer leads to the oldest open day of February.
    Common().BtnClick_MsgOK();
    EXPECT_EQ(SelectedDay(), "February 3");
    // A second opening the same day asks no more.
    Open();
    // Open hides any message before it starts, so an empty text means that this opening asked
    // nothing.
    EXPECT_EQ(MessageText(), "");

    // A complete February, or a tier below the minimum, never asks.
    SetToday(2024, 3, 26);
    Data().Data_User.Data_DailyChallenge.clear();
    // February 2024 has 29 days, so this leaves none to offer. The old records were emptied first,
    // or the 1st and the 2nd would be there twice.
    ClearDays(2024, 2, 29);
    Open();
    EXPECT_EQ(MessageText(), "");
    // Again a new date, and with the clears emptied February has open days once more: only the
    // minimum tier is left to hold the reminder back.
    SetToday(2024, 3, 27);
    Data().Data_User.Data_DailyChallenge.clear();
    Data().NowConfigData.DailyWontPlayableMinTier = 99;
    Open();
    EXPECT_EQ(MessageText(), "");
}

TEST_F(DailyCalendarTest, AnAdDayOpensOnlyForAWatchedAdAndStaysOpened) {
    // Three days from 10 June make the 12th an ad day.
    Data().NowConfigData.RvPlayableFutureDays = 3;
    const std::filesystem::path userFile = platform::DataFolder::Path() / "DATA_USER.bytes";

    // No ad ready: the player is told; nothing opens.
    services.ready = false;
    Open();
    Tap(12);
    Click(Calendar().Obj_BtnPlayAd);
    EXPECT_EQ(MessageText(), "No video is available right now. Please try again later.");
    // The availability is asked first, so no ad is requested when none is ready.
    EXPECT_EQ(services.shown, 0);

    // An ad that ends without its reward leaves the day closed.
    Common().HideMsgPopup();
    services.ready = true;
    services.pays = false;
    // The 12th is still selected from the tap above, so the button can be pressed again directly.
    Click(Calendar().Obj_BtnPlayAd);
    Frames(3);
    EXPECT_EQ(services.shown, 1);
    EXPECT_TRUE(Calendar().gameObject().activeSelf());
    EXPECT_TRUE(Data().Data_User.Data_RvOpenedDailyChallenge.empty());

    // A watched ad opens the day, saves it and starts it.
    std::filesystem::remove(userFile);
    services.pays = true;
    Click(Calendar().Obj_BtnPlayAd);
    Frames(3);
    EXPECT_FALSE(Calendar().gameObject().activeSelf());
    // Stops the test on a wrong count, because front() below needs an element.
    ASSERT_EQ(Data().Data_User.Data_RvOpenedDailyChallenge.size(), 1u);
    EXPECT_EQ(Data().Data_User.Data_RvOpenedDailyChallenge.front(), DateTime(2024, 6, 12));
    EXPECT_TRUE(std::filesystem::exists(userFile));
    // The calendar closes before the game is ready, so the frames run on until play begins.
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::DailyChallenge);
    EXPECT_EQ(Playing().NowDailyChallengeDate, DateTime(2024, 6, 12));
}

TEST_F(DailyCalendarTest, PlayStartsTheSelectedDayAndClosesTheCalendar) {
    Open();
    // A past day without a clear offers Play, and it differs from today, so the date checked at
    // the end shows that the selection was used.
    Tap(3);
    Click(Calendar().List_ObjBtnPlay.front());
    EXPECT_FALSE(Calendar().gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::DailyChallenge);
    EXPECT_EQ(Playing().NowDailyChallengeDate, DateTime(2024, 6, 3));
}
