// The battle season clock: keys and bounds, the point resets, a season ending
// while the game runs, and catching up after a long absence.

#include "app/season/BattleSeasonManager.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;

namespace {

// Drives the season clock with a pinned test date and checks its keys, its bounds and what it does
// to the player's battle points. Each test sets preferences or user data, starts the clock through
// Init, and then reads the results back from the season singleton, the user data and the captured
// log. The order matters: Initialize decides at once whether the stored points stay, so flags and
// points meant to influence it are written first. Tests of a running season then move time with
// Pass.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kMar08 = 1'615'161'600'000;  // 2021-03-08 00:00:00 UTC
constexpr int64_t kMar15 = kMar08 + 7 * kDay;

class SeasonTest : public DataMgrTest {
protected:
    void SetUp() override {
        DataMgrTest::SetUp();
        platform::Clock::SetTestNow(kMar08 + 2 * kDay);  // Wednesday of the season
        Mgr().battleConfig.Common.activate = true;
        Mgr().battleConfig.Common.rankResetDayOfWeek = 1;
    }
    BattleSeasonManager& Season() { return BattleSeasonManager::Instance(); }
    bool Init(int64_t start, int64_t end) { return Season().Initialize(std::to_string(start), std::to_string(end)); }
    // Counts log lines that equal the reset message exactly, so a longer line that merely contains
    // it is not counted.
    int Resets() const {
        int n = 0;
        for (const auto& line : log.errors) n += line == "<배틀 포인트 리셋>" ? 1 : 0;
        return n;
    }
    // Time passes on both clocks: the device's date and the engine's real time.
    void Pass(double seconds) {
        // The date moves before the engine steps, so code run by that step already sees the new
        // time. Whole seconds of this size, such as 431,999, fit a float exactly, so the two
        // clocks do not drift apart.
        platform::Clock::AdvanceTestNow(static_cast<int64_t>(seconds * 1000));
        engine->Step(static_cast<float>(seconds));
    }
};

}  // namespace

// The key has no morning or evening mark, so 15:00 becomes 03:00, and midnight and noon both
// become 12. Midnight and noon of one date therefore share a key.
TEST_F(SeasonTest, KeysUseTheTwelveHourClockWithoutMark) {
    const std::pair<platform::DateTime, const char*> cases[] = {
        {platform::DateTime(2021, 3, 8, 15, 0, 0), "2021/03/08 03:00:00"},
        {platform::DateTime(2021, 3, 15, 0, 0, 0), "2021/03/15 12:00:00"},
        {platform::DateTime(2021, 3, 15, 12, 5, 9), "2021/03/15 12:05:09"},
        {platform::DateTime(2021, 12, 1, 23, 59, 59), "2021/12/01 11:59:59"},
    };
    for (auto [end, key] : cases) EXPECT_EQ(BattleSeasonManager::SeasonKey(end), key);
}

TEST_F(SeasonTest, BoundsOfTheCurrentAndPreviousSeason) {
    for (int resetDay : {1, -1}) {
        SCOPED_TRACE(resetDay);
        // A second Initialize is ignored while the first holds, so each pass needs a new engine.
        // The old one is destroyed before its successor is built, so the two never overlap.
        engine.reset();
        engine = std::make_unique<platform::Engine>();
        Mgr().battleConfig.Common.rankResetDayOfWeek = resetDay;
        ASSERT_TRUE(Init(kMar08, kMar15));
        EXPECT_TRUE(Season().Initialized());
        EXPECT_EQ(Season().dtCurrentSeasonStartTime(), platform::DateTime::FromUnixMillis(kMar08));
        EXPECT_EQ(Season().dtCurrentSeasonEndTime(), platform::DateTime::FromUnixMillis(kMar15));
        EXPECT_EQ(Season().CurrentSeasonEndTimeString(), "2021/03/15 12:00:00");
        EXPECT_EQ(Season().PrevSeasonEndTimeString(), "2021/03/08 12:00:00");
        // The previous season ends where the current one starts, on 8 March. With a reset day of 1
        // it began seven days earlier, on 1 March; with -1 it lasted a single day and began on 7
        // March.
        EXPECT_EQ(Season().dtPrevSeasonStartLocalTime(),
                  platform::DateTime::FromUnixMillis(kMar08 - (resetDay == -1 ? 1 : 7) * kDay).ToLocalTime());
        EXPECT_EQ(Season().RemainSecondCurrentSeason().TotalSeconds(), 5 * 86'400);
        // The count starts at one: 8 March is day 1, so 10 March is day 3.
        EXPECT_EQ(Season().GetTodaysCountInBattleSeason(), 3);
    }
}

TEST_F(SeasonTest, BadBoundsLeaveTheClockForTheNextAnswerAndASecondInitIsIgnored) {
    EXPECT_FALSE(Season().Initialize("soon", std::to_string(kMar15)));
    // This text begins with a digit, so a parser that accepts a leading number would read 1; the
    // whole text has to be an integer.
    EXPECT_FALSE(Season().Initialize(std::to_string(kMar08), "1.5e12"));
    EXPECT_FALSE(Season().Initialized());
    EXPECT_FALSE(Season().NeedToShowSeasonResultPopup());
    ASSERT_TRUE(Init(kMar08, kMar15));
    // The result is not checked here, just that the bounds of the first call survive.
    Init(kMar15, kMar15 + 7 * kDay);
    EXPECT_EQ(Season().CurrentSeasonEndTimeString(), "2021/03/15 12:00:00");
}

// Stored points survive Initialize when two things agree: the season is flagged as played and the
// stored week equals its end key. In every case the week is rewritten to the current key.
TEST_F(SeasonTest, PointsStayOnlyForAPlayedSeasonUnderItsOwnKey) {
    struct Case {
        const char* name;
        bool played;
        const char* week;
        int points;
    };
    const Case cases[] = {
        {"played, same key", true, "2021/03/15 12:00:00", 120},
        {"played, older key", true, "2021/03/08 12:00:00", 0},
        {"not played", false, "2021/03/15 12:00:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        // Preferences outlive the engine. Without this, the flag set by the first two cases would
        // make the last one count as played.
        platform::Preferences::DeleteAll();
        engine = std::make_unique<platform::Engine>();
        if (c.played) platform::Preferences::SetInt("BATTLE_PLAY_2021/03/15 12:00:00", 1);
        Mgr().Data_User.BattlePoint.SetNumber(120);
        Mgr().Data_User.BattlePointWeek = c.week;
        ASSERT_TRUE(Init(kMar08, kMar15));
        EXPECT_EQ(Mgr().Data_User.BattlePoint.Number(), c.points);
        EXPECT_EQ(Mgr().Data_User.BattlePointWeek, "2021/03/15 12:00:00");
        EXPECT_EQ(Season().IsPlayCurrentSeason(), c.played);
    }
}

TEST_F(SeasonTest, SeasonEndingWhileRunningMovesOnAndMakesThePopupDue) {
    ASSERT_TRUE(Init(kMar08, kMar15));
    Season().SavePlayBattleSeason();
    // Set after Init, which would have cleared the points because the season was not yet flagged
    // as played.
    Mgr().Data_User.BattlePoint.SetNumber(200);
    EXPECT_FALSE(Season().NeedToShowSeasonResultPopup());

    // Stops one second before the end, at 431,999 of 432,000 seconds, to show that nothing is
    // reset early.
    Pass(5 * 86'400 - 1);
    EXPECT_EQ(Mgr().Data_User.BattlePoint.Number(), 200);
    Pass(1);
    EXPECT_EQ(Season().dtCurrentSeasonStartTime(), platform::DateTime::FromUnixMillis(kMar15));
    EXPECT_EQ(Season().CurrentSeasonEndTimeString(), "2021/03/22 12:00:00");
    EXPECT_EQ(Season().PrevSeasonEndTimeString(), "2021/03/15 12:00:00");
    EXPECT_EQ(Mgr().Data_User.BattlePoint.Number(), 0);
    EXPECT_EQ(Mgr().Data_User.BattlePointWeek, "2021/03/22 12:00:00");
    EXPECT_TRUE(log.HasError("[배틀시즌] 실행중에 시즌 종료"));
    EXPECT_EQ(Season().RemainSecondCurrentSeason().TotalSeconds(), 7 * 86'400);
    EXPECT_EQ(Season().GetTodaysCountInBattleSeason(), 1);
    // The season flagged as played above has now become the previous one, which makes its result
    // due until it is marked as rewarded.
    EXPECT_TRUE(Season().NeedToShowSeasonResultPopup());

    Season().SavePrevSeasonRewarded();
    EXPECT_FALSE(Season().NeedToShowSeasonResultPopup());
    Pass(86'400 + 1);
    EXPECT_EQ(Season().GetTodaysCountInBattleSeason(), 2);
}

TEST_F(SeasonTest, LongAbsenceCatchesUpAtOnceWithOneReset) {
    // The board still carries a season that ended 30 days ago. The countdown
    // starts inside Initialize, so the catching up happens there.
    const int64_t oldStart = kMar08 + 2 * kDay - 37 * kDay;
    Mgr().Data_User.BattlePoint.SetNumber(80);
    ASSERT_TRUE(Init(oldStart, oldStart + 7 * kDay));
    engine->RunFrames(5);
    // Five seasons ended; the current one holds now.
    const auto now = platform::Clock::UtcNow();
    EXPECT_LE(Season().dtCurrentSeasonStartTime(), now);
    EXPECT_GT(Season().dtCurrentSeasonEndTime(), now);
    EXPECT_EQ(Season().dtCurrentSeasonStartTime(), platform::DateTime::FromUnixMillis(oldStart + 35 * kDay));
    EXPECT_EQ(Season().dtPrevSeasonEndLocalTime(), Season().dtCurrentSeasonStartLocalTime());
    EXPECT_GT(Season().RemainSecondCurrentSeason().TotalSeconds(), 0);
    EXPECT_EQ(Mgr().Data_User.BattlePoint.Number(), 0);
    EXPECT_EQ(Mgr().Data_User.BattlePointWeek, Season().CurrentSeasonEndTimeString());
    // One season end handled, one reset for it (beside the unplayed season's at start).
    int ends = 0;
    for (const auto& line : log.errors) ends += line == "[배틀시즌] 실행중에 시즌 종료" ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Resets(), 2);
}

TEST_F(SeasonTest, PopupNeverDueWhenBattlesAreOff) {
    ASSERT_TRUE(Init(kMar08, kMar15));
    Season().SavePlayBattleSeasonByLoad(Season().PrevSeasonEndTimeString());
    EXPECT_TRUE(Season().IsPlayPrevSeason());
    EXPECT_TRUE(Season().NeedToShowSeasonResultPopup());
    // The switch is read when the question is asked, so turning it off takes effect without
    // another Initialize.
    Mgr().battleConfig.Common.activate = false;
    EXPECT_FALSE(Season().NeedToShowSeasonResultPopup());
}

TEST_F(SeasonTest, BattlePointsTakeTheSeasonKeyOnceTheClockRuns) {
    Mgr().AddBattlePoint(10);
    EXPECT_EQ(Mgr().Data_User.BattlePointWeek, "");
    platform::Preferences::SetInt("BATTLE_PLAY_2021/03/15 12:00:00", 1);
    ASSERT_TRUE(Init(kMar08, kMar15));
    Mgr().AddBattlePoint(10);
    EXPECT_EQ(Mgr().Data_User.BattlePointWeek, "2021/03/15 12:00:00");
    // The first 10 points were added before a season key existed, so Initialize drops them
    // although the season is flagged as played. The total is therefore 10 and not 20.
    EXPECT_EQ(Mgr().Data_User.BattlePoint.Number(), 10);
}
