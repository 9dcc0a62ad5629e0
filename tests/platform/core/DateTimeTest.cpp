/*
 * Checks calendar dates, their conversion to ticks, Unix time and local time, and the reading of
 * date texts. Expected values are fixed numbers, so tests that depend on the present time or the
 * zone first pin them with TestClock and ScopedTimeZone, which undo their process-wide change when
 * the scope ends. Equality of two DateTimes ignores Kind: the same plain date equals both a UTC
 * and a local result, which is why Kind is checked separately.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"

using platform::Clock;
using platform::DateTime;
using platform::DateTimeKind;
using platform::DayOfWeek;

namespace {

// Switches the process time zone for one test and puts the old one back.
// Zones are given as POSIX rules so the tests need no time-zone database.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string because the pointer from getenv may not stay valid after setenv.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; setting the variable alone need not change later
        // conversions.
        tzset();
    }
    // Unsets TZ if it was not set before, since an empty TZ does not mean the same as none.
    ~ScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> saved_;
};

// Clears the test clock however the test ends.
struct TestClock {
    explicit TestClock(int64_t unixMillis) { Clock::SetTestNow(unixMillis); }
    ~TestClock() { Clock::SetTestNow(std::nullopt); }
};

TEST(DateTime, TicksOfKnownDates) {
    EXPECT_EQ(DateTime().Ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // 730,119 days since 0001-01-01 at 864,000,000,000 ticks a day.
    EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630'822'816'000'000'000);
    EXPECT_EQ(DateTime(2024, 3, 9, 14, 5, 7, 89).Ticks(), 638'455'899'070'890'000);
    // A millisecond is 10,000 ticks, so 9,999 more after .999 reach the last tick before the year
    // 10000.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9'999).Ticks(), DateTime::MaxTicks);

    const DateTime t(638'455'899'070'890'000);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 3);
    EXPECT_EQ(t.Day(), 9);
    EXPECT_EQ(t.Hour(), 14);
    EXPECT_EQ(t.Minute(), 5);
    EXPECT_EQ(t.Second(), 7);
    EXPECT_EQ(t.Millisecond(), 89);
    // 31 days of January, 29 of February in a leap year, and 9 of March.
    EXPECT_EQ(t.DayOfYear(), 69);
    EXPECT_EQ(t.DayOfWeek(), DayOfWeek::Saturday);
    EXPECT_EQ(DateTime().DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(t.Date(), DateTime(2024, 3, 9));
}

TEST(DateTime, UnixMillisAndTicksConvertBothWays) {
    EXPECT_EQ(DateTime::FromUnixMillis(86'400'000), DateTime(1970, 1, 2));
    EXPECT_EQ(DateTime::FromUnixMillis(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime(2021, 3, 8, 15, 0, 0).ToUnixMillis(), 1'615'215'600'000);
    // Before 1970 the millisecond count rounds down, not toward zero.
    EXPECT_EQ(DateTime(DateTime::UnixEpochTicks - 1).ToUnixMillis(), -1);
    // One tick before the epoch is -0.0001 ms; rounding toward zero would give 0.
    EXPECT_EQ(Clock::UnixMillisFromTicks(DateTime::UnixEpochTicks - 1), -1);
    EXPECT_EQ(Clock::TicksFromUnixMillis(-1), DateTime::UnixEpochTicks - 10'000);
    // The last value is 0001-01-01, the earliest date there is; one millisecond less throws below.
    for (const int64_t ms : {int64_t{0}, int64_t{1'710'043'200'123}, int64_t{-62'135'596'800'000}}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(DateTime::FromUnixMillis(ms).ToUnixMillis(), ms);
        EXPECT_EQ(Clock::UnixMillisFromTicks(Clock::TicksFromUnixMillis(ms)), ms);
    }
    EXPECT_THROW(DateTime::FromUnixMillis(-62'135'596'800'001), std::out_of_range);
}

TEST(DateTime, AddMonthsClampsTheDay) {
    struct Case {
        DateTime from;
        int months;
        DateTime expected;
    };
    // The day becomes the last of the target month if that month is shorter. 2024-05-31 less 13
    // months falls in April 2023, which has 30 days, so the result is the 30th. The time of day
    // stays as it was, as in the 10:30 case.
    const Case cases[] = {
        {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
        {DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
        {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
        {DateTime(2023, 12, 31, 10, 30, 0), 2, DateTime(2024, 2, 29, 10, 30, 0)},
        {DateTime(2024, 5, 31), -13, DateTime(2023, 4, 30)},
        {DateTime(2024, 2, 29), 12, DateTime(2025, 2, 28)},
        {DateTime(2024, 8, 15), 0, DateTime(2024, 8, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.ToString("yyyy-MM-dd") + " + " + std::to_string(c.months));
        EXPECT_EQ(c.from.AddMonths(c.months), c.expected);
    }
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2024, 1, 31, DateTimeKind::Utc).AddMonths(1).Kind(), DateTimeKind::Utc);
    // Results past either end of the range, years 1 to 9999, throw instead of wrapping.
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
    EXPECT_THROW(DateTime(1, 1, 1).AddDays(-1), std::out_of_range);
}

TEST(DateTime, CalendarRules) {
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 12), 31);
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 1, 1, 24, 0, 0), std::out_of_range);
    // Counts date changes, not elapsed time: two minutes across midnight are one day. The next
    // line is negative because the second date is earlier.
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2023, 12, 31, 23, 59, 0), DateTime(2024, 1, 1, 0, 1, 0)), 1);
    EXPECT_EQ(DateTime::DaysBetween(DateTime(2024, 3, 1), DateTime(2024, 2, 1)), -29);
    EXPECT_EQ(DateTime(2024, 1, 1).AddHours(1.5), DateTime(2024, 1, 1, 1, 30, 0));
    EXPECT_EQ((DateTime(2024, 1, 2) - DateTime(2024, 1, 1)).TotalHours(), 24.0);
}

TEST(Clock, NowHonoursTheTestClock) {
    TestClock clock(1'615'215'600'000);  // 2021-03-08 15:00 UTC
    EXPECT_EQ(Clock::UtcNow(), DateTime(2021, 3, 8, 15, 0, 0));
    EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::UtcNow(), Clock::UtcNow());
    EXPECT_EQ(Clock::UtcNowTicks(), 637'508'124'000'000'000);
    Clock::AdvanceTestNow(1'500);
    EXPECT_EQ(Clock::UtcNow(), DateTime(2021, 3, 8, 15, 0, 1, 500));

    // POSIX zone rules count west of UTC as positive, so -9 means nine hours ahead. 15:00:01.5 UTC
    // becomes 00:00:01.5 on the next day, which moves Today as well.
    ScopedTimeZone zone("KST-9");  // UTC+9, no summer time
    EXPECT_EQ(Clock::Now(), DateTime(2021, 3, 9, 0, 0, 1, 500));
    EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::Today(), DateTime(2021, 3, 9));
    EXPECT_EQ(Clock::LocalMidnight(), DateTime(2021, 3, 9));
}

TEST(Clock, TheMonotonicClockRunsWithTimeNotWithTheWallClocksSetting) {
    TestClock clock(1'615'215'600'000);
    const int64_t start = Clock::MonotonicMillis();
    Clock::AdvanceTestNow(1'500);  // time passes
    EXPECT_EQ(Clock::MonotonicMillis() - start, 1'500);
    // Setting the test clock is a correction, not passing time, so the monotonic count stays at
    // 1,500; only AdvanceTestNow moves it.
    Clock::SetTestNow(1'615'215'600'000 - 3'600'000);  // the wall clock set an hour back
    EXPECT_EQ(Clock::MonotonicMillis() - start, 1'500);
    Clock::SetTestNow(std::nullopt);
    // With the test clock gone, the readings come from another source, so they are compared with
    // each other and not with start. They may fall in the same millisecond, hence GE.
    const int64_t real = Clock::MonotonicMillis();
    EXPECT_GE(Clock::MonotonicMillis(), real);
}

TEST(Clock, DayCountsIgnoreDaylightSavingChanges) {
    // Summer time runs from the second Sunday of March to the first Sunday of November, changing
    // at 02:00, the default when the rule gives no time.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");  // New York since 2007
    {
        // 23:00 on the eve of the spring change to 00:30 two days later is
        // only 24.5 hours, but two calendar days.
        TestClock clock(1'710'043'200'000);  // 2024-03-10 04:00 UTC = 03-09 23:00 EST
        const DateTime before = Clock::LocalMidnight();
        EXPECT_EQ(before, DateTime(2024, 3, 9));
        // 04:00 UTC plus 24.5 hours is 04:30 UTC on 03-11, now four hours ahead of local time
        // instead of five: 00:30.
        Clock::AdvanceTestNow(int64_t{24} * 3'600'000 + 1'800'000);
        EXPECT_EQ(Clock::Now(), DateTime(2024, 3, 11, 0, 30, 0));
        EXPECT_EQ(DateTime::DaysBetween(before, Clock::LocalMidnight()), 2);
    }
    {
        // The autumn day is 25 hours long: 24 hours after 00:30 is still the same day.
        TestClock clock(1'730'608'200'000);  // 2024-11-03 04:30 UTC = 00:30 EDT
        const DateTime start = Clock::Now();
        EXPECT_EQ(start, DateTime(2024, 11, 3, 0, 30, 0));
        Clock::AdvanceTestNow(int64_t{24} * 3'600'000);
        // 04:30 UTC a day later is read at five hours behind, not four, which gives 23:30 on the
        // same date.
        EXPECT_EQ(Clock::Now(), DateTime(2024, 11, 3, 23, 30, 0));
        EXPECT_EQ(DateTime::DaysBetween(start, Clock::Now()), 0);
    }
    // Local midnights across the spring change are 23 hours apart in UTC.
    const DateTime m1 = DateTime(2024, 3, 10, DateTimeKind::Local).ToUniversalTime();
    const DateTime m2 = DateTime(2024, 3, 11, DateTimeKind::Local).ToUniversalTime();
    EXPECT_EQ(m1, DateTime(2024, 3, 10, 5, 0, 0));
    EXPECT_EQ((m2 - m1).TotalHours(), 23.0);
    // 07:00 UTC is the moment of the change: 02:00 does not occur that day and the clock shows
    // 03:00.
    EXPECT_EQ(DateTime(2024, 3, 10, 7, 0, 0, DateTimeKind::Utc).ToLocalTime(), DateTime(2024, 3, 10, 3, 0, 0));
    EXPECT_EQ(DateTime(2024, 7, 1, 12, 0, 0, DateTimeKind::Local).ToString("zzz|K"), "-04:00|-04:00");
}

TEST(DateTime, ParsesTheTextsTheGameWrites) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Slashed dates that end in the year put the month first. 12:05 AM is hour 0, the fraction
    // .0890000 is 89 ms, and outer spaces are ignored, but any other leftover text or an
    // impossible date gives no value.
    const Case cases[] = {
        {"2024-03-09 14:05:07", DateTime(2024, 3, 9, 14, 5, 7)},
        {"2024-03-09T14:05:07.0890000", DateTime(2024, 3, 9, 14, 5, 7, 89)},
        {"2021/03/08 03:00:00", DateTime(2021, 3, 8, 3, 0, 0)},
        {"03/09/2024 14:05:07", DateTime(2024, 3, 9, 14, 5, 7)},
        {"3/9/2024 2:05:07 PM", DateTime(2024, 3, 9, 14, 5, 7)},
        {"3/9/2024 12:05 AM", DateTime(2024, 3, 9, 0, 5, 0)},
        {"  2024-2-29  ", DateTime(2024, 2, 29)},
        {"2023-02-29", std::nullopt},
        {"2024-03-09 25:00:00", std::nullopt},
        {"2024-03-09 14:05:07 trailing", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTime::TryParse(c.text), c.expected);
    }
    {
        ScopedTimeZone zone("KST-9");
        // A text with a zone mark is converted to local time: 15:00 UTC is midnight of the 9th at
        // UTC+9. The +09:00 text further down already matches the zone, so its hour stays 15.
        const auto utc = DateTime::TryParse("2021-03-08T15:00:00Z");
        ASSERT_TRUE(utc);
        EXPECT_EQ(*utc, DateTime(2021, 3, 9, 0, 0, 0));
        EXPECT_EQ(utc->Kind(), DateTimeKind::Local);
        EXPECT_EQ(DateTime::TryParse("2021-03-08 15:00:00+09:00"), DateTime(2021, 3, 8, 15, 0, 0));
    }

    EXPECT_EQ(DateTime::TryParseExact("20240309140507", "yyyyMMddHHmmss"), DateTime(2024, 3, 9, 14, 5, 7));
    EXPECT_EQ(DateTime::TryParseExact("2021/03/08 03:00:00", "yyyy/MM/dd hh:mm:ss"), DateTime(2021, 3, 8, 3, 0, 0));
    EXPECT_EQ(DateTime::TryParseExact("3/9/24 2:05 PM", "M/d/yy h:mm tt"), DateTime(2024, 3, 9, 14, 5, 0));
    // Quoted text and a character after a backslash are matched literally, so the last h is a
    // letter and not an hour field. The C++ string needs the backslash doubled.
    EXPECT_EQ(DateTime::TryParseExact("09.03.2024 at 10h", "dd.MM.yyyy 'at' HH\\h"), DateTime(2024, 3, 9, 10, 0, 0));
    // MM asks for two digits, so "3" fails here although TryParse accepts a one-digit month.
    EXPECT_EQ(DateTime::TryParseExact("2024-3-09", "yyyy-MM-dd"), std::nullopt);
    EXPECT_EQ(DateTime::TryParseExact("2024-03-09x", "yyyy-MM-dd"), std::nullopt);
}

}  // namespace
