/*
 * Reads the platform clock as Unix counts from UTC, or as login stamps from local time, so the two
 * kinds can't be compared directly.
 */
#include "app/util/TimeUtil.h"

#include "platform/core/Clock.h"
#include "platform/core/Format.h"

const platform::DateTime& TimeUtil::ZERO() {
    static const platform::DateTime zero(1970, 1, 1, 0, 0, 0, platform::DateTimeKind::Utc);
    return zero;
}

int64_t TimeUtil::CurrentMilliSecond() {
    // Both sides are in ticks, and the integer division drops any part of a millisecond.
    return (platform::Clock::UtcNowTicks() - ZERO().Ticks()) / platform::DateTime::TicksPerMillisecond;
}

int64_t TimeUtil::UnixTimeStamp() {
    return (platform::Clock::UtcNowTicks() - ZERO().Ticks()) / platform::DateTime::TicksPerSecond;
}

std::string TimeUtil::UnixTimeStampString() { return std::to_string(UnixTimeStamp()); }

int64_t TimeUtil::LoginTimeStamp() {
    const auto now = platform::Clock::Now();
    // Each field gets its own decimal places: 5 March 2024, 07:08:09 becomes 20240305070809. The
    // year is widened to 64 bits because the product is far beyond an int.
    return static_cast<int64_t>(now.Year()) * 10'000'000'000LL + now.Month() * 100'000'000LL +
           now.Day() * 1'000'000LL + now.Hour() * 10'000LL + now.Minute() * 100LL + now.Second();
}

std::string TimeUtil::LoginTimeStampString() {
    const auto now = platform::Clock::Now();
    return platform::Format("{0:0000}년{1:00}월{2:00}일{3:00}시{4:00}분{5:00}초", now.Year(), now.Month(), now.Day(),
                            now.Hour(), now.Minute(), now.Second());
}

bool DateTimeExtension::IsSameYMD(const platform::DateTime& dt, const platform::DateTime& dtTarge) {
    return dt.Year() == dtTarge.Year() && dt.Month() == dtTarge.Month() && dt.Day() == dtTarge.Day();
}
