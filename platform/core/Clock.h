#pragma once
// Wall-clock time. Every reading of "now" in the game goes through here so
// tests can set and advance a test clock.

#include <cstdint>
#include <optional>

#include "platform/core/DateTime.h"

namespace platform {

class Clock {
public:
    // Milliseconds since 1970-01-01 00:00 UTC (the test clock when one is set).
    static int64_t UtcNowUnixMillis();
    // The same instant as a date: UTC, local wall-clock time, and local midnight.
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime LocalMidnight();
    // UTC now in ticks of 100 ns since 0001-01-01 (the unit of saved ticks).
    static int64_t UtcNowTicks();

    static int64_t TicksFromUnixMillis(int64_t unixMillis);
    // Rounds toward negative infinity to whole milliseconds.
    static int64_t UnixMillisFromTicks(int64_t ticks);

    // Milliseconds on a clock that only runs forward, whatever the wall
    // clock is set to: for lengths of time (a pause). With the test clock
    // set, it moves only as AdvanceTestNow moves it (SetTestNow is a change
    // of the wall clock, not time passing).
    static int64_t MonotonicMillis();

    // Test clock: set a fixed "now", advance it, or clear it.
    static void SetTestNow(std::optional<int64_t> unixMillis);
    static void AdvanceTestNow(int64_t millis);
};

}  // namespace platform
