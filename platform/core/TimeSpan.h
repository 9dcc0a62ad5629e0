/*
 * Stores a span as a single signed 64-bit tick count and computes every other view of it on
 * demand. Building from whole parts or ticks is exact, while the factories taking a double round
 * to milliseconds and throw when out of range. Arithmetic and comparison work directly on the
 * ticks, and callers must keep results within 64 bits.
 */
#pragma once
// A signed length of time in ticks of 100 ns, as the game's date arithmetic
// and countdown texts use it.

#include <compare>
#include <cstdint>

namespace platform {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    // Explicit, so a bare integer never becomes a span of ticks by accident.
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // The tick constants are 64-bit, so each int is widened before it is multiplied. Parts may
    // exceed their usual range: (0, 90, 0) is one hour and thirty minutes.
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    // With four arguments the first is days, whereas with three it is hours.
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                 seconds * TicksPerSecond + milliseconds * TicksPerMillisecond) {}

    // Whole values are rounded to the nearest millisecond, as the game's
    // countdowns expect ("FromSeconds(0.0004)" is zero).
    static TimeSpan FromDays(double days);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);
    // Keeps the exact tick count, with no rounding to milliseconds.
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }

    constexpr int64_t Ticks() const { return ticks_; }
    // Components; each has the sign of the whole span.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    // Division drops the smaller units and the remainder drops the larger ones. A span of 90
    // minutes gives Hours 1 and Minutes 30; one of -90 minutes gives -1 and -30.
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

    // The Total forms express the whole span in one unit, fraction included: 90 minutes is 1.5 in
    // TotalHours, where Hours gives 1.
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // The tick count must not be INT64_MIN, whose negation does not fit in 64 bits; the same holds
    // for unary minus.
    constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr TimeSpan& operator+=(TimeSpan o) { ticks_ += o.ticks_; return *this; }
    constexpr TimeSpan& operator-=(TimeSpan o) { ticks_ -= o.ticks_; return *this; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    int64_t ticks_ = 0;
};

}  // namespace platform
