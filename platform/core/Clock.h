#pragma once
// Wall-clock time. Every reading of "now" in the game goes through here so
// tests can set and advance a test clock.

#include <cstdint>
#include <optional>

namespace platform {

class Clock {
public:
    // Milliseconds since 1970-01-01 00:00 UTC (the test clock when one is set).
    static int64_t UtcNowUnixMillis();

    // Test clock: set a fixed "now", advance it, or clear it.
    static void SetTestNow(std::optional<int64_t> unixMillis);
    static void AdvanceTestNow(int64_t millis);
};

}  // namespace platform
