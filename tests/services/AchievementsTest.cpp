// The game's own achievements through the facade and the local games service:
// what a clear and a rewarded ad report, only on a signed-in phone, each once
// per device, and the current chapter they are measured by.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/data/AppDataMgr.h"
#include "app/tables/TableRows.h"
#include "platform/core/Settings.h"
#include "services/Achievements.h"
#include "services/CloudVariables.h"
#include "tests/services/StartedFacade.h"

using platform::gamesvc::GamesService;
using ZAV::Achievements;
using Names = std::set<std::string>;

namespace {

// Fills in just the level range, which is what these tests vary; the row's other fields keep their
// defaults.
AppDefine::Table_LevelData Chapter(int beginLevel, int endLevel) {
    AppDefine::Table_LevelData row;
    row.begin_level = beginLevel;
    row.end_level = endLevel;
    return row;
}

// Fixture for tests that need a running facade. A test moves AppDataMgr's counters, runs a check,
// lets two frames pass, then compares two separate memories: what the games service holds as
// unlocked and which flags the device keeps.
class AchievementReports : public services_test::StartedFacade {
protected:
    // Signing in is optional so that a test can run its checks signed out first. The returned
    // helper is what SignInNow and ForgetServiceRecords need later.
    Vexa_AppHelper& StartOn(const char* runPlatform, bool signIn) {
        auto& helper = Start(Configured(runPlatform));
        if (signIn) SignInNow(helper);
        return helper;
    }

    void SignInNow(Vexa_AppHelper& helper) {
        // Empty means no answer yet, which differs from an answer of false. The wait ends at the
        // first answer or at its limit of 30, and the assertion then fails for both a refusal and
        // a timeout.
        std::optional<bool> answer;
        helper.Init_GPGS_AGC([&](bool ok) { answer = ok; });
        engine->RunUntil([&] { return answer.has_value(); }, 30);
        ASSERT_EQ(answer, std::optional<bool>(true));
    }

    // The achievements the games service holds as unlocked for the player.
    static Names Unlocked() {
        // Returned as a set, so tests compare which ids are unlocked and not the order in which
        // they were reported.
        Names names;
        for (const auto& a : GamesService::Instance().Achievements())
            if (a.unlocked) names.insert(a.id);
        return names;
    }

    // The preference flags set among every achievement the game knows.
    static Names Flagged() {
        // A flag counts as set as soon as its key exists, whatever value it holds; the test of the
        // first check also compares the value with 1. Achievements outside these two goal lists
        // are not seen here.
        Names names;
        for (auto goals : {Achievements::GameClearGoals(), Achievements::AdGoals()})
            for (const auto& goal : goals)
                if (platform::Preferences::HasKey(goal.name)) names.insert(goal.name);
        return names;
    }

    // The games service as if its records were gone (another player, a new
    // account): only the device's flags remember what was reported.
    void ForgetServiceRecords(Vexa_AppHelper& helper) {
        // Both copies have to go before the new sign-in, the instance in memory and its file.
        // Preferences are left alone on purpose, because the tests then check that the flags alone
        // hold back a second report.
        GamesService::Reset();
        std::filesystem::remove(dir.path() / GamesService::kFileName);
        SignInNow(helper);
        ASSERT_TRUE(Unlocked().empty());
    }

    // WatchADCount as kept in the games service's file.
    int64_t SavedAdCount() const {
        std::ifstream in(dir.path() / GamesService::kFileName);
        // With exceptions off, a missing or broken file parses to a discarded value, which is no
        // object. That case, a player count other than one and an absent variable all give -1,
        // which no real count equals.
        const auto document = nlohmann::json::parse(in, nullptr, false);
        if (!document.is_object() || !document.contains("players") || document["players"].size() != 1) return -1;
        const auto& player = document["players"].begin().value();
        return player["variables"].value(CloudVariables::kWatchADCount, int64_t{-1});
    }

    // Looked up again on each call, so a test that restarts the facade holds no reference from
    // before the restart.
    AppDefine::StatisticsData& Stats() { return AppDataMgr::Instance().Data_User.Cloud_Statistics; }
};

}  // namespace

TEST_F(AchievementReports, NothingIsReportedOrFlaggedOffASignedInPhone) {
    struct Case {
        const char* name;
        const char* platform;
        bool signIn;
    };
    // Each case takes away one of the two conditions, the sign-in or the phone, and keeps the
    // other, so either one missing must be enough to stop the reports.
    const Case cases[] = {
        {"signed-out phone", "Android", false},
        {"signed-in desktop", "Desktop", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        auto& helper = StartOn(c.platform, c.signIn);
        // Values well past several goals: 50 wins and 20000 seconds, where 10800 seconds already
        // earns both play-time goals. An empty result therefore cannot come from goals not
        // reached.
        Stats().Cnt_TotalWon.SetNumber(50);
        Stats().Sec_AccPlayTime.SetNumber(20000);
        Achievements::CheckGameClear();
        Achievements::CheckAD();
        engine->RunFrames(2);
        EXPECT_EQ(Flagged(), Names{});
        // The signed-out case signs in only now, after the checks, so the service can be asked
        // what it holds. A report that had been kept back for the sign-in would show up here.
        if (!c.signIn) SignInNow(helper);
        EXPECT_EQ(Unlocked(), Names{});
        EXPECT_EQ(CloudVariables::WatchADCount(), 0);  // the ad was not counted either
    }
}

TEST_F(AchievementReports, FirstCheckReportsEveryGoalReached) {
    // The numbers are the player's state before one single check, and `reported` is the full set
    // expected from it, so a missing goal and an extra one both fail.
    struct Case {
        const char* name;
        int won, playSeconds, winningDeals, lastClearLevel, tierExp;
        Names reported;
    };
    // ChapterClear1 is in every row because a fresh player's current chapter is already 1. Chapter
    // goals go by the next level to play: after level 189 that is 190, still in chapter 19 (181 to
    // 190), while after 190 it is 191, in chapter 20, and ChapterClear20 is reported. With 300
    // cleared there is no next level and the last chapter, 30, counts.
    const Case cases[] = {
        {"fresh player", 0, 0, 0, 0, 0, {"ChapterClear1"}},
        {"nine wins", 9, 0, 0, 0, 0, {"FirstWin", "ChapterClear1"}},
        {"25 wins at first sign-in", 25, 0, 0, 0, 0, {"FirstWin", "GamewinsX10", "GamewinsX20", "ChapterClear1"}},
        {"1000 wins", 1000, 0, 0, 0, 0,
         {"FirstWin", "GamewinsX10", "GamewinsX20", "GamewinsX30", "GamewinsX40", "GamewinsX50", "KnightsofKestra",
          "ChapterClear1"}},
        {"three hours played", 0, 10800, 0, 0, 0, {"PlayTime1Hour", "PlayTime3Hour", "ChapterClear1"}},
        {"chapter 19 next", 0, 0, 0, 189, 0, {"ChapterClear1", "ChapterClear10"}},
        {"chapter 20 next", 0, 0, 0, 190, 0, {"ChapterClear1", "ChapterClear10", "ChapterClear20"}},
        {"every level cleared", 0, 0, 0, 300, 0,
         {"ChapterClear1", "ChapterClear10", "ChapterClear20", "ChapterClear30"}},
        {"100 winning deals", 0, 0, 100, 0, 0,
         {"WonWinningDeal1", "WonWinningDeal10", "WonWinningDeal100", "ChapterClear1"}},
        {"tier 20", 0, 0, 0, 0, 195, {"Tier10", "Tier20", "ChapterClear1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartOn("Android", true);
        AppDataMgr& data = AppDataMgr::Instance();
        for (int chapter = 0; chapter < 30; ++chapter)  // ten levels each, 1 to 300
            data.TableDataList_Level.push_back(Chapter(10 * chapter + 1, 10 * chapter + 10));
        // With 195 stars, tier 19 is ruled out because its limit is 190, and tier 20 fits below
        // 200, so Tier10 and Tier20 are due and nothing higher.
        for (int level = 1; level <= 60; ++level) {  // tier n below 10 * n stars
            AppDefine::Table_TierLevelData row;
            row.level = level;
            row.absolute_max_exp = 10 * level;
            data.TableDataList_Tier.push_back(row);
        }
        Stats().Cnt_TotalWon.SetNumber(c.won);
        Stats().Sec_AccPlayTime.SetNumber(c.playSeconds);
        Stats().Cnt_TotalWinningDealClear.SetNumber(c.winningDeals);
        data.Data_User.LastClearLevel.SetNumber(c.lastClearLevel);
        data.Data_User.Tier_Exp.SetNumber(c.tierExp);
        // One call has to catch up on every threshold passed, as with 25 wins, which report the
        // goals for the first, tenth and twentieth win together.
        Achievements::CheckGameClear();
        engine->RunFrames(2);
        EXPECT_EQ(Unlocked(), c.reported);
        EXPECT_EQ(Flagged(), c.reported);
        for (const auto& name : c.reported) EXPECT_EQ(platform::Preferences::GetInt(name), 1) << name;
    }
}

TEST_F(AchievementReports, TenthWinReportsGamewinsX10OnceAndNeverAgainFromThisDevice) {
    auto& helper = StartOn("Android", true);
    // One win short of the goal, so the next step shows that it is the tenth win itself that adds
    // GamewinsX10.
    Stats().Cnt_TotalWon.SetNumber(9);
    Achievements::CheckGameClear();
    engine->RunFrames(2);
    EXPECT_EQ(Unlocked(), (Names{"FirstWin", "ChapterClear1"}));

    Stats().Cnt_TotalWon.SetNumber(10);
    Achievements::CheckGameClear();
    engine->RunFrames(2);
    EXPECT_EQ(Unlocked(), (Names{"FirstWin", "GamewinsX10", "ChapterClear1"}));

    // With the service's records gone, the device's flags keep every one of
    // them from being reported again.
    ForgetServiceRecords(helper);
    // Eleven wins still satisfy FirstWin and GamewinsX10, so the goals are due by their numbers
    // and only the flags can hold them back.
    Stats().Cnt_TotalWon.SetNumber(11);
    Achievements::CheckGameClear();
    engine->RunFrames(2);
    EXPECT_EQ(Unlocked(), Names{});
    EXPECT_EQ(Flagged(), (Names{"FirstWin", "GamewinsX10", "ChapterClear1"}));
}

// No fixture is needed: CurrentChapter gets its rows and the last cleared level as arguments, so
// nothing has to be started.
TEST(AchievementChapter, ChapterOfTheNextLevelToPlay) {
    using Rows = std::vector<AppDefine::Table_LevelData>;
    const Rows three = {Chapter(1, 10), Chapter(11, 20), Chapter(21, 30)};
    struct Case {
        const char* name;
        Rows rows;
        int lastClearLevel;
        int chapter;
    };
    // The level looked up is the last cleared one plus one. Clearing 10 gives 11, in the second
    // row. Clearing 30 gives 31, which no row holds, yet the last row's end level keeps the player
    // in chapter 3. Where no row fits, as with 31 cleared, level 16 in a gap, or an empty table,
    // the answer falls back to 1.
    const Case cases[] = {
        {"nothing cleared", three, 0, 1},
        {"inside the first chapter", three, 9, 1},
        {"first chapter's end: the next is in the second", three, 10, 2},
        {"inside the last chapter", three, 29, 3},
        {"last row's end level", three, 30, 3},
        {"beyond every row", three, 31, 1},
        {"below every row", three, -5, 1},
        {"in a gap between rows", {Chapter(1, 10), Chapter(21, 30)}, 15, 1},
        {"one chapter, all cleared", {Chapter(1, 10)}, 10, 1},
        {"no rows", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Achievements::CurrentChapter(c.rows, c.lastClearLevel), c.chapter);
    }
}

TEST_F(AchievementReports, EachRewardedAdIsCountedSavedAndReportsItsGoalsOnce) {
    auto& helper = StartOn("Android", true);
    // Eleven rounds cross both goals, at 1 and at 10, and go one past the second. Rounds 2 to 9
    // reach no new goal and show that the count is still saved.
    for (int ads = 1; ads <= 11; ++ads) {
        SCOPED_TRACE(ads);
        Achievements::CheckAD();
        engine->RunFrames(2);
        EXPECT_EQ(CloudVariables::WatchADCount(), ads);
        EXPECT_EQ(SavedAdCount(), ads);  // saved even when no goal was reached
        Names expected = {"WatchVideoadsX1"};
        if (ads >= 10) expected.insert("WatchVideoadsX10");
        EXPECT_EQ(Unlocked(), expected);
        EXPECT_EQ(Flagged(), expected);
    }

    // A new count on the service starts again at 1: its goals were reported
    // from this device already.
    ForgetServiceRecords(helper);
    // A count of 1 meets WatchVideoadsX1 again, but its flag is still set, so the ad is counted
    // and nothing is reported.
    Achievements::CheckAD();
    engine->RunFrames(2);
    EXPECT_EQ(CloudVariables::WatchADCount(), 1);
    EXPECT_EQ(Unlocked(), Names{});
}

// Every achievement the game reports has a games-service id: a setting with a
// built-in default, so none is sent (and refused) with an empty id.
TEST_F(AchievementReports, EveryAchievementHasANonEmptyIdSetting) {
    std::ifstream in(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "settings.default.json");
    const auto defaults = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(defaults.is_object());
    const auto& ids = defaults["achievements"];
    // These two belong to neither goal list and are named by hand. An achievement added outside
    // the lists has to be added here too, or this test does not cover it.
    std::vector<std::string> names = {"first_reward_ad", "first_theme_change"};
    for (auto goals : {Achievements::GameClearGoals(), Achievements::AdGoals()})
        for (const auto& goal : goals) names.push_back(goal.name);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Has to come before the lookup: `ids` is const, and indexing a const JSON object with a
        // missing key is undefined behaviour.
        ASSERT_TRUE(ids.contains(name));
        EXPECT_FALSE(ids[name].get<std::string>().empty());
        EXPECT_FALSE(Achievements::PlatformId(name).empty());  // also without any settings loaded
    }
}

// The first-rewarded-ad flag follows the games service's own answer: a report
// the service refuses leaves it clear for the next rewarded ad.
TEST_F(AchievementReports, FirstRewardedAdIsFlaggedOnlyWhenTheServiceTakesTheReport) {
    struct Case {
        const char* name;
        const char* settings;
        bool serviceFails;
        bool flagged;
        Names unlocked;
    };
    // The cases separate the two ways to a refusal, an empty id and a failing service. With a
    // custom id the service must hold exactly that id, which shows that the setting replaces the
    // built-in one.
    const Case cases[] = {
        {"built-in id", "{}", false, true, {"FirstRewardAd"}},
        {"id from the settings", R"({"achievements": {"first_reward_ad": "ach_rv_1"}})", false, true, {"ach_rv_1"}},
        {"empty id setting: refused", R"({"achievements": {"first_reward_ad": ""}})", false, false, {}},
        {"service refuses", "{}", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load reads it.
        std::ofstream(dir.path() / "settings.json") << c.settings;
        platform::Settings::Instance().Load(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "settings.default.json",
                                            dir.path() / "settings.json");
        StartOn("Android", true);
        // Set after StartOn, whose sign-in has to succeed first. It covers the Achievements
        // operation alone.
        GamesService::Instance().SetFailure(platform::gamesvc::Operation::Achievements, c.serviceFails);
        AppDataMgr::Instance().AddRewardAdsCount(AppDataMgr::RvAdType::AdUndo);
        engine->RunFrames(2);
        // Only the value is compared, so a flag never written and one holding 0 both count as
        // clear.
        EXPECT_EQ(platform::Preferences::GetInt("AC_SHOWREWARDAD"), c.flagged ? 1 : 0);
        GamesService::Instance().SetFailure(platform::gamesvc::Operation::Achievements, false);
        EXPECT_EQ(Unlocked(), c.unlocked);
        // The settings are shared by the whole process; without this the case's id would carry
        // over into whatever runs next.
        platform::Settings::Reset();
    }
}
