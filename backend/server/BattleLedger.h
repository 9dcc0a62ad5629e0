#pragma once
// The battles this server started for each player, kept per UTC day in its
// own state ("_battle/played/{uid}/{day}", day = Unix days): one member per
// battle, named by its room ("pvp-{muid}" for a PvP room that started play,
// "survival-{muid}" for a seat in a Survival room that started), so that a
// battle counts once however often its start is repeated, and two servers
// writing one player's day at once both count. A day kept as a bare count
// (as an older server wrote it) counts that many. A game against AI the
// device fell back to after waiting out the queue alone is "pvpai-{ms}", ms
// the Unix milliseconds its queue entry was made. The battle boards bound the
// points an upload may hold by them. Loop thread only, like the database.

#include <cstdint>
#include <map>
#include <string>

#include "platform/cloud/Database.h"

namespace backend {

// The battle of room `battle` played by `uid` on the day of `nowMs` (Unix milliseconds).
platform::cloud::Error RecordBattle(platform::cloud::Database& database, const std::string& uid,
                                    const std::string& battle, int64_t nowMs);
// The game against AI of `uid` whose queue entry was made at `enteredMs`, counted on the day of
// `nowMs` unless another was counted for an entry made less than `spacingMs` from it: no more
// of them than could be played one after another. `counted` says whether it was.
platform::cloud::Error RecordAiBattle(platform::cloud::Database& database, const std::string& uid, int64_t enteredMs,
                                      int64_t nowMs, int64_t spacingMs, bool& counted);
// Day (Unix days) -> battles of `uid`; empty for an id that is not a key.
std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid);
std::string BattleDaysPath(const std::string& uid);

}  // namespace backend
