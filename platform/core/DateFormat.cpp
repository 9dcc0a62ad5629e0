/*
 * Turns dates and time spans into text by walking a format string: each token appends its output
 * and returns how many format characters it used, which moves the walk on. A one-letter date
 * format is first swapped for a custom pattern, so one walk serves both, while one-letter span
 * formats have a writer of their own. Names and separators are fixed, with no locale asked. A
 * format that does not parse throws FormatError.
 */
#include "platform/core/DateFormat.h"

#include "platform/core/Format.h"

namespace platform::DateFormat {
namespace {

constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// Indexed by 7 minus the digits wanted: a second has 10,000,000 ticks, so three digits divide by
// entry 4, which is 10,000.
constexpr int64_t kPowersOfTen[8] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000};

// The length of the run picks the variant of a token, as "MM" against "MMMM". `pos` must lie
// inside the format.
int RepeatCount(std::string_view format, size_t pos) {
    size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

// Pads but never cuts: 2024 at width 3 stays 2024. Values come without a sign, since a minus would
// count as a digit and land behind the zeros.
void AppendPadded(std::string& out, int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// A quoted literal starting at format[pos] (the quote); backslash escapes
// inside it. Returns the length consumed.
size_t AppendQuoted(std::string& out, std::string_view format, size_t pos) {
    const char quote = format[pos];
    size_t i = pos + 1;
    while (i < format.size() && format[i] != quote) {
        if (format[i] == '\\' && i + 1 < format.size()) ++i;
        out += format[i++];
    }
    if (i >= format.size()) throw FormatError("unterminated quote in format \"" + std::string(format) + "\"");
    return i + 1 - pos;
}

// UTC offset of the value's time zone: zero for UTC, else the local zone's.
TimeSpan OffsetOf(DateTime value) {
    if (value.Kind() == DateTimeKind::Utc) return TimeSpan();
    // An unspecified kind counts as local here. The offset is the one ToUniversalTime applies to
    // this very date, not today's.
    const DateTime local = DateTime::SpecifyKind(value, DateTimeKind::Local);
    return TimeSpan(local.Ticks() - local.ToUniversalTime().Ticks());
}

// An offset of five and a half hours gives "+5" for z, "+05" for zz and "+05:30" for zzz. The sign
// is written once, and the rest works on the magnitude so that hours and minutes carry no minus.
void AppendOffset(std::string& out, TimeSpan offset, int tokenLength) {
    out += offset.Ticks() < 0 ? '-' : '+';
    const TimeSpan magnitude = offset.Duration();
    const int hours = static_cast<int>(magnitude.Ticks() / TimeSpan::TicksPerHour);
    AppendPadded(out, hours, tokenLength >= 2 ? 2 : 1);
    if (tokenLength < 3) return;
    out += ':';
    AppendPadded(out, magnitude.Minutes(), 2);
}

// Digits beyond those asked for are cut, not rounded: 1,239,999 ticks at three digits give "123".
// Padding comes before trimming to keep leading zeros: 500,000 ticks at seven digits go from
// "0500000" to "05".
void AppendFraction(std::string& out, int64_t ticksOfSecond, int digits, bool trimZeros) {
    const int64_t fraction = ticksOfSecond / kPowersOfTen[7 - digits];
    if (!trimZeros) {
        AppendPadded(out, fraction, digits);
        return;
    }
    std::string text;
    AppendPadded(text, fraction, digits);
    while (!text.empty() && text.back() == '0') text.pop_back();
    out += text;
}

// Declared early because the two call each other: the '%' token formats its single character
// through here.
std::string FormatCustom(DateTime value, std::string_view format);

// Expands one custom token at format[pos]; returns its length.
size_t AppendToken(std::string& out, DateTime value, std::string_view format, size_t pos) {
    const char ch = format[pos];
    const int n = RepeatCount(format, pos);
    switch (ch) {
        case 'g': out += "A.D."; return n;
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        case 'h': AppendPadded(out, value.Hour() % 12 == 0 ? 12 : value.Hour() % 12, n >= 2 ? 2 : 1); return n;
        case 'H': AppendPadded(out, value.Hour(), n >= 2 ? 2 : 1); return n;
        case 'm': AppendPadded(out, value.Minute(), n >= 2 ? 2 : 1); return n;
        case 's': AppendPadded(out, value.Second(), n >= 2 ? 2 : 1); return n;
        case 'f':
        case 'F': {
            // More than seven digits would index below the start of kPowersOfTen.
            if (n > 7) throw FormatError("too many fraction digits in \"" + std::string(format) + "\"");
            const int64_t ticksOfSecond = value.Ticks() % TimeSpan::TicksPerSecond;
            // A zero "F" fraction also drops the point written before it.
            if (ch == 'F' && ticksOfSecond / kPowersOfTen[7 - n] == 0) {
                if (!out.empty() && out.back() == '.') out.pop_back();
                return n;
            }
            AppendFraction(out, ticksOfSecond, n, ch == 'F');
            return n;
        }
        case 't': {
            const char* designator = value.Hour() < 12 ? "AM" : "PM";
            out += n == 1 ? std::string(1, designator[0]) : std::string(designator);
            return n;
        }
        case 'd':
            // One or two letters give the number, three the first three letters of the name, four
            // or more the whole name.
            if (n <= 2)
                AppendPadded(out, value.Day(), n);
            else
                out += n == 3 ? std::string(kDayNames[static_cast<int>(value.DayOfWeek())], 3)
                              : kDayNames[static_cast<int>(value.DayOfWeek())];
            return n;
        case 'M':
            if (n <= 2)
                AppendPadded(out, value.Month(), n);
            else
                out += n == 3 ? std::string(kMonthNames[value.Month() - 1], 3) : kMonthNames[value.Month() - 1];
            return n;
        // The year 2005 is "5" for y, "05" for yy, "2005" for yyyy and "02005" for yyyyy.
        case 'y': AppendPadded(out, n <= 2 ? value.Year() % 100 : value.Year(), n); return n;
        case 'z': AppendOffset(out, OffsetOf(value), n); return n;
        case 'K':
            // An unspecified kind writes nothing, so the text states a zone only when the value
            // has one.
            if (value.Kind() == DateTimeKind::Utc) out += 'Z';
            if (value.Kind() == DateTimeKind::Local) AppendOffset(out, OffsetOf(value), 3);
            return 1;
        case '\'':
        case '"': return AppendQuoted(out, format, pos);
        case '%':
            // "%d" is the custom "d" standing alone.
            if (pos + 1 >= format.size() || format[pos + 1] == '%')
                throw FormatError("bad '%' in date format \"" + std::string(format) + "\"");
            // Just one character goes in, so "%dd" is two single "d" tokens: day 5 gives "55".
            out += FormatCustom(value, format.substr(pos + 1, 1));
            return 2;
        case '\\':
            if (pos + 1 >= format.size()) throw FormatError("trailing '\\' in date format \"" + std::string(format) + "\"");
            out += format[pos + 1];
            return 2;
        default: out += ch; return 1;
    }
}

std::string FormatCustom(DateTime value, std::string_view format) {
    std::string out;
    for (size_t pos = 0; pos < format.size();) pos += AppendToken(out, value, format, pos);
    return out;
}

// An empty result marks an unknown letter. 'R' and 'u' write GMT and Z as plain text whatever the
// value's kind, so pass a UTC value for them to be true.
std::string_view StandardPattern(char letter) {
    switch (letter) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
        case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm': return "MMMM dd";
        case 'O':
        case 'o': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'R':
        case 'r': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'Y':
        case 'y': return "yyyy MMMM";
        default: return {};
    }
}

// ---------------------------------------------------------------------------
// Time spans

std::string FormatSpanStandard(TimeSpan value, char letter) {
    std::string out;
    if (value.Ticks() < 0) out += '-';
    const TimeSpan m = value.Duration();
    const int64_t days = m.Ticks() / TimeSpan::TicksPerDay;
    const int64_t fraction = m.Ticks() % TimeSpan::TicksPerSecond;
    // For 1 day 2:03:04.5, 'g' gives "1:2:03:04.5", 'G' gives "1:02:03:04.5000000" and 'c' gives
    // "1.02:03:04.5000000".
    if (letter == 'g') {
        if (days != 0) out += std::to_string(days) + ':';
        AppendPadded(out, m.Hours(), 1);
    } else if (letter == 'G') {
        out += std::to_string(days) + ':';
        AppendPadded(out, m.Hours(), 2);
    } else {
        if (days != 0) out += std::to_string(days) + '.';
        AppendPadded(out, m.Hours(), 2);
    }
    out += ':';
    AppendPadded(out, m.Minutes(), 2);
    out += ':';
    AppendPadded(out, m.Seconds(), 2);
    // A zero fraction shows only in 'G'. Trimming for 'g' cannot leave a bare point, since the
    // fraction is not zero there.
    if (letter == 'G' || fraction != 0) {
        out += '.';
        AppendFraction(out, fraction, 7, letter == 'g');
    }
    return out;
}

// Expects a magnitude, without sign. Stricter than the date tokens: a run that is too long throws
// instead of counting as the widest variant.
size_t AppendSpanToken(std::string& out, TimeSpan m, std::string_view format, size_t pos) {
    const char ch = format[pos];
    const int n = RepeatCount(format, pos);
    auto tooLong = [&] { return FormatError("bad time span format \"" + std::string(format) + "\""); };
    switch (ch) {
        case 'd':
            if (n > 8) throw tooLong();
            // Whole days come from the total, while hours, minutes and seconds are what remains:
            // 26 hours under "d\.hh" give "1.02".
            AppendPadded(out, m.Ticks() / TimeSpan::TicksPerDay, n);
            return n;
        case 'h':
        case 'm':
        case 's':
            if (n > 2) throw tooLong();
            AppendPadded(out, ch == 'h' ? m.Hours() : ch == 'm' ? m.Minutes() : m.Seconds(), n);
            return n;
        case 'f':
        case 'F':
            if (n > 7) throw tooLong();
            // Unlike in dates, a zero 'F' fraction leaves the point before it: 5 seconds under
            // "s\.F" give "5.".
            AppendFraction(out, m.Ticks() % TimeSpan::TicksPerSecond, n, ch == 'F');
            return n;
        case '\'':
        case '"': return AppendQuoted(out, format, pos);
        case '%':
            if (pos + 1 >= format.size() || format[pos + 1] == '%') throw tooLong();
            AppendSpanToken(out, m, format.substr(pos + 1, 1), 0);
            return 2;
        case '\\':
            if (pos + 1 >= format.size()) throw tooLong();
            out += format[pos + 1];
            return 2;
        default:
            // Time span formats take no bare literals: ':' must be written "\:".
            throw tooLong();
    }
}

}  // namespace

std::string FormatDate(DateTime value, std::string_view format) {
    if (format.empty()) format = "G";
    // Length decides the reading: a single character must be a standard letter, so a lone custom
    // token has to be written with '%', as "%d".
    if (format.size() > 1) return FormatCustom(value, format);
    const std::string_view pattern = StandardPattern(format[0]);
    if (pattern.empty()) throw FormatError("unknown date format \"" + std::string(format) + "\"");
    // 'U' shares the pattern of 'F' and differs only in this conversion to UTC.
    return FormatCustom(format[0] == 'U' ? value.ToUniversalTime() : value, pattern);
}

std::string FormatTimeSpan(TimeSpan value, std::string_view format) {
    if (format.empty() || format == "c" || format == "t" || format == "T") return FormatSpanStandard(value, 'c');
    if (format == "g" || format == "G") return FormatSpanStandard(value, format[0]);
    // A lone '%' or backslash passes this test and is refused by AppendSpanToken, as nothing
    // follows it.
    if (format.size() == 1 && format[0] != '%' && format[0] != '\\')
        throw FormatError("unknown time span format \"" + std::string(format) + "\"");
    std::string out;
    // Custom formats drop the sign: -90 seconds under "m\:ss" give "1:30". A caller that needs the
    // minus must add it.
    const TimeSpan magnitude = value.Duration();
    for (size_t pos = 0; pos < format.size();) pos += AppendSpanToken(out, magnitude, format, pos);
    return out;
}

}  // namespace platform::DateFormat
