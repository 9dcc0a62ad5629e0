#include "backend/leaderboard/BattleBound.h"

#include <algorithm>
#include <set>

#include "backend/leaderboard/Season.h"

namespace backend::leaderboard {

namespace {

using nlohmann::json;

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kVideoBonus = 5;  // the result screen's video adds 5, or cancels a loss

const json& Field(const json& node, const char* key) {
    static const json kNone;
    if (!node.is_object()) return kNone;
    auto it = node.find(key);
    return it == node.end() ? kNone : *it;
}

}  // namespace

BattleEarnings EarningsOf(const json& battleConfig) {
    int64_t most = 0, worst = 0;
    auto take = [&](const json& value) {
        if (!value.is_number_integer()) return;
        most = std::max<int64_t>(most, value.get<int64_t>());
        worst = std::min<int64_t>(worst, value.get<int64_t>());
    };
    const json& pvp = Field(Field(battleConfig, "pvp"), "rewardBP");
    if (pvp.is_array())
        for (const json& row : pvp)
            for (const char* key : {"win", "lose", "draw", "flee"}) take(Field(row, key));
    const json& survival = Field(Field(battleConfig, "survival"), "rewardBP");
    if (survival.is_array())
        for (const json& row : survival) take(Field(row, "point"));
    BattleEarnings earnings;
    // Points never go below 0: a loss taken at 0 costs nothing, and its video then adds what it cost.
    earnings.perBattle = std::max(most + kVideoBonus, -worst);
    const json& honour = Field(Field(battleConfig, "Common"), "rewardHonorPoints");
    if (honour.is_array())
        for (const json& row : honour)
            if (const json& point = Field(row, "point"); point.is_number_integer())
                earnings.perSeason = std::max<int64_t>(earnings.perSeason, point.get<int64_t>());
    return earnings;
}

BattleEarnings Larger(const BattleEarnings& a, const BattleEarnings& b) {
    return {std::max(a.perBattle, b.perBattle), std::max(a.perSeason, b.perSeason)};
}

int64_t BattleBound(int group, const std::map<int64_t, int64_t>& days, const BattleEarnings& earnings, int64_t nowMs,
                    int rankResetDayOfWeek) {
    const Season season = SeasonAt(nowMs, rankResetDayOfWeek);
    if (group == 17) {
        int64_t battles = 0;
        for (const auto& [day, count] : days)
            if (day * kDayMs >= season.startMs && day * kDayMs < season.endMs) battles += std::max<int64_t>(0, count);
        return battles * earnings.perBattle;
    }
    // A season's reward is granted in the next one, by the device's own clock, which may run
    // ahead of the server's: the current season counts as well.
    std::set<int64_t> played;
    for (const auto& [day, count] : days)
        if (count > 0 && day * kDayMs < season.endMs) played.insert(SeasonAt(day * kDayMs, rankResetDayOfWeek).startMs);
    return static_cast<int64_t>(played.size()) * earnings.perSeason;
}

}  // namespace backend::leaderboard
