/*
 * Stores a moment as one tick count and derives the calendar fields from it on each call.
 * Constructors validate the parts and turn them into ticks by way of day numbers relative to 1970;
 * the date accessors take the same road backwards. Additions of fixed-length units end in
 * AddTicks, while months and years are added on calendar fields and then converted back. The zone
 * conversions ask the C library, which works in whole seconds since 1970, and keep the fraction of
 * a second from the original ticks.
 */
#include "platform/core/DateTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"

namespace platform {
namespace {

// 1969 years of 365 days plus 477 leap days.
constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 .. 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so that a leap day falls at the very end: 2024-02-29 belongs
    // to year 2023 here.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor; this
    // keeps yoe in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: April is 155 / 5
    // = 31, May is 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last day of an era, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and so still gives year 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of DaysFromCivil: day 30 gives 152 / 153 = 0 (March), day 31 gives
    // 157 / 153 = 1 (April).
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following civil year.
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

int64_t DateToTicks(int year, int month, int day) {
    // The month is tested before DaysInMonth is called, because that throws its own error for a
    // bad month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DateTime::DaysInMonth(year, month))
        throw std::out_of_range("DateTime: date out of range");
    return (DaysFromCivil(year, month, day) + kDaysTo1970) * DateTime::TicksPerDay;
}

int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw std::out_of_range("DateTime: time out of range");
    return hour * DateTime::TicksPerHour + minute * DateTime::TicksPerMinute +
           second * DateTime::TicksPerSecond + millisecond * DateTime::TicksPerMillisecond;
}

// Used in the initializer, so a raw count outside 0..MaxTicks throws before an object exists.
int64_t CheckedTicks(int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("DateTime: ticks out of range");
    return ticks;
}

// Rounds halves away from zero: 0.5 ms gives 1 and -0.5 ms gives -1. The limit of 3.2e14 ms is
// just above the full range of about 3.155e14, and it keeps the callers' product with
// TicksPerMillisecond (at most 3.2e18) within int64_t. NaN and infinity are refused before the
// cast.
int64_t RoundToMillis(double value, int64_t millisPerUnit) {
    const double millis = value * static_cast<double>(millisPerUnit);
    if (!std::isfinite(millis) || std::fabs(millis) > 3.2e14) throw std::out_of_range("DateTime: value out of range");
    return static_cast<int64_t>(millis + (millis >= 0 ? 0.5 : -0.5));
}

Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::TicksPerDay - kDaysTo1970); }

// Rounds toward negative infinity where plain division truncates: -1 / 12 is 0, but FloorDiv(-1,
// 12) is -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(CheckedTicks(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day)), kind_(kind) {}

// No check of the sum is needed: a valid time is less than a day, so even 9999-12-31 stays within
// MaxTicks.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, 0)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)), kind_(kind) {}

DateTime DateTime::UtcNow() { return Clock::UtcNow(); }
DateTime DateTime::Now() { return Clock::Now(); }
DateTime DateTime::Today() { return Clock::LocalMidnight(); }

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }
int DateTime::Hour() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

// The difference still contains the time of day, which the division drops. January 1 gives 0 + 1.
int DateTime::DayOfYear() const {
    return static_cast<int>((ticks_ - DateToTicks(Year(), 1, 1)) / TicksPerDay) + 1;
}

// Day 0 gives 1 (Monday), and day 6 gives 7 % 7 = 0 (Sunday).
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<::platform::DayOfWeek>((ticks_ / TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TicksPerDay, kind_); }
TimeSpan DateTime::TimeOfDay() const { return TimeSpan(ticks_ % TicksPerDay); }

DateTime DateTime::Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
DateTime DateTime::AddTicks(int64_t ticks) const {
    if ((ticks > 0 && ticks > MaxTicks - ticks_) || (ticks < 0 && -ticks > ticks_))
        throw std::out_of_range("DateTime: result out of range");
    return DateTime(ticks_ + ticks, kind_);
}
// The second argument is the unit's length in milliseconds: 1.5 days become 129'600'000 ms before
// they are turned into ticks.
DateTime DateTime::AddDays(double days) const { return AddTicks(RoundToMillis(days, 86'400'000) * TicksPerMillisecond); }
DateTime DateTime::AddHours(double hours) const { return AddTicks(RoundToMillis(hours, 3'600'000) * TicksPerMillisecond); }
DateTime DateTime::AddMinutes(double minutes) const { return AddTicks(RoundToMillis(minutes, 60'000) * TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double seconds) const { return AddTicks(RoundToMillis(seconds, 1000) * TicksPerMillisecond); }
DateTime DateTime::AddMilliseconds(double milliseconds) const { return AddTicks(RoundToMillis(milliseconds, 1) * TicksPerMillisecond); }

DateTime DateTime::AddMonths(int months) const {
    if (months < -120'000 || months > 120'000) throw std::out_of_range("DateTime: months out of range");
    const Civil c = CivilOf(ticks_);
    // Months are numbered in one run from year 0, so carrying between years needs no special case.
    // January 2024 minus one month is 24288 - 1 = 24287, which splits into year 2023 and remainder
    // 11, December.
    const int64_t index = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    // The index can be negative, and flooring keeps the remainder in 0..11 even then.
    const int year = static_cast<int>(FloorDiv(index, 12));
    const int month = static_cast<int>(index - static_cast<int64_t>(year) * 12) + 1;
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime: result out of range");
    const int day = std::min(c.day, DaysInMonth(year, month));
    return DateTime(DateToTicks(year, month, day) + ticks_ % TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    if (years < -10'000 || years > 10'000) throw std::out_of_range("DateTime: years out of range");
    // The limit above matches the one in AddMonths: 10'000 years are 120'000 months.
    return AddMonths(years * 12);
}

// Flooring matters before 1970: one tick before the epoch is millisecond -1, not 0.
int64_t DateTime::ToUnixMillis() const { return FloorDiv(ticks_ - UnixEpochTicks, TicksPerMillisecond); }

DateTime DateTime::FromUnixMillis(int64_t unixMillis) {
    constexpr int64_t kMinMillis = -UnixEpochTicks / TicksPerMillisecond;
    constexpr int64_t kMaxMillis = (MaxTicks - UnixEpochTicks) / TicksPerMillisecond;
    // Tested before multiplying, so a huge input cannot overflow. The upper limit is the last
    // whole millisecond of 9999, 253'402'300'799'999.
    if (unixMillis < kMinMillis || unixMillis > kMaxMillis) throw std::out_of_range("DateTime: unix time out of range");
    return DateTime(UnixEpochTicks + unixMillis * TicksPerMillisecond, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(ticks_ - UnixEpochTicks, TicksPerSecond));
    std::tm local{};
    // When the library cannot convert the time, the clock reading stays and only the kind changes.
    if (!localtime_r(&seconds, &local)) return DateTime(ticks_, DateTimeKind::Local);
    // tm_gmtoff is in seconds east of UTC, summer time included: at +02:00 it is 7200, which adds
    // two hours.
    const int64_t ticks = ticks_ + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
    // Near either end of the range the offset may lead outside it; the result then stops at the
    // limit instead of throwing.
    return DateTime(std::clamp<int64_t>(ticks, 0, MaxTicks), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    const Civil c = CivilOf(ticks_);
    std::tm wall{};
    // std::tm counts years from 1900 and months from 0.
    wall.tm_year = c.year - 1900;
    wall.tm_mon = c.month - 1;
    wall.tm_mday = c.day;
    wall.tm_hour = Hour();
    wall.tm_min = Minute();
    wall.tm_sec = Second();
    wall.tm_isdst = -1;  // let the zone rules decide whether summer time applies
    wall.tm_wday = -1;   // mktime sets it on success; -1 is also a valid result
    const std::time_t seconds = std::mktime(&wall);
    if (wall.tm_wday < 0) return DateTime(ticks_, DateTimeKind::Utc);
    // mktime saw whole seconds only, so the remaining ticks are added back here.
    const int64_t ticks = UnixEpochTicks + static_cast<int64_t>(seconds) * TicksPerSecond + ticks_ % TicksPerSecond;
    return DateTime(std::clamp<int64_t>(ticks, 0, MaxTicks), DateTimeKind::Utc);
}

// Relabels the value without moving the clock reading, unlike the two conversions above.
DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }

int DateTime::DaysBetween(DateTime from, DateTime to) {
    // Each side is cut to whole days before subtracting, so 23:59 to 00:01 the next day counts as
    // 1.
    return static_cast<int>(to.ticks_ / TicksPerDay - from.ticks_ / TicksPerDay);
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 2000 and 2024 are leap years, 1900 is not.
bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::string DateTime::ToString(std::string_view format) const { return FormatValue(*this, format); }

}  // namespace platform
