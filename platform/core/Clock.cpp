#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<bool> g_hasTestNow{false};
std::atomic<int64_t> g_testNow{0};
}  // namespace

int64_t Clock::UtcNowUnixMillis() {
    if (g_hasTestNow) return g_testNow;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::SetTestNow(std::optional<int64_t> unixMillis) {
    g_testNow = unixMillis.value_or(0);
    g_hasTestNow = unixMillis.has_value();
}

void Clock::AdvanceTestNow(int64_t millis) { g_testNow += millis; }

}  // namespace platform
