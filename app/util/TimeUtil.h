#pragma once
// Unix-time readings of the device's clock (through platform::Clock, so tests
// can set the time) and the date comparison the daily challenge uses.

#include <cstdint>
#include <string>

#include "platform/core/DateTime.h"

class TimeUtil {
public:
    // 1970-01-01 00:00:00 UTC.
    static const platform::DateTime& ZERO();

    // Whole milliseconds from ZERO to the UTC now (the deal random source's seed).
    static int64_t CurrentMilliSecond();
    // Whole seconds from ZERO to the UTC now, and that number as decimal text.
    static int64_t UnixTimeStamp();
    static std::string UnixTimeStampString();
    // The local time as the number yyyyMMddHHmmss, and as "yyyy년MM월dd일HH시mm분ss초".
    static int64_t LoginTimeStamp();
    static std::string LoginTimeStampString();
};

class DateTimeExtension {
public:
    // Same year, month and day; time of day and kind are ignored.
    static bool IsSameYMD(const platform::DateTime& dt, const platform::DateTime& dtTarge);
};
