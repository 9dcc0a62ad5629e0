/*
 * Pins the text helpers at their edges: number parsing that falls back to a given default, byte
 * conversion, comma grouping and short units. The helpers are called directly and share no state
 * in these tests; only the odd-length hex case also looks at the log.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/util/StringUtil.h"

TEST(StringUtil, ParsingWithDefaults) {
    EXPECT_EQ(StringUtil::ParseInt(" 42 ", 0), 42);
    EXPECT_EQ(StringUtil::ParseInt("+7", 0), 7);
    EXPECT_EQ(StringUtil::ParseInt("-7", 0), -7);
    EXPECT_EQ(StringUtil::ParseInt("2147483648", 9), 9) << "beyond 32 bits";
    // Leading digits are not enough: the whole text must be a number, or the default is returned.
    EXPECT_EQ(StringUtil::ParseInt("12abc", 9), 9);
    EXPECT_EQ(StringUtil::ParseInt("", 9), 9);
    EXPECT_EQ(StringUtil::ParseLong("2147483648", 9), 2147483648);
    EXPECT_EQ(StringUtil::ParseULong("18446744073709551615", 9), UINT64_MAX);
    // C's strtoull would wrap this to a huge value; here a minus sign yields the default.
    EXPECT_EQ(StringUtil::ParseULong("-5", 9), 9u);
    EXPECT_FLOAT_EQ(StringUtil::ParseFloat("1.25", 0), 1.25f);
    EXPECT_DOUBLE_EQ(StringUtil::ParseDouble("-2.5e3", 0), -2500);
    EXPECT_DOUBLE_EQ(StringUtil::ParseDouble("1,5", 9), 9);

    struct Case { const char* text; bool dv; bool expected; };
    // Only "true" and "false" in any case count as answers. "yes" appears with both defaults to
    // show that the default decides.
    const Case cases[] = {{"true", false, true}, {"TRUE", false, true}, {"False", true, false},
                          {"yes", false, false}, {"yes", true, true}, {"", true, true}, {"1", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtil::ParseBoolean(c.text, c.dv), c.expected);
    }
}

TEST(StringUtil, BytesFromTextAndHex) {
    EXPECT_FALSE(StringUtil::GetBytes("").has_value());
    EXPECT_EQ(StringUtil::GetBytes("Ab"), (std::vector<uint8_t>{'A', 'b'}));
    // The spade takes three bytes in UTF-8 yet becomes a single question mark, so replacement goes
    // by character.
    EXPECT_EQ(StringUtil::GetBytes("a\u2660b"), (std::vector<uint8_t>{'a', '?', 'b'})) << "one ? per character";

    EXPECT_EQ(StringUtil::ConvertHexStringToByteArray("0aFF"), (std::vector<uint8_t>{10, 255}));
    // Empty hex text is a valid empty array, unlike GetBytes above, which returns no value for
    // empty text.
    EXPECT_EQ(StringUtil::ConvertHexStringToByteArray(""), std::vector<uint8_t>{});
    engine_test::LogCapture log;
    EXPECT_FALSE(StringUtil::ConvertHexStringToByteArray("abc").has_value());
    EXPECT_TRUE(log.Contains("The binary key cannot have an odd number of digits: abc"));
    EXPECT_FALSE(StringUtil::ConvertHexStringToByteArray("zz").has_value());
}

TEST(StringUtil, Commas) {
    EXPECT_EQ(StringUtil::ToComma(uint64_t{1234567}), "1,234,567");
    EXPECT_EQ(StringUtil::ToComma(int32_t{-1234}), "-1,234");
    EXPECT_EQ(StringUtil::ToComma(int64_t{999}), "999");
    EXPECT_EQ(StringUtil::ToComma("1234567"), "1,234,567");
    EXPECT_EQ(StringUtil::ToComma("-5"), "0") << "the text is read as an unsigned number";
    EXPECT_EQ(StringUtil::ToComma(""), "");
}

TEST(StringUtil, UnitsCutRatherThanRound) {
    struct Case { int64_t value, unitMin, decimals; int32_t minLevel, maxLevel; const char* expected; };
    // Extra digits are cut, so 2599 gives 2.5K, and trailing zeros go, so 1.50M prints as 1.5M.
    // The levels bound the unit: a maximum of 1 keeps 5000000 in K, and a minimum of 2 leaves 1500
    // without one.
    const Case cases[] = {
        {2500, 1000, 1, 1, 4, "2.5K"},
        {2599, 1000, 1, 1, 4, "2.5K"},
        {-1500000, 1000, 2, 1, 4, "-1.5M"},
        {999, 1000, 1, 0, 4, "999"},
        {5000000, 0, 0, 1, 1, "5,000K"},
        {5000500, 0, 1, 1, 1, "5,000.5K"},
        {1500, 0, 0, 2, 4, "1,500"},
        {1234567890123, 0, 2, 0, 4, "1.23T"},
        {2000000000000000000, 0, 0, 0, 4, "2,000,000T"},
        {0, 0, 1, 0, 4, "0"},
        {1000, 0, 3, 1, 4, "1K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(StringUtil::ToUnit(c.value, c.unitMin, c.decimals, c.minLevel, c.maxLevel), c.expected);
    }
}
