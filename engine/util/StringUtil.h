#pragma once
// Numbers and flags parsed from text with a default, and numbers written with
// thousands separators or a thousands unit (K, M, B, T). Nothing here throws.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class StringUtil {
public:
    // Index = power of 1000; 4 is the highest unit.
    static constexpr std::array<std::string_view, 5> UNIT_THOUSANDS = {"", "K", "M", "B", "T"};

    // The number the text holds (surrounding spaces and a leading sign allowed);
    // dv when the text is empty or does not parse.
    static int32_t ParseInt(std::string_view str, int32_t dv);
    static int64_t ParseLong(std::string_view str, int64_t dv);
    static uint64_t ParseULong(std::string_view str, uint64_t dv);
    static float ParseFloat(std::string_view str, float dv);
    static double ParseDouble(std::string_view str, double dv);
    // "True" or "False" in any letter case; dv for anything else.
    static bool ParseBoolean(std::string_view str, bool dv);

    // The text as ASCII bytes, one per character ('?' for a character outside
    // ASCII); none for an empty text.
    static std::optional<std::vector<uint8_t>> GetBytes(std::string_view str);

    // One byte per two hexadecimal digits. An odd number of digits or a pair
    // that is not hexadecimal is logged as an error and gives none.
    static std::optional<std::vector<uint8_t>> ConvertHexStringToByteArray(std::string_view hexString);

    // Digits grouped by three with commas ("{0:#,##0}"). The text form parses
    // the text as an unsigned number first (0 when it does not parse) and gives
    // the empty text for an empty text.
    static std::string ToComma(std::string_view str);
    static std::string ToComma(const char* str) { return ToComma(std::string_view(str ? str : "")); }
    static std::string ToComma(uint64_t value);
    static std::string ToComma(int32_t value);
    static std::string ToComma(int64_t value);

    // The value with a thousands unit: 2500 -> "2.5K" (decimals cut, not
    // rounded). Values below unitMinValue or below the minUnitLevel-th step are
    // written plainly with separators; the unit never exceeds maxUnitLevel.
    static std::string ToUnit(int64_t value, int64_t unitMinValue, int64_t decimalPlace, int32_t minUnitLevel,
                              int32_t maxUnitLevel);
};
