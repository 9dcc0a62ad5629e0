#pragma once
// The battle boards' seasons: 7 days from 00:00 UTC of the reset weekday
// (0 Sunday .. 6 Saturday; any other value but -1 counts as Monday), or one
// day from 00:00 UTC when the reset day is -1.

#include <cstdint>

namespace backend::leaderboard {

struct Season {
    int64_t startMs = 0;  // Unix milliseconds, inclusive
    int64_t endMs = 0;  // exclusive; the next season's start
};

Season SeasonAt(int64_t nowMs, int rankResetDayOfWeek);
Season PreviousSeason(const Season& season);

}  // namespace backend::leaderboard
