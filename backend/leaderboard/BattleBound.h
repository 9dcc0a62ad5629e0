#pragma once
// The most a battle board upload may hold: the weekly board (17) at most what
// the battles this server started for the player in the current season can
// earn, the honour board (18) at most one season reward for each season in
// which it started a battle for the player (the honour total is the sum of
// the rewards of the seasons played).

#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

namespace backend::leaderboard {

struct BattleEarnings {
    int64_t perBattle = 0;  // battle points one battle can add, its video bonus included
    int64_t perSeason = 0;  // honour points one season's final rank can add
};

// From a battle configuration tree ({"Common","pvp","survival"}): the largest
// result reward plus the video bonus (5, or the loss it cancels), and the
// largest honour reward.
BattleEarnings EarningsOf(const nlohmann::json& battleConfig);
BattleEarnings Larger(const BattleEarnings& a, const BattleEarnings& b);

// `days`: Unix day -> battles started on it.
int64_t BattleBound(int group, const std::map<int64_t, int64_t>& days, const BattleEarnings& earnings, int64_t nowMs,
                    int rankResetDayOfWeek);

}  // namespace backend::leaderboard
