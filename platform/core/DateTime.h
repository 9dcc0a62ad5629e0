#pragma once
// A calendar date and time counted in ticks of 100 ns from 0001-01-01 00:00
// (the game's saved ticks use this unit), with a kind telling whether it is
// UTC, local wall-clock time or unspecified. Comparison looks at ticks only.
//
// Construction from out-of-range parts and arithmetic leaving the years
// 1..9999 throw std::out_of_range.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/TimeSpan.h"

namespace platform {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6 };

class DateTime {
public:
    static constexpr int64_t TicksPerMillisecond = TimeSpan::TicksPerMillisecond;
    static constexpr int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
    static constexpr int64_t TicksPerMinute = TimeSpan::TicksPerMinute;
    static constexpr int64_t TicksPerHour = TimeSpan::TicksPerHour;
    static constexpr int64_t TicksPerDay = TimeSpan::TicksPerDay;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;   // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

    // 0001-01-01 00:00, unspecified (the smallest date).
    constexpr DateTime() = default;
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }

    // "Now" readings go through Clock, so they honour its test clock.
    static DateTime UtcNow();
    static DateTime Now();     // local
    static DateTime Today();   // local midnight

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfYear() const;                   // 1..366
    ::platform::DayOfWeek DayOfWeek() const;  // Sunday 0
    DateTime Date() const;                   // midnight of the same day, same kind
    TimeSpan TimeOfDay() const;

    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    // Fractions are rounded to the nearest millisecond.
    DateTime AddDays(double days) const;
    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMilliseconds(double milliseconds) const;
    // The day is clamped to the target month: Jan 31 + 1 month = Feb 28 (29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // Milliseconds since 1970-01-01 00:00 UTC (rounded toward negative
    // infinity); the ticks are taken as UTC whatever the kind.
    int64_t ToUnixMillis() const;
    static DateTime FromUnixMillis(int64_t unixMillis);   // kind Utc

    // Conversions through the system time zone (TZ). Converting a Utc value to
    // universal, or a Local one to local, changes nothing; Unspecified counts
    // as local for ToUniversalTime and as UTC for ToLocalTime.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);

    // Calendar days from the date of `from` to the date of `to` (negative when
    // `to` is earlier). Time of day is ignored, so a daylight-saving change
    // between two local dates never shifts the count.
    static int DaysBetween(DateTime from, DateTime to);
    static int DaysInMonth(int year, int month);
    static bool IsLeapYear(int year);

    // .NET-style invariant formatting; an empty format gives "MM/dd/yyyy HH:mm:ss".
    std::string ToString(std::string_view format = {}) const;

    // Reads the invariant forms the game writes: "yyyy-MM-dd[ HH:mm[:ss[.f...]]]"
    // (with '-' or '/', a space or 'T', an optional "Z" or "+hh:mm" that makes a
    // local result, as .NET does), and "MM/dd/yyyy[ HH:mm[:ss]]" optionally with "AM"/"PM".
    static std::optional<DateTime> TryParse(std::string_view text);
    // Reads exactly the custom format (yyyy, MM, M, dd, d, HH, H, hh, h, mm, m,
    // ss, s, f..., tt and literals); kind Unspecified.
    static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view format);

    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    constexpr bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    constexpr std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace platform
