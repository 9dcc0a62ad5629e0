/*
 * Turns text into numbers, flags and bytes, and numbers into grouped or shortened text. The
 * numeric parsers share one template that yields a value or nothing, and each public method
 * replaces nothing with the caller's default. ToUnit works on the magnitude and puts the sign back
 * at the end, so negative values are cut and grouped like positive ones. No state is kept between
 * calls.
 */
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Hex.h"
#include "platform/core/Log.h"

namespace {

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A number that fills the whole trimmed text; a leading '+' is allowed.
template <typename T>
std::optional<T> ParseWhole(std::string_view str) {
    // from_chars skips no whitespace and takes no '+', so both are removed first.
    str = Trim(str);
    if (!str.empty() && str.front() == '+') str.remove_prefix(1);
    if (str.empty()) return std::nullopt;
    T value{};
    const auto result = std::from_chars(str.data(), str.data() + str.size(), value);
    // Both checks matter: "12abc" parses without an error but stops at 'a', and a value too large
    // for T, such as "3000000000" for int32_t, reports an error.
    if (result.ec != std::errc() || result.ptr != str.data() + str.size()) return std::nullopt;
    return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so a mere prefix such as "tru" does not match.
    // Only A to Z are folded, whatever the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The shortest decimal text of a non-negative number, never in exponent form.
std::string FixedText(double value) {
    // Fixed form can need over 300 characters for a very large or very small double; 512 holds any
    // finite one, so the result needs no size check.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

uint64_t Magnitude(int64_t value) {
    // Subtracting in unsigned arithmetic gives the lowest int64_t its true magnitude,
    // 9223372036854775808, where negating it as signed would overflow.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

int32_t StringUtil::ParseInt(std::string_view str, int32_t dv) { return ParseWhole<int32_t>(str).value_or(dv); }
int64_t StringUtil::ParseLong(std::string_view str, int64_t dv) { return ParseWhole<int64_t>(str).value_or(dv); }
uint64_t StringUtil::ParseULong(std::string_view str, uint64_t dv) { return ParseWhole<uint64_t>(str).value_or(dv); }
float StringUtil::ParseFloat(std::string_view str, float dv) { return ParseWhole<float>(str).value_or(dv); }
double StringUtil::ParseDouble(std::string_view str, double dv) { return ParseWhole<double>(str).value_or(dv); }

bool StringUtil::ParseBoolean(std::string_view str, bool dv) {
    str = Trim(str);
    if (EqualsIgnoreCase(str, "true")) return true;
    if (EqualsIgnoreCase(str, "false")) return false;
    return dv;
}

std::optional<std::vector<uint8_t>> StringUtil::GetBytes(std::string_view str) {
    if (str.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(str.size());
    for (size_t i = 0; i < str.size(); ++i) {
        const auto c = static_cast<unsigned char>(str[i]);
        if (c < 0x80) {
            bytes.push_back(c);
            continue;
        }
        // One '?' per character outside ASCII: skip the rest of its UTF-8 sequence.
        bytes.push_back('?');
        while (i + 1 < str.size() && (static_cast<unsigned char>(str[i + 1]) & 0xC0) == 0x80) ++i;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> StringUtil::ConvertHexStringToByteArray(std::string_view hexString) {
    if (hexString.size() % 2 != 0) {
        LUMO_LOG_ERROR(platform::Format("The binary key cannot have an odd number of digits: {0}", hexString));
        return std::nullopt;
    }
    const auto bytes = platform::FromHex(hexString);
    if (!bytes) {
        LUMO_LOG_ERROR(platform::Format("The binary key holds a pair that is not hexadecimal: {0}", hexString));
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::string StringUtil::ToComma(std::string_view str) {
    if (str.empty()) return {};
    // Text with a minus sign is not an unsigned number, so "-5" comes out as "0", while "1234567"
    // gives "1,234,567".
    return ToComma(ParseULong(str, 0));
}

std::string StringUtil::ToComma(uint64_t value) { return platform::Format("{0:#,##0}", value); }
std::string StringUtil::ToComma(int32_t value) { return platform::Format("{0:#,##0}", value); }
std::string StringUtil::ToComma(int64_t value) { return platform::Format("{0:#,##0}", value); }

std::string StringUtil::ToUnit(int64_t value, int64_t unitMinValue, int64_t decimalPlace, int32_t minUnitLevel,
                               int32_t maxUnitLevel) {
    const uint64_t m = Magnitude(value);
    const std::string sign = value < 0 ? "-" : "";

    int k = 0;
    // Counts the powers of 1000 reached: 999 gives 0, 2500 gives 1. Stopping at 5 keeps step at
    // 10^18 or less, so it cannot wrap.
    for (uint64_t step = 1000; k < 5 && m >= step; step *= 1000) ++k;

    const bool belowMin = unitMinValue > 0 && m < static_cast<uint64_t>(unitMinValue);
    // From 10^15 up (k is 5) a unit is used whatever the two minimums say.
    if (k < 5 && (k < minUnitLevel || belowMin)) return sign + ToComma(m);

    // A low maxUnitLevel leaves a large number before the unit: 2500000 with a maximum of 1
    // becomes 2500 K.
    const int u = std::max(0, std::min({k, 4, maxUnitLevel}));
    const double scale = std::pow(10.0, static_cast<double>(decimalPlace));
    double x = static_cast<double>(m) / std::pow(1000.0, u);
    // With one decimal, 2590 is 2.59, then 25.9, cut to 25, and ends as 2.5.
    x = std::trunc(x * scale) / scale;
    const std::string_view unit = UNIT_THOUSANDS[static_cast<size_t>(u)];

    const std::string text = FixedText(x);
    if (x < 1000) return sign + text + std::string(unit);

    const auto point = text.find('.');
    // Only the whole part is grouped: 1234567.8 becomes "1,234,567" and gets its decimals back
    // below. Without a point, substr takes the whole text.
    const std::string grouped = ToComma(std::string_view(text).substr(0, point));
    if (decimalPlace > 0 && point != std::string::npos) {
        return sign + platform::Format("{0}.{1}{2}", grouped, text.substr(point + 1), unit);
    }
    return sign + platform::Format("{0}{1}", grouped, unit);
}
