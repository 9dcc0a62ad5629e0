/*
 * Gives wall-clock and forward-only time, from the system or from stored test values once a test
 * clock is set. The date and tick readings derive from UtcNowUnixMillis, so that one switch covers
 * them too.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<bool> g_hasTestNow{false};
std::atomic<int64_t> g_testNow{0};
std::atomic<int64_t> g_testMonotonic{0};
}  // namespace

int64_t Clock::UtcNowUnixMillis() {
    if (g_hasTestNow) return g_testNow;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::MonotonicMillis() {
    if (g_hasTestNow) return g_testMonotonic;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DateTime Clock::UtcNow() { return DateTime::FromUnixMillis(UtcNowUnixMillis()); }
DateTime Clock::Now() { return UtcNow().ToLocalTime(); }
DateTime Clock::LocalMidnight() { return Now().Date(); }
int64_t Clock::UtcNowTicks() { return TicksFromUnixMillis(UtcNowUnixMillis()); }

int64_t Clock::TicksFromUnixMillis(int64_t unixMillis) {
    return DateTime::UnixEpochTicks + unixMillis * DateTime::TicksPerMillisecond;
}

int64_t Clock::UnixMillisFromTicks(int64_t ticks) {
    const int64_t offset = ticks - DateTime::UnixEpochTicks;
    const int64_t millis = offset / DateTime::TicksPerMillisecond;
    // Division truncates toward zero, so a negative remainder needs one more step down: an offset
    // of -1 tick is -1 ms, not 0.
    return offset % DateTime::TicksPerMillisecond < 0 ? millis - 1 : millis;
}

void Clock::SetTestNow(std::optional<int64_t> unixMillis) {
    // The time is stored before the flag, so a reader that sees the flag turn on also finds the
    // time set with it.
    g_testNow = unixMillis.value_or(0);
    g_hasTestNow = unixMillis.has_value();
}

void Clock::AdvanceTestNow(int64_t millis) {
    g_testNow += millis;
    g_testMonotonic += millis;
}

}  // namespace platform
