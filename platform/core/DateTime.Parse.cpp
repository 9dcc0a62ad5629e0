/*
 * Reads dates from text, either in a few fixed layouts (TryParse) or against a given format
 * (TryParseExact). Both move a Reader along the text and gather fields in a Parts, from which
 * Build checks the ranges and makes the value. Text that does not fit, or has something left over
 * at the end, gives an empty result. Fields the text leaves out keep the defaults of Parts:
 * midnight on 1 January of year 1.
 */
#include <cctype>
#include <stdexcept>

#include "platform/core/DateTime.h"

namespace platform {
namespace {

// A cursor over text it does not own, which must outlive it. Copying one saves the position, and
// assigning the copy back returns to it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        // Peek gives '\0' at the end as well, so without the AtEnd test Take('\0') would step past
        // the text.
        if (Peek() != c || AtEnd()) return false;
        ++pos_;
        return true;
    }
    // `word` must be in capitals, as only the text is raised to them. Nothing is consumed unless
    // the whole word matches.
    bool TakeNoCase(std::string_view word) {
        if (text_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
        pos_ += word.size();
        return true;
    }
    void SkipSpaces() {
        while (Peek() == ' ') ++pos_;
    }
    // Between minCount and maxCount decimal digits; their count in `count`.
    std::optional<int64_t> Digits(int minCount, int maxCount, int* count = nullptr) {
        int64_t value = 0;
        int n = 0;
        while (n < maxCount && !AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (text_[pos_++] - '0');
            ++n;
        }
        // Digits already read stay consumed on failure; to try another layout, go back to a saved
        // Reader.
        if (n < minCount) return std::nullopt;
        if (count) *count = n;
        return value;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

struct Parts {
    int64_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fractionTicks = 0;
    // An exact format also sets 2 after an "h" with no AM/PM read yet; TryParseExact clears it
    // before Build.
    int dayHalf = -1;  // -1 none, 0 AM, 1 PM
    // How far the stated zone is ahead of UTC. Empty means no zone was given, which is not the
    // same as zero.
    std::optional<int64_t> offsetTicks;
};

// Scales the digits to seven places: "25" is 25 with a count of 2 and becomes 2,500,000 ticks, a
// quarter of a second.
int64_t FractionTicks(int64_t digits, int count) {
    while (count < 7) {
        digits *= 10;
        ++count;
    }
    return digits;
}

// 49 becomes 2049 and 50 becomes 1950.
int64_t ExpandTwoDigitYear(int64_t year) { return year <= 49 ? 2000 + year : 1900 + year; }

std::optional<DateTime> Build(Parts p) {
    if (p.dayHalf >= 0) {
        if (p.hour < 1 || p.hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half is added, so 12 AM is hour 0 and 12 PM is
        // hour 12.
        p.hour = p.hour % 12 + (p.dayHalf == 1 ? 12 : 0);
    }
    // Year and month are tested first so that DaysInMonth is asked only about a real month. Second
    // 60 is refused.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DateTime::DaysInMonth(static_cast<int>(p.year), static_cast<int>(p.month)) || p.hour > 23 ||
        p.minute > 59 || p.second > 59)
        return std::nullopt;
    const DateTime wall = DateTime(static_cast<int>(p.year), static_cast<int>(p.month), static_cast<int>(p.day),
                                   static_cast<int>(p.hour), static_cast<int>(p.minute), static_cast<int>(p.second))
                              .AddTicks(p.fractionTicks);
    if (!p.offsetTicks) return wall;
    // A stated zone names an instant; like .NET, the result is that instant in local time.
    try {
        // 10:00+02:00 is 08:00 UTC, so the offset is subtracted. Near the first or last date this
        // can leave the range, hence the catch.
        return DateTime(wall.Ticks() - *p.offsetTicks, DateTimeKind::Utc).ToLocalTime();
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

bool ReadDate(Reader& r, Parts& p) {
    Reader start = r;
    // Four leading digits settle on year first, with no way back to the other layout.
    if (auto year = r.Digits(4, 4)) {
        const char sep = r.Peek();
        if (sep != '-' && sep != '/') return false;
        r.Take(sep);
        auto month = r.Digits(1, 2);
        // Both separators must be the same: "2024-05/06" is refused.
        if (!month || !r.Take(sep)) return false;
        auto day = r.Digits(1, 2);
        if (!day) return false;
        p.year = *year, p.month = *month, p.day = *day;
        return true;
    }
    r = start;
    // Month comes before day: "03/04/2024" is 4 March.
    auto month = r.Digits(1, 2);
    if (!month || !r.Take('/')) return false;
    auto day = r.Digits(1, 2);
    if (!day || !r.Take('/')) return false;
    auto year = r.Digits(4, 4);
    if (!year) return false;
    p.year = *year, p.month = *month, p.day = *day;
    return true;
}

bool ReadTime(Reader& r, Parts& p) {
    auto hour = r.Digits(1, 2);
    if (!hour || !r.Take(':')) return false;
    auto minute = r.Digits(2, 2);
    if (!minute) return false;
    p.hour = *hour, p.minute = *minute;
    if (r.Take(':')) {
        auto second = r.Digits(2, 2);
        if (!second) return false;
        p.second = *second;
        if (r.Take('.')) {
            int count = 0;
            auto fraction = r.Digits(1, 7, &count);
            if (!fraction) return false;
            p.fractionTicks = FractionTicks(*fraction, count);
        }
    }
    // Spaces are taken only together with AM or PM. Otherwise they are given back, and "10:00
    // +02:00" fails on its space.
    Reader beforeHalf = r;
    r.SkipSpaces();
    if (r.TakeNoCase("AM"))
        p.dayHalf = 0;
    else if (r.TakeNoCase("PM"))
        p.dayHalf = 1;
    else
        r = beforeHalf;
    return true;
}

bool ReadZone(Reader& r, Parts& p) {
    if (r.Take('Z')) {
        p.offsetTicks = 0;
        return true;
    }
    const char sign = r.Peek();
    // A missing zone is no failure; a stray character here is caught by TryParse's test for the
    // end.
    if (sign != '+' && sign != '-') return true;
    r.Take(sign);
    auto hours = r.Digits(2, 2);
    if (!hours) return false;
    int64_t minutes = 0;
    r.Take(':');
    if (auto m = r.Digits(2, 2)) minutes = *m;
    if (*hours > 14 || minutes > 59) return false;
    const int64_t ticks = *hours * DateTime::TicksPerHour + minutes * DateTime::TicksPerMinute;
    p.offsetTicks = sign == '-' ? -ticks : ticks;
    return true;
}

// One token of an exact format; false when the text does not match it.
bool ReadExactToken(Reader& r, std::string_view format, size_t& pos, Parts& p) {
    const char ch = format[pos];
    size_t end = pos;
    while (end < format.size() && format[end] == ch) ++end;
    const int n = static_cast<int>(end - pos);
    auto number = [&](int64_t& field, int exact) {
        auto value = exact ? r.Digits(exact, exact) : r.Digits(1, 2);
        if (!value) return false;
        field = *value;
        return true;
    };
    switch (ch) {
        case 'y':
            pos = end;
            if (n >= 3) {
                auto year = r.Digits(n, n);
                if (!year) return false;
                p.year = *year;
                return true;
            }
            // A single "y" takes one or two digits and is expanded too: "7" is 2007.
            if (!number(p.year, n == 2 ? 2 : 0)) return false;
            p.year = ExpandTwoDigitYear(p.year);
            return true;
        case 'M':
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's': {
            if (n > 2) return false;  // names are not read
            pos = end;
            int64_t& field = ch == 'M' ? p.month : ch == 'd' ? p.day : ch == 'm' ? p.minute : ch == 's' ? p.second : p.hour;
            // Testing for below zero keeps an AM/PM that came earlier, as in "tt hh".
            if (ch == 'h' && p.dayHalf < 0) p.dayHalf = 2;  // 12-hour clock awaiting its AM/PM
            return number(field, n == 2 ? 2 : 0);
        }
        case 'f':
        case 'F': {
            if (n > 7) return false;
            pos = end;
            int count = 0;
            // 'f' needs exactly n digits; 'F' takes up to n, and none at all means a zero
            // fraction.
            auto fraction = r.Digits(ch == 'f' ? n : 0, n, &count);
            if (!fraction) return false;
            p.fractionTicks = count ? FractionTicks(*fraction, count) : 0;
            return true;
        }
        case 't':
            pos = end;
            if (r.TakeNoCase(n == 1 ? "A" : "AM")) p.dayHalf = 0;
            else if (r.TakeNoCase(n == 1 ? "P" : "PM")) p.dayHalf = 1;
            else return false;
            return true;
        case '\'':
        case '"': {
            ++pos;
            while (pos < format.size() && format[pos] != ch) {
                if (format[pos] == '\\' && pos + 1 < format.size()) ++pos;
                if (!r.Take(format[pos++])) return false;
            }
            if (pos >= format.size()) return false;
            ++pos;
            return true;
        }
        case '%': ++pos; return true;
        case '\\':
            if (pos + 1 >= format.size()) return false;
            pos += 2;
            return r.Take(format[pos - 1]);
        // Any other character must match itself exactly, case included.
        default: ++pos; return r.Take(ch);
    }
}

}  // namespace

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    Reader r(text);
    Parts p;
    if (!ReadDate(r, p)) return std::nullopt;
    if (!r.AtEnd()) {
        if (!r.Take('T') && !r.Take(' ')) return std::nullopt;
        r.SkipSpaces();
        if (!ReadTime(r, p) || !ReadZone(r, p)) return std::nullopt;
    }
    if (!r.AtEnd()) return std::nullopt;
    return Build(p);
}

std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view format) {
    Reader r(text);
    Parts p;
    // Spaces around the text are not trimmed, and a one-letter format is no standard one here: "d"
    // reads a day number.
    for (size_t pos = 0; pos < format.size();)
        if (!ReadExactToken(r, format, pos, p)) return std::nullopt;
    if (!r.AtEnd()) return std::nullopt;
    // Must come before Build, which would take 2 for a morning hour: "12" under "hh" would turn
    // into 0.
    if (p.dayHalf == 2) p.dayHalf = -1;  // "hh" without "tt": the hour as written
    return Build(p);
}

}  // namespace platform
