#pragma once
// What the leaderboard module reads from the settings file it shares with
// the game (settings.json keys; LUMO_SETTING_<KEY> overrides each):
//   "vexa.SRV_ClientKey", "vexa.SRV_ClientSecret"  the client key and secret
//       (the same keys the game's settings asset reads; never logged)
//   "leaderboard.limits.<score|time|streak|battle_weekly|battle_honor>.<min|max>"
//   "leaderboard.timestamp_window_seconds"  (300), "leaderboard.writes_per_minute"
//       (30: uploads and deletes taken from one player, and from one install)
//   "leaderboard.max_body_bytes" (4096), "leaderboard.rank_reset_day_of_week"
//       (1: seasons start on Monday 00:00 UTC; 0..6 from Sunday; -1: every day)
// The game alone reads "leaderboard.url" and "leaderboard.webhook_url".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/leaderboard/Boards.h"

namespace platform {
class Settings;
}

namespace backend::leaderboard {

struct LeaderboardSettings {
    std::string clientKey;
    std::string clientSecret;
    std::vector<Group> groups;  // 8, 9, 10, 17, 18 with their value ranges
    int64_t timestampWindowMs = 300'000;
    int64_t writesPerMinute = 30;
    size_t maxBodyBytes = 4096;
    int rankResetDayOfWeek = 1;
    // What one battle / one season can earn on the battle boards; below 0: from the battle
    // configuration ("config/Battle" in the database, else the game's built-in one).
    int64_t pointsPerBattle = -1;
    int64_t honorPointsPerSeason = -1;

    // Key and secret set (a "<...>" placeholder counts as unset).
    bool Usable() const { return !clientKey.empty() && !clientSecret.empty(); }
    const Group* FindGroup(int id) const;

    static LeaderboardSettings Defaults();
    static LeaderboardSettings Read(const platform::Settings& settings);
};

}  // namespace backend::leaderboard
