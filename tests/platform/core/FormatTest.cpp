/*
 * Runs format strings with their arguments through Format and compares the text with a fixed
 * expectation. Rows of a table hold the calls as closures, so one loop can run calls whose
 * argument types and counts differ. A second table holds malformed strings and has to end in
 * FormatError row by row. Between them, a short test goes through FormatValue and
 * DateTime::ToString, which take a bare format without braces or index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"

using platform::DateTime;
using platform::DateTimeKind;
using platform::Format;
using platform::FormatError;
using platform::TimeSpan;

namespace {

// One row of the table. The call is stored rather than its result, so it runs inside the loop,
// where a failure can be traced to its row.
struct Case {
    const char* name;
    // The date rows capture local DateTime values by reference, so the closures are valid only
    // inside the test that builds them. Backslashes in the format strings are doubled for C++:
    // mm\\:ss reaches Format as mm\:ss, where the remaining backslash makes the colon a literal.
    std::function<std::string()> run;
    // Compared as whole text, so spaces from alignment, the sign of a negative zero and the space
    // before a percent sign all count.
    const char* expected;
};

// Every expected text is what .NET (Core 3.0 and later) prints in the invariant culture.
TEST(Format, MatchesDotNetInvariantOutput) {
    // Month, day, hour on the 12-hour clock, minute and second are single digits here, which tells
    // padded from unpadded parts: M/d/yy h:m:s gives 3/9/24 2:5:7, while MM and dd give 03 and 09.
    // The 89 milliseconds need a leading zero, 089, under both fff and FFF.
    const DateTime afternoon(2024, 3, 9, 14, 5, 7, 89);
    // The Utc kind is what puts the Z at the end of the round trip text. Hour 15 becomes 03 under
    // hh, and with no tt in that format nothing marks the afternoon.
    const DateTime seasonEnd(2021, 3, 8, 15, 0, 0, DateTimeKind::Utc);
    // Hour 0 prints as 12 under hh. The zero fraction shows that FFF drops trailing zeros and,
    // when nothing is left, the point before it: ss.FFF gives 00.
    const DateTime midnight(2021, 3, 8);
    // The same number can round differently by kind of format. For 2.25, the custom 0.0 gives 2.3,
    // but f1 sees an exact tie and goes to the even 2.2. For 1.005, the custom 0.00 works on the
    // decimal digits and gives 1.01, while F2 sees the stored double, slightly below 1.005, and
    // gives 1.00. Commas at the end of the digits divide by 1000 each: 0,, turns 1234567890 into
    // 1234.56789, printed as 1235. Width counts characters, not bytes, so a three-byte Korean
    // syllable in width 3 gets two spaces.
    const Case cases[] = {
        // composite basics
        {"plain index", [] { return Format("{0}", 5); }, "5"},
        {"two items", [] { return Format("{0}{1}", "card_", 12); }, "card_12"},
        {"repeated and out of order", [] { return Format("{1}-{0}-{1}", "a", "b"); }, "b-a-b"},
        {"no items", [] { return Format("KEY_TITLE"); }, "KEY_TITLE"},
        {"escaped braces", [] { return Format("{{{0}}} }}{{", 7); }, "{7} }{"},
        {"right aligned", [] { return Format("[{0,5}]", 42); }, "[   42]"},
        {"left aligned", [] { return Format("[{0,-5}]", 42); }, "[42   ]"},
        {"alignment and format", [] { return Format("[{0,6:0.0}]", 2.25); }, "[   2.3]"},
        {"alignment counts characters", [] { return Format("[{0,3}]", "별"); }, "[  별]"},
        {"text ignores format", [] { return Format("{0:00}", std::string("ab")); }, "ab"},
        {"char", [] { return Format("{0}{1}", 'x', 'y'); }, "xy"},
        {"booleans", [] { return Format("{0}/{1}", true, false); }, "True/False"},
        {"utf-8 literal", [] { return Format("{0:0000}년 {1:00}월", 2024, 3); }, "2024년 03월"},
        // integers
        {"int64 min", [] { return Format("{0}", std::numeric_limits<int64_t>::min()); }, "-9223372036854775808"},
        {"uint64 max", [] { return Format("{0}", std::numeric_limits<uint64_t>::max()); }, "18446744073709551615"},
        {"00 pads", [] { return Format("card_red_num{0:00}", 0); }, "card_red_num00"},
        {"00 keeps longer", [] { return Format("{0:00}", 123); }, "123"},
        {"00 negative", [] { return Format("{0:00}", -5); }, "-05"},
        {"0000 year", [] { return Format("{0:0000}", 7); }, "0007"},
        {"timer", [] { return Format("{0:00}:{1:00}", 3, 9); }, "03:09"},
        {"D2", [] { return Format("{0:D2}", 5); }, "05"},
        {"D negative", [] { return Format("{0:D}", -12); }, "-12"},
        {"N0 int", [] { return Format("{0:N0}", 1234567); }, "1,234,567"},
        {"F2 int", [] { return Format("{0:F2}", 3); }, "3.00"},
        {"G3 int rounds half away", [] { return Format("{0:G3}", 12350); }, "1.24E+04"},
        {"#,##0 groups", [] { return Format("{0:#,##0}", 1234567); }, "1,234,567"},
        {"#,##0 small", [] { return Format("{0:#,##0}", 999); }, "999"},
        {"#,##0 zero", [] { return Format("{0:#,##0}", 0); }, "0"},
        {"#,##0 negative", [] { return Format("{0:#,##0}", -1234); }, "-1,234"},
        {"#,##0 unsigned", [] { return Format("{0:#,##0}", uint64_t{18446744073709551615u}); },
         "18,446,744,073,709,551,615"},
        {"0,0 groups", [] { return Format("{0:0,0}", 1234567); }, "1,234,567"},
        {"0,0 pads to two", [] { return Format("{0:0,0}", 5); }, "05"},
        {"0,0 thousand", [] { return Format("{0:0,0}", 1000); }, "1,000"},
        {"# zero is empty", [] { return Format("[{0:#}]", 0); }, "[]"},
        {"scaling commas", [] { return Format("{0:0,,}M", 1234567890); }, "1235M"},
        {"sections", [] { return Format("{0:0;(0);zero}|{1:0;(0);zero}", -5, 0); }, "(5)|zero"},
        {"quoted and escaped literals", [] { return Format("{0:\\#0' pts'}", 5); }, "#5 pts"},
        {"percent custom", [] { return Format("{0:0%}", 0.25); }, "25%"},
        // floats and doubles: shortest round trip without a format
        {"float shortest", [] { return Format("{0}", 1.15f); }, "1.15"},
        {"float tenth", [] { return Format("{0}", 0.1f); }, "0.1"},
        {"float 1e7 scientific", [] { return Format("{0}", 1e7f); }, "1E+07"},
        {"float all digits fixed", [] { return Format("{0}", 16777216.0f); }, "16777216"},
        {"double sum", [] { return Format("{0}", 0.1 + 0.2); }, "0.30000000000000004"},
        {"double third", [] { return Format("{0}", 1.0 / 3); }, "0.3333333333333333"},
        {"double integral", [] { return Format("{0}", 60.0); }, "60"},
        {"double 15 digits", [] { return Format("{0}", 123456789012345.0); }, "123456789012345"},
        {"double 1e15", [] { return Format("{0}", 1e15); }, "1E+15"},
        {"double small fixed", [] { return Format("{0}", 0.0001); }, "0.0001"},
        {"double small scientific", [] { return Format("{0}", 0.00001); }, "1E-05"},
        {"negative zero", [] { return Format("{0}", -0.0); }, "-0"},
        {"NaN", [] { return Format("{0:0.00}", std::numeric_limits<double>::quiet_NaN()); }, "NaN"},
        {"infinity", [] { return Format("{0}", -std::numeric_limits<float>::infinity()); }, "-Infinity"},
        {"R", [] { return Format("{0:R}", 2.5); }, "2.5"},
        {"G4", [] { return Format("{0:G4}", 3.14159); }, "3.142"},
        // custom formats round the decimal half away from zero
        {"0 rounds 2.5 up", [] { return Format("{0:0}", 2.5); }, "3"},
        {"0 rounds 0.5 up", [] { return Format("{0:0}", 0.5); }, "1"},
        {"0 rounds -2.5 away", [] { return Format("{0:0}", -2.5); }, "-3"},
        {"0.00 exact tie", [] { return Format("{0:0.00}", 0.125); }, "0.13"},
        {"0.00 decimal tie", [] { return Format("{0:0.00}", 1.005); }, "1.01"},
        {"0.00 float", [] { return Format("{1:0.00}", "x", 2.5f); }, "2.50"},
        {"0.0 float tie", [] { return Format("{0:0.0}", 1.15f); }, "1.2"},
        {"00.00", [] { return Format("{0:00.00}", 3.14159); }, "03.14"},
        {"00.00 carries", [] { return Format("{0:00.00}", 9.999); }, "10.00"},
        {"0.## trims", [] { return Format("{0:0.##}|{1:0.##}", 1.5, 2.0); }, "1.5|2"},
        {"#,##0 double", [] { return Format("{0:#,##0}", 1234.5); }, "1,235"},
        {"#,##0.00", [] { return Format("{0:#,##0.00}", 1234.5); }, "1,234.50"},
        {"negative rounding to zero keeps sign", [] { return Format("{0:0.00}", -0.001); }, "-0.00"},
        // standard formats round the exact binary value, ties to even
        {"f1", [] { return Format("{0:f1}", 12.34); }, "12.3"},
        {"f1 exact tie to even", [] { return Format("{0:f1}", 2.25); }, "2.2"},
        {"f1 float below tie", [] { return Format("{0:f1}", 1.15f); }, "1.1"},
        {"F2 binary below tie", [] { return Format("{0:F2}", 1.005); }, "1.00"},
        {"F2 pads", [] { return Format("{0:F2}", 1234.5); }, "1234.50"},
        {"F0", [] { return Format("{0:F0}", 2.7); }, "3"},
        {"F negative zero", [] { return Format("{0:F2}", -0.001); }, "-0.00"},
        {"N2", [] { return Format("{0:N2}", 1234567.891); }, "1,234,567.89"},
        {"P2", [] { return Format("{0:P2}", 0.1234); }, "12.34 %"},
        {"P2 groups", [] { return Format("{0:P2}", 12.3456); }, "1,234.56 %"},
        {"P2 int", [] { return Format("{0:P2}", 1); }, "100.00 %"},
        {"P0 negative", [] { return Format("{0:P0}", -0.05f); }, "-5 %"},
        // dates
        {"ad key", [&] { return Format("{0:yyyy-MM-dd HH:mm:ss}", afternoon); }, "2024-03-09 14:05:07"},
        {"season key 12-hour", [&] { return Format("{0:yyyy/MM/dd hh:mm:ss}", seasonEnd); }, "2021/03/08 03:00:00"},
        {"midnight is 12", [&] { return Format("{0:hh:mm}", midnight); }, "12:00"},
        {"short parts", [&] { return Format("{0:M/d/yy h:m:s tt}", afternoon); }, "3/9/24 2:5:7 PM"},
        {"fractions", [&] { return Format("{0:ss.fff}|{0:ss.FFF}|{1:ss.FFF}", afternoon, midnight); }, "07.089|07.089|00"},
        {"packed stamp", [&] { return Format("{0:yyyyMMddHHmmss}", afternoon); }, "20240309140507"},
        {"default date", [&] { return Format("{0}", afternoon); }, "03/09/2024 14:05:07"},
        {"names", [&] { return Format("{0:dddd, MMMM d} {0:ddd MMM}", afternoon); }, "Saturday, March 9 Sat Mar"},
        {"quoted date literal", [&] { return Format("{0:HH'h'mm\\m}", afternoon); }, "14h05m"},
        {"round trip o", [&] { return Format("{0:o}", seasonEnd); }, "2021-03-08T15:00:00.0000000Z"},
        {"sortable s", [&] { return Format("{0:s}", afternoon); }, "2024-03-09T14:05:07"},
        {"single custom %d", [&] { return Format("{0:%d}", afternoon); }, "9"},
        {"korean stamp", [&] { return Format("{0:yyyy년MM월dd일HH시mm분ss초}", afternoon); },
         "2024년03월09일14시05분07초"},
        // time spans
        {"span default", [] { return Format("{0}", TimeSpan(1, 2, 3)); }, "01:02:03"},
        {"span days and fraction", [] { return Format("{0}", TimeSpan(2, 3, 4, 5, 60)); }, "2.03:04:05.0600000"},
        {"span negative", [] { return Format("{0}", -TimeSpan(0, 1, 0)); }, "-00:01:00"},
        {"span custom", [] { return Format("{0:mm\\:ss}", TimeSpan(0, 12, 5)); }, "12:05"},
        {"span custom hours", [] { return Format("{0:hh\\:mm\\:ss}", TimeSpan(1, 23, 59, 58)); }, "23:59:58"},
        {"span days", [] { return Format("{0:%d}", TimeSpan(1, 23, 59, 58)); }, "1"},
    };
    // A mismatch does not stop the loop, so one run reports all the rows that differ. A call that
    // throws does end the test.
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, which would otherwise point to the same source
        // line for each row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(Format, ValueFormatsLikeToString) {
    // The format is the part that would follow the colon in an item, so this matches {0:#,##0}.
    EXPECT_EQ(platform::FormatValue(1234567, "#,##0"), "1,234,567");
    // With no format given, a float takes its shortest round trip text, as a plain {0} does.
    EXPECT_EQ(platform::FormatValue(2.5f), "2.5");
    EXPECT_EQ(platform::FormatValue(DateTime(2024, 2, 29), "yyyy-MM-dd"), "2024-02-29");
    // Within a longer format a single h is an unpadded 12-hour part, so 8 o'clock gives 8 and not
    // 08.
    EXPECT_EQ(DateTime(2024, 2, 29, 8, 0, 0).ToString("h tt"), "8 AM");
}

TEST(Format, MalformedTextThrowsFormatError) {
    // There is no expected text here, since the call must not return any.
    struct Bad {
        const char* name;
        std::function<std::string()> run;
    };
    // Some rows have a valid neighbour in the table above that shows where the limit lies. D2 pads
    // the integer 5 to 05 but refuses 1.5, because D takes integers. A lone letter is read as a
    // standard format, so Q is refused for numbers and dates instead of being printed. In a time
    // span format a literal colon must be escaped: mm:ss throws, mm\:ss gives 12:05. The item {1}
    // fails because one argument reaches only index 0.
    const Bad cases[] = {
        {"unclosed item", [] { return Format("{0", 1); }},
         {"lone closing brace", [] { return Format("a}b", 1); }},
        {"missing argument", [] { return Format("{0}{1}", 1); }},
        {"no index", [] { return Format("{}", 1); }},
        {"letter index", [] { return Format("{a}", 1); }},
        {"brace inside format", [] { return Format("{0:0{}", 1); }},
        {"bad alignment", [] { return Format("{0,x}", 1); }},
        {"unknown standard number format", [] { return Format("{0:Q}", 1); }},
        {"D on a double", [] { return Format("{0:D2}", 1.5); }},
        {"unknown standard date format", [] { return Format("{0:Q}", DateTime()); }},
        {"unterminated date quote", [] { return Format("{0:HH'h}", DateTime()); }},
        {"bare literal in span format", [] { return Format("{0:mm:ss}", TimeSpan()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The type matters as well: an exception that is not a FormatError fails the row.
        EXPECT_THROW(c.run(), FormatError);
    }
}

}  // namespace
