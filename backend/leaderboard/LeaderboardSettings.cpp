/*
 * Builds the leaderboard's settings in two layers: a constant table supplies each board group's
 * id, ordering and default value range, and the settings file then replaces what it names. Read
 * starts from Defaults, so an absent limit key leaves the table's number in place. FindGroup later
 * searches the resulting list by id.
 */
#include "backend/leaderboard/LeaderboardSettings.h"

#include <algorithm>

#include "platform/core/Settings.h"

namespace backend::leaderboard {

namespace {

struct GroupRow {
    int id;
    const char* name;
    bool seasonal;
    Order order;
    int64_t min;
    int64_t max;
};

// Row order matters: Read pairs row i here with groups[i] to form the key names, so Defaults must
// copy the rows one for one.
constexpr GroupRow kGroups[] = {
    {8, "score", false, Order::DESC, 0, 10'000'000},
    {9, "time", false, Order::ASC, 1, 86'400},
    {10, "streak", false, Order::DESC, 1, 1'000'000},
    {17, "battle_weekly", true, Order::DESC, 0, 10'000'000},
    {18, "battle_honor", true, Order::DESC, 0, 10'000'000},
};

std::string Text(const platform::Settings& settings, const char* key) {
    std::string value = settings.GetString(key);
    // The size test comes first because front() and back() are undefined on an empty string.
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>') value.clear();
    return value;
}

}  // namespace

// Null for an id not in the list; otherwise the pointer refers into groups and lasts only while
// that vector is unchanged.
const Group* LeaderboardSettings::FindGroup(int id) const {
    for (const Group& g : groups)
        if (g.id == id) return &g;
    return nullptr;
}

LeaderboardSettings LeaderboardSettings::Defaults() {
    LeaderboardSettings s;
    for (const GroupRow& row : kGroups) s.groups.push_back({row.id, row.seasonal, row.order, row.min, row.max});
    return s;
}

LeaderboardSettings LeaderboardSettings::Read(const platform::Settings& settings) {
    LeaderboardSettings s = Defaults();
    s.clientKey = Text(settings, "vexa.SRV_ClientKey");
    s.clientSecret = Text(settings, "vexa.SRV_ClientSecret");
    for (size_t i = 0; i < s.groups.size(); ++i) {
        const std::string base = std::string("leaderboard.limits.") + kGroups[i].name;
        s.groups[i].minValue = settings.GetLong(base + ".min", s.groups[i].minValue);
        s.groups[i].maxValue = settings.GetLong(base + ".max", s.groups[i].maxValue);
    }
    // The floor applies in seconds, before scaling: 0 or -5 gives 1000 ms, and 300 gives 300000.
    s.timestampWindowMs = 1000 * std::max<int64_t>(1, settings.GetLong("leaderboard.timestamp_window_seconds", 300));
    s.writesPerMinute = std::max<int64_t>(1, settings.GetLong("leaderboard.writes_per_minute", 30));
    s.maxBodyBytes = static_cast<size_t>(std::max<int64_t>(256, settings.GetLong("leaderboard.max_body_bytes", 4096)));
    s.rankResetDayOfWeek = settings.GetInt("leaderboard.rank_reset_day_of_week", 1);
    s.pointsPerBattle = settings.GetLong("leaderboard.battle_points_per_battle", -1);
    s.honorPointsPerSeason = settings.GetLong("leaderboard.honor_points_per_season", -1);
    return s;
}

}  // namespace backend::leaderboard
