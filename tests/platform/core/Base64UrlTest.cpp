/*
 * Checks Base64Url and FromBase64Url against known pairs in both directions, then texts that must
 * not decode.
 */
#include "platform/core/Base64Url.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64Url, RoundTripsAndRefusesWhatEncodingNeverWrites) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"one byte", "f", "Zg"},
        {"two bytes", "fo", "Zm8"},
        {"three bytes", "foo", "Zm9v"},
        {"the url-safe digits", "\xfb\xff\xfe", "-__-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Base64Url(c.bytes), c.text);
        EXPECT_EQ(platform::FromBase64Url(c.text), c.bytes);
    }
    // A lone "Z" holds six bits, less than a byte. "Zh" leaves nonzero spare bits, where "f"
    // encodes as "Zg".
    for (const char* refused : {"Zg==", "Zm9+", "Zm9/", "Z", "Zh", "Zm9v!"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(platform::FromBase64Url(refused).has_value());
    }
}
