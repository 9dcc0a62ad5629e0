/*
 * Turns fractional units into milliseconds first, so a single helper does the rounding and range
 * check for all of them.
 */
#include "platform/core/TimeSpan.h"

#include <cmath>
#include <stdexcept>

namespace platform {
namespace {
TimeSpan FromMillisRounded(double value, double millisPerUnit) {
    const double millis = value * millisPerUnit;
    // Beyond about 29,000 years the ticks would overflow 64 bits.
    if (!std::isfinite(millis) || std::fabs(millis) > 9.2e14) throw std::out_of_range("TimeSpan: value out of range");
    // Adding a signed half before the cast truncates rounds ties away from zero: 1.5 ms becomes
    // 20,000 ticks and -1.5 ms becomes -20,000.
    return TimeSpan(static_cast<int64_t>(millis + (millis >= 0 ? 0.5 : -0.5)) * TimeSpan::TicksPerMillisecond);
}
}  // namespace

TimeSpan TimeSpan::FromDays(double days) { return FromMillisRounded(days, 86'400'000.0); }
TimeSpan TimeSpan::FromHours(double hours) { return FromMillisRounded(hours, 3'600'000.0); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return FromMillisRounded(minutes, 60'000.0); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return FromMillisRounded(seconds, 1000.0); }
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) { return FromMillisRounded(milliseconds, 1.0); }

}  // namespace platform
