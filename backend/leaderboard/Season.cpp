/*
 * Turns a time into the season holding it, by flooring to whole UTC days and stepping back to the
 * latest reset weekday; the season before is worked out from the given one's length.
 */
#include "backend/leaderboard/Season.h"

namespace backend::leaderboard {

namespace {

constexpr int64_t kDayMs = 86'400'000;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

Season SeasonAt(int64_t nowMs, int rankResetDayOfWeek) {
    const int64_t day = FloorDiv(nowMs, kDayMs);
    if (rankResetDayOfWeek == -1) return {day * kDayMs, (day + 1) * kDayMs};
    const int reset = rankResetDayOfWeek >= 0 && rankResetDayOfWeek <= 6 ? rankResetDayOfWeek : 1;
    const int64_t weekday = ((day + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    // With reset 1, a Wednesday (3) steps back 2 days and a Sunday (0) steps back (0 - 1 + 7) % 7
    // = 6.
    const int64_t start = day - (weekday - reset + 7) % 7;
    return {start * kDayMs, (start + 7) * kDayMs};
}

Season PreviousSeason(const Season& season) {
    return {season.startMs - (season.endMs - season.startMs), season.startMs};
}

}  // namespace backend::leaderboard
