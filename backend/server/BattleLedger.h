#pragma once
// The battles this server started for each player, counted per UTC day in
// its own state ("_battle/played/{uid}/{day}", day = Unix days): a PvP queue
// entry (paired, or ending in the game against AI the device falls back to),
// a rematch room, a Survival seat. The battle boards bound the points an
// upload may hold by them. Loop thread only, like the database.

#include <cstdint>
#include <map>
#include <string>

#include "platform/cloud/Database.h"

namespace backend {

// One more battle of `uid` on the day of `nowMs` (Unix milliseconds).
void RecordBattle(platform::cloud::Database& database, const std::string& uid, int64_t nowMs);
// Day (Unix days) -> battles of `uid`; empty for an id that is not a key.
std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid);
std::string BattleDaysPath(const std::string& uid);

}  // namespace backend
