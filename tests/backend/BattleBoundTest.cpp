// The battle boards' bound: what a battle configuration lets one battle and
// one season earn, and the bound a count of battle days gives each board.

#include <gtest/gtest.h>

#include "backend/leaderboard/BattleBound.h"
#include "backend/leaderboard/Season.h"

namespace {

using backend::leaderboard::BattleBound;
using backend::leaderboard::BattleEarnings;
using backend::leaderboard::EarningsOf;
using nlohmann::json;

// Builds small battle configurations and day counts and compares the earnings and board bounds
// computed from them with sums worked out by hand. One test reads rewards out of a configuration;
// the other starts from fixed earnings, so it does not depend on how rewards are read. This helper
// nests three row lists under the keys the reader looks for.
json Config(json pvpRows, json survivalRows, json honourRows) {
    return {{"pvp", {{"rewardBP", pvpRows}}},
            {"survival", {{"rewardBP", survivalRows}}},
            {"Common", {{"rewardHonorPoints", honourRows}}}};
}

TEST(BattleBound, EarningsAreTheBestRewardWithItsVideoOrTheWorstLossItCancels) {
    // The video alone is worth 5, so a win of 30 gives 35 and a rank of 40 gives 45. In the third
    // row the flight of 60 outweighs 3 + 5. For the season the highest honour row counts, not the
    // sum: 100 and 70 give 100.
    struct Case {
        const char* what;
        json config;
        int64_t perBattle, perSeason;
    };
    const Case cases[] = {
        {"a PvP win is the best",
         Config({{{"grade", 1}, {"win", 30}, {"lose", -5}, {"draw", 10}, {"flee", -15}}}, {{{"rank", 1}, {"point", 25}}},
                {{{"rank", 1}, {"point", 100}}, {{"rank", 3}, {"point", 70}}}),
         35, 100},
        {"a Survival rank is the best", Config({{{"win", 15}}}, {{{"rank", 1}, {"point", 40}}}, json::array()), 45, 0},
        {"a loss at 0 points costs nothing and its video gives it back",
         Config({{{"win", 3}, {"flee", -60}}}, json::array(), {{{"point", 20}}}), 60, 20},
        {"no rewards: the video alone", json::object(), 5, 0},
        {"rows of the wrong kind are left out", Config({{{"win", "999"}}, 7}, {{{"point", 1.5e9}}}, {{{"point", "x"}}}),
         5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BattleEarnings earnings = EarningsOf(c.config);
        EXPECT_EQ(earnings.perBattle, c.perBattle);
        EXPECT_EQ(earnings.perSeason, c.perSeason);
    }
}

TEST(BattleBound, TheWeekCountsItsOwnBattlesAndHonourEverySeasonPlayed) {
    constexpr int64_t kDay = 86'400'000;
    const int64_t now = 1'790'172'800'000;  // a Wednesday
    const auto season = backend::leaderboard::SeasonAt(now, 1);
    // Days are whole numbers since the epoch, so first - 1 is the last day of the season before.
    const int64_t today = now / kDay, first = season.startMs / kDay;
    const BattleEarnings earnings{45, 100};
    // This week has 2 + 1 battles, so 3 x 45 = 135, and one season played gives 100. Days first -
    // 1 and first - 8 fall in two earlier seasons: 0 for the week, 2 x 100 for honour.
    struct Case {
        const char* what;
        std::map<int64_t, int64_t> days;
        int64_t weekly, honour;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"this week", {{today, 2}, {first, 1}}, 135, 100},
        {"last week counts for honour only", {{first - 1, 5}, {today, 1}}, 45, 200},
        {"two earlier weeks", {{first - 1, 1}, {first - 8, 3}}, 0, 200},
        {"days after this season are left out", {{season.endMs / kDay, 4}}, 0, 0},
        {"a count below 1 is no battle", {{today, 0}, {first - 1, -3}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BattleBound(17, c.days, earnings, now, 1), c.weekly);
        EXPECT_EQ(BattleBound(18, c.days, earnings, now, 1), c.honour);
    }
    // One-day seasons: yesterday is another season.
    EXPECT_EQ(BattleBound(17, {{today - 1, 1}, {today, 1}}, earnings, now, -1), 45);
    // With -1 the two days are two seasons: 200 for honour, while only today's battle counts on
    // board 17.
    EXPECT_EQ(BattleBound(18, {{today - 1, 1}, {today, 1}}, earnings, now, -1), 200);
}

}  // namespace
