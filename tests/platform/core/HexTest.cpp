/*
 * Checks that bytes turn into lower-case hex and back, and that odd-length or non-hex text gives
 * no value.
 */
#include "platform/core/Hex.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hex, RoundTripsAndRefusesWhatIsNotHex) {
    // The length is explicit because the first byte is zero and would end the text at once.
    const std::string bytes("\x00\x0f\xa5\xff", 4);
    EXPECT_EQ(platform::Hex(bytes), "000fa5ff");
    EXPECT_EQ(platform::FromHex("000fa5ff"), bytes);
    EXPECT_EQ(platform::FromHex("000FA5FF"), bytes);
    EXPECT_EQ(platform::FromHex(""), std::string());
    for (const char* refused : {"0", "abc", "0g", "g0", " 0", "0x"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(platform::FromHex(refused).has_value());
    }
}
