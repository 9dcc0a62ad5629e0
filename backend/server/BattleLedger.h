#pragma once
// The battles this server started for each player, kept per UTC day in its
// own state ("_battle/played/{uid}/{day}", day = Unix days): one member per
// battle, named by its room ("pvp-{muid}" for a PvP room that started play,
// "survival-{muid}" for a seat in a Survival room that started), so that a
// battle counts once however often its start is repeated, and two servers
// writing one player's day at once both count. A day kept as a bare count
// (as an older server wrote it) counts that many. The battle boards bound the
// points an upload may hold by them. Loop thread only, like the database.

#include <cstdint>
#include <map>
#include <string>

#include "platform/cloud/Database.h"

namespace backend {

// The battle of room `battle` played by `uid` on the day of `nowMs` (Unix milliseconds).
platform::cloud::Error RecordBattle(platform::cloud::Database& database, const std::string& uid,
                                    const std::string& battle, int64_t nowMs);
// Day (Unix days) -> battles of `uid`; empty for an id that is not a key.
std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid);
std::string BattleDaysPath(const std::string& uid);

}  // namespace backend
