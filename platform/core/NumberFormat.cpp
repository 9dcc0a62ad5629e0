/*
 * Renders integers and floating-point values as text from .NET style format strings. A value first
 * becomes a Number, decimal digits plus a scale; the format then selects a lettered standard
 * format or a custom picture. Reals are rounded from their exact binary value before
 * FormatStandard sees them, so it cuts without rounding again, while FormatCustom rounds the
 * decimal digits it is given. Letters without a rule throw FormatError.
 */
#include "platform/core/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/Format.h"

namespace platform::NumberFormat {
namespace {

// A decimal number as .NET's formatter holds it: value = 0.digits x 10^scale.
// Digits carry no leading or trailing zeros; zero has no digits.
struct Number {
    // 123.45 is "12345" with scale 3, 0.00123 is "123" with scale -2. 1500 is "15" with scale 4: a
    // scale beyond the digit count stands for zeros the writers must put back.
    std::string digits;
    int scale = 0;
    bool negative = false;
    bool isFloat = false;  // floats keep the sign of a zero ("-0.00")
};

enum class Kind { Integer, Double, Single };

constexpr int kDoubleShortestMinDigits = 15;  // "G" shows up to this many before going scientific
constexpr int kSingleShortestMinDigits = 7;
constexpr int kDoubleCustomDigits = 15;       // digits a custom format starts from
constexpr int kSingleCustomDigits = 7;
constexpr int kMaxPrecision = 999;

// Dropping a leading zero lowers the scale to keep the value; dropping a trailing one does not.
// "000123" with scale 1 becomes "123" with scale -2.
void Trim(Number& n) {
    size_t lead = 0;
    while (lead < n.digits.size() && n.digits[lead] == '0') ++lead;
    n.digits.erase(0, lead);
    n.scale -= static_cast<int>(lead);
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    if (n.digits.empty()) n.scale = 0;
}

// Reads "123.45", "1.2345e+02" or "-0.00" as printed by printf / to_chars.
Number FromText(std::string_view text, bool isFloat) {
    Number n;
    n.isFloat = isFloat;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        n.negative = true;
        ++i;
    }
    // Digits are gathered as if there were no point, and the count before it sets the scale:
    // "1.2345e+02" has one integer digit and exponent 2, so scale 3.
    int intDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++intDigits) n.digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n.digits += text[i];
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        // std::from_chars accepts a minus sign but not a plus.
        if (i < text.size() && text[i] == '+') ++i;
        std::from_chars(text.data() + i, text.data() + text.size(), exponent);
    }
    n.scale = intDigits + exponent;
    Trim(n);
    return n;
}

Number FromUnsigned(uint64_t value, bool negative) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    Number n = FromText(std::string_view(buf, end - buf), false);
    n.negative = negative && !n.digits.empty();
    return n;
}

Number FromSigned(int64_t value) {
    // Negating as unsigned gives the lowest int64_t its magnitude, 9223372036854775808, which no
    // int64_t can hold.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FromUnsigned(magnitude, value < 0);
}

template <class T>
Number Shortest(T value) {
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    return FromText(std::string_view(buf, end - buf), true);
}

std::string Printf(const char* spec, int precision, double value) {
    // Measured first, since a large double in fixed notation runs to hundreds of digits. The extra
    // byte holds the terminator and is cut off again.
    const int size = std::snprintf(nullptr, 0, spec, precision, value);
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec, precision, value);
    out.resize(static_cast<size_t>(size));
    return out;
}

// The exact binary value rounded to `digits` significant digits (printf
// rounds correctly, ties to even, as .NET's standard formats do).
Number Significant(double value, int digits) {
    // "%e" prints one digit before the point, hence the minus one: three digits of 1234.5 come
    // from "1.23e+03".
    Number n = FromText(Printf("%.*e", std::max(digits, 1) - 1, value), true);
    n.negative = std::signbit(value);
    return n;
}

// The exact binary value rounded to `decimals` places.
Number Fixed(double value, int decimals) {
    Number n = FromText(Printf("%.*f", decimals, value), true);
    n.negative = std::signbit(value);
    return n;
}

// .NET's RoundNumber: keep `pos` digits, rounding half away from zero on the
// digits held unless they are already correctly rounded.
void Round(Number& n, int pos, bool correctlyRounded) {
    const int len = static_cast<int>(n.digits.size());
    const int keep = std::clamp(pos, 0, len);
    // A negative pos is clamped, so keep differs from it and nothing rounds up. To no decimals,
    // 0.5 has pos 0 and becomes 1, while 0.05 has pos -1 and becomes zero.
    const bool up = keep == pos && keep < len && !correctlyRounded && n.digits[keep] >= '5';
    n.digits.resize(keep);
    // Nines carry: "12996" cut to four digits is "1299", sheds its nines and becomes "13". If no
    // digit is left, the result is "1" one power higher, as when 0.996 is cut to two digits.
    if (up) {
        while (!n.digits.empty() && n.digits.back() == '9') n.digits.pop_back();
        if (n.digits.empty()) {
            n.digits = "1";
            ++n.scale;
        } else {
            ++n.digits.back();
        }
    } else {
        while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    }
    if (n.digits.empty()) {
        // A float rounded to zero keeps its sign, so -0.001 under "F2" reads -0.00.
        if (!n.isFloat) n.negative = false;
        n.scale = 0;
    }
}

char DigitAt(const Number& n, int index) {
    return index >= 0 && index < static_cast<int>(n.digits.size()) ? n.digits[index] : '0';
}

// Integer part with optional groups of three, then `decimals` places.
void AppendFixed(std::string& out, const Number& n, int decimals, bool grouped) {
    int next = 0;
    if (n.scale > 0) {
        for (int i = 0; i < n.scale; ++i) {
            out += DigitAt(n, next++);
            // A comma follows while a multiple of three digits is left: for scale 7, after the
            // first and fourth, as in 1,234,567.
            const int left = n.scale - 1 - i;
            if (grouped && left > 0 && left % 3 == 0) out += ',';
        }
    } else {
        out += '0';
    }
    if (decimals <= 0) return;
    out += '.';
    int pos = n.scale;
    // A negative scale is the number of zeros after the point: "12" with scale -2 and four
    // decimals gives 0.0012.
    for (; pos < 0 && decimals > 0; ++pos, --decimals) out += '0';
    for (; decimals > 0; --decimals) out += DigitAt(n, next++);
}

void AppendExponent(std::string& out, int exponent, char expChar) {
    out += expChar;
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
}

// "G": fixed notation unless the exponent is beyond maxDigits or below -4.
void AppendGeneral(std::string& out, const Number& n, int maxDigits, char expChar) {
    int digPos = n.scale;
    bool scientific = false;
    // 0.0001 has scale -3 and stays fixed; 0.00001 has scale -4 and becomes 1E-05. With maxDigits
    // 15, 10^15 has scale 16 and becomes 1E+15.
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    int next = 0;
    const int len = static_cast<int>(n.digits.size());
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out += next < len ? n.digits[next++] : '0';
    } else {
        out += '0';
    }
    if (next < len || digPos < 0) {
        out += '.';
        for (; digPos < 0; ++digPos) out += '0';
        while (next < len) out += n.digits[next++];
    }
    if (scientific) AppendExponent(out, n.scale - 1, expChar);
}

struct Standard {
    char letter = 0;     // 0: a custom format
    int precision = -1;  // -1: none given
};

// A letter alone or followed only by digits is a standard format, and an empty text means "G".
// Anything else returns letter 0: "D5" is standard, "0.00" and "D5x" are custom. Testing the
// precision after each digit also keeps it from overflowing.
Standard ParseStandard(std::string_view format) {
    if (format.empty()) return {'G', -1};
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return {};
    if (format.size() == 1) return {c, -1};
    int precision = 0;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return {};
        precision = precision * 10 + (format[i] - '0');
        if (precision > kMaxPrecision) throw FormatError("format precision too large");
    }
    return {c, precision};
}

[[noreturn]] void Unsupported(std::string_view format) {
    throw FormatError("unsupported number format \"" + std::string(format) + "\"");
}

// ---------------------------------------------------------------------------
// Custom formats

// Start of section 0 (positive), 1 (negative) or 2 (zero); 0 when absent.
size_t FindSection(std::string_view format, int section) {
    if (section == 0) return 0;
    for (size_t i = 0; i < format.size();) {
        const char ch = format[i++];
        // A ';' in quotes or after a backslash does not end a section. ScanSection and
        // FormatCustom skip the same way, and the three must agree on where sections end.
        if (ch == '\'' || ch == '"') {
            while (i < format.size() && format[i++] != ch) {
            }
        } else if (ch == '\\') {
            if (i < format.size()) ++i;
        } else if (ch == ';') {
            if (--section != 0) continue;
            // An empty section falls back to the first: in "0;;zero", section 1 gives offset 0 and
            // section 2 gives 3.
            if (i < format.size() && format[i] != ';') return i;
            return 0;
        }
    }
    return 0;
}

// "#,##0.00" scans to digitCount 6, decimalPos 4, firstDigit 3, lastDigit 6 and grouped.
struct SectionInfo {
    int digitCount = 0;      // '0' and '#' placeholders
    int decimalPos = -1;     // placeholders before the decimal point
    int firstDigit = std::numeric_limits<int>::max();  // first '0'
    int lastDigit = 0;       // one past the last '0'
    int scaleAdjust = 0;     // powers of ten added by '%' and scaling commas
    bool grouped = false;
};

SectionInfo ScanSection(std::string_view format, size_t start) {
    SectionInfo s;
    int thousandPos = -1;
    int thousandCount = 0;
    for (size_t i = start; i < format.size() && format[i] != ';';) {
        const char ch = format[i++];
        switch (ch) {
            case '#': ++s.digitCount; break;
            case '0':
                if (s.firstDigit == std::numeric_limits<int>::max()) s.firstDigit = s.digitCount;
                ++s.digitCount;
                s.lastDigit = s.digitCount;
                break;
            case '.':
                if (s.decimalPos < 0) s.decimalPos = s.digitCount;
                break;
            case ',':
                // Commas count only after a placeholder and before the point. Repeats at one place
                // add up; a comma at a later place marks the earlier one as grouping. So "0,,"
                // adjusts the scale by -6, and "#,##0," both groups and adjusts by -3.
                if (s.digitCount > 0 && s.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == s.digitCount) {
                            ++thousandCount;
                            break;
                        }
                        s.grouped = true;
                    }
                    thousandPos = s.digitCount;
                    thousandCount = 1;
                }
                break;
            case '%': s.scaleAdjust += 2; break;
            case '\'':
            case '"':
                while (i < format.size() && format[i++] != ch) {
                }
                break;
            case '\\':
                if (i < format.size()) ++i;
                break;
            default: break;
        }
    }
    if (s.decimalPos < 0) s.decimalPos = s.digitCount;
    if (thousandPos >= 0) {
        // Commas right before the decimal point divide by 1000 each.
        if (thousandPos == s.decimalPos)
            s.scaleAdjust -= thousandCount * 3;
        else
            s.grouped = true;
    }
    return s;
}

// .NET's custom ("picture") formatting; the comments keep its variable names.
std::string FormatCustom(Number n, std::string_view format) {
    size_t section = FindSection(format, n.digits.empty() ? 2 : n.negative ? 1 : 0);
    SectionInfo info;
    while (true) {
        info = ScanSection(format, section);
        if (n.digits.empty()) {
            n.scale = 0;
            break;
        }
        n.scale += info.scaleAdjust;
        // Keeps the integer digits plus one for each placeholder after the point: 0.256 under "0%"
        // has scale 2 by now, keeps two digits and reads 26%.
        Round(n, n.scale + info.digitCount - info.decimalPos, false);
        if (n.digits.empty()) {
            // Rounded to zero: the zero section, if there is one, applies.
            const size_t zero = FindSection(format, 2);
            // 0.001 under "0.00;;zero" is scanned again here and reads zero. The second pass has
            // no digits and breaks early, so the scale is not adjusted twice.
            if (zero != section) {
                section = zero;
                continue;
            }
        }
        break;
    }

    // Places counted from the point between which zeros are forced: 1 and -2 for "#,##0.00".
    const int firstDigit = info.firstDigit < info.decimalPos ? info.decimalPos - info.firstDigit : 0;
    const int lastDigit = info.lastDigit > info.decimalPos ? info.decimalPos - info.lastDigit : 0;
    // digPos is the place of the next digit and reaches 0 at the point. adjust is integer digits
    // minus integer placeholders: 4 for 12345 under "0", -3 for 5 under "#,##0", where three
    // placeholders stay empty.
    int digPos = std::max(n.scale, info.decimalPos);
    int adjust = n.scale - info.decimalPos;

    // Positions (counted from the decimal point) after which a comma goes.
    std::vector<int> separators;
    if (info.grouped) {
        // A negative adjust takes the empty places off again, so 5 under "#,##0" gets no comma.
        // Under "0,000" firstDigit is 4, and it reads 0,005.
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        const int numDigits = std::max(firstDigit, totalDigits);
        for (int group = 3; numDigits > group; group += 3) separators.push_back(group);
    }
    int sepIndex = static_cast<int>(separators.size()) - 1;

    std::string out;
    // A negative section supplies its own sign: -5 under "0;(0)" reads (5). Scale 0 waits until
    // the end, when it is known whether there is text to put a minus before.
    if (n.negative && section == 0 && n.scale != 0) out += '-';

    auto emitDigit = [&](char digit) {
        out += digit;
        if (sepIndex >= 0 && digPos > 1 && digPos == separators[sepIndex] + 1) {
            out += ',';
            --sepIndex;
        }
    };

    int next = 0;
    const int len = static_cast<int>(n.digits.size());
    bool decimalWritten = false;
    for (size_t i = section; i < format.size() && format[i] != ';';) {
        const char ch = format[i++];
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: the first placeholder takes them all.
            for (; adjust > 0; --adjust, --digPos) emitDigit(next < len ? n.digits[next++] : '0');
        }
        switch (ch) {
            case '#':
            case '0': {
                char digit = 0;
                if (adjust < 0) {
                    ++adjust;
                    digit = digPos <= firstDigit ? '0' : 0;
                } else {
                    // After the last digit, zeros go only as far as the last '0' placeholder: 5
                    // under "0.0#" reads 5.0.
                    digit = next < len ? n.digits[next++] : digPos > lastDigit ? '0' : 0;
                }
                if (digit) emitDigit(digit);
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;  // repeated points are not echoed
                // No point is left dangling: under "0.##", 3 reads 3 and 3.5 reads 3.5.
                if (lastDigit < 0 || (info.decimalPos < info.digitCount && next < len)) {
                    out += '.';
                    decimalWritten = true;
                }
                break;
            case '%': out += '%'; break;
            case ',': break;
            case '\'':
            case '"':
                while (i < format.size() && format[i] != ch) out += format[i++];
                if (i < format.size()) ++i;
                break;
            case '\\':
                if (i < format.size()) out += format[i++];
                break;
            default: out += ch; break;
        }
    }
    // Minus zero under "#" writes nothing, and the test on out keeps it from becoming a lone
    // minus.
    if (n.negative && section == 0 && n.scale == 0 && !out.empty()) out.insert(out.begin(), '-');
    return out;
}

// ---------------------------------------------------------------------------
// Standard formats

std::string FormatStandard(Number n, Standard spec, int shortestMinDigits) {
    std::string out;
    // Clearing bit 0x20 makes an ASCII letter upper case; spec.letter keeps the case that picks
    // 'e' or 'E'.
    const char upper = static_cast<char>(spec.letter & ~0x20);
    switch (upper) {
        case 'G': {
            const int maxDigits = spec.precision > 0
                                      ? spec.precision
                                      : std::max(static_cast<int>(n.digits.size()), shortestMinDigits);
            Round(n, maxDigits, true);
            if (n.negative) out += '-';
            AppendGeneral(out, n, maxDigits, spec.letter == 'g' ? 'e' : 'E');
            return out;
        }
        case 'D': {
            // 1500, held as "15" with scale 4, gets its two zeros back before padding, so "D6"
            // gives 001500. This needs a scale no smaller than the digit count, which integers
            // have; FormatReal refuses "D".
            const int width = std::max(spec.precision, 1);
            if (n.negative) out += '-';
            const std::string digits =
                n.digits.empty() ? "0" : n.digits + std::string(static_cast<size_t>(n.scale) - n.digits.size(), '0');
            if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
            out += digits;
            return out;
        }
        case 'F':
        case 'N': {
            const int decimals = spec.precision < 0 ? 2 : spec.precision;
            Round(n, n.scale + decimals, true);
            if (n.negative) out += '-';
            AppendFixed(out, n, decimals, upper == 'N');
            return out;
        }
        case 'P': {
            const int decimals = spec.precision < 0 ? 2 : spec.precision;
            // Two steps of scale multiply by 100: 0.1234 reads 12.34 %. Zero must keep scale 0, or
            // it would print two integer zeros.
            if (!n.digits.empty()) n.scale += 2;
            Round(n, n.scale + decimals, true);
            if (n.negative) out += '-';
            AppendFixed(out, n, decimals, true);
            out += " %";
            return out;
        }
        default: return {};
    }
}

std::string FormatInteger(Number n, std::string_view format) {
    const Standard spec = ParseStandard(format);
    if (spec.letter == 0) return FormatCustom(std::move(n), format);
    switch (spec.letter & ~0x20) {
        case 'G':
            // A bare "G" prints integers in full, without an exponent. Under "G2", 1250 is rounded
            // below to "13" and reads 1.3E+03.
            if (spec.precision <= 0) return FormatStandard(std::move(n), {'D', -1}, 0);
            {
                // Integers round their exact digits half away from zero.
                Round(n, spec.precision, false);
                return FormatStandard(std::move(n), spec, 0);
            }
        case 'D':
        case 'F':
        case 'N':
        case 'P': return FormatStandard(std::move(n), spec, 0);
        default: Unsupported(format);
    }
}

template <class T>
std::string FormatReal(T value, std::string_view format) {
    constexpr bool isDouble = std::is_same_v<T, double>;
    // Tested before the format is parsed, so even a format that would throw gives these texts.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const Standard spec = ParseStandard(format);
    // Custom formats round twice: 2.675 is stored slightly low, but 15 digits restore "2675", so
    // "0.00" gives 2.68 where "F2" gives 2.67.
    if (spec.letter == 0)
        return FormatCustom(Significant(value, isDouble ? kDoubleCustomDigits : kSingleCustomDigits), format);
    const int shortestMin = isDouble ? kDoubleShortestMinDigits : kSingleShortestMinDigits;
    const bool lower = spec.letter >= 'a';
    Number n;
    switch (spec.letter & ~0x20) {
        case 'G':
            if (spec.precision > 0) {
                n = Significant(value, spec.precision);
                break;
            }
            [[fallthrough]];
        case 'R':
            // The shortest text that reads back as the same value.
            n = Shortest(value);
            n.negative = std::signbit(value);
            return FormatStandard(std::move(n), {lower ? 'g' : 'G', -1}, shortestMin);
        case 'F':
        case 'N': n = Fixed(value, spec.precision < 0 ? 2 : spec.precision); break;
        // Two more places, since FormatStandard multiplies by 100: 0.12345 under "P1" is rounded
        // to 0.123 and reads 12.3 %.
        case 'P': n = Fixed(value, (spec.precision < 0 ? 2 : spec.precision) + 2); break;
        default: Unsupported(format);
    }
    return FormatStandard(std::move(n), spec, shortestMin);
}

}  // namespace

std::string FormatSigned(int64_t value, std::string_view format) { return FormatInteger(FromSigned(value), format); }
std::string FormatUnsigned(uint64_t value, std::string_view format) { return FormatInteger(FromUnsigned(value, false), format); }
std::string FormatDouble(double value, std::string_view format) { return FormatReal(value, format); }
// Not widened to double first, so 0.1f reads 0.1 and not 0.10000000149011612.
std::string FormatFloat(float value, std::string_view format) { return FormatReal(value, format); }

}  // namespace platform::NumberFormat
