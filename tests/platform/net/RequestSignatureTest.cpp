/*
 * Checks request signing against fixed expected strings. The keyed hash and the text encoding are
 * tested by themselves first, then whole URLs go through path extraction and on into signing, and
 * the last test covers path cutting, comparison and the clock text. Timestamps are passed in as
 * strings, so the expected signatures do not depend on when the tests run.
 */
#include <gtest/gtest.h>

#include "platform/net/RequestSignature.h"

namespace {

using namespace platform::net;

// The loop variable is unsigned because plain char may be signed: byte 0xbf would become negative
// and index outside kDigits. Here it gives 11 and 15, so "bf".
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
    return out;
}

TEST(RequestSignature, HmacAndBase64MatchKnownVectors) {
    EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    struct Case { const char* in; const char* out; };
    // Inputs of one, two and three bytes cover both padding lengths and none. The bytes ff fe fd
    // split into the 6-bit values 63, 63, 59 and 61, giving "//79".
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                          {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Base64Encode(c.in), c.out);
    }
}

// Fixed vectors: secret "lumo-test-secret", timestamp 1700000000000.
TEST(RequestSignature, SignsTimestampMethodAndPathOnly) {
    struct Case { const char* name; const char* method; const char* url; const char* signature; };
    const Case cases[] = {
        {"weekly list: the query is not signed", "GET",
         "http://127.0.0.1:8080/oxmire-app-leaderboard/lb/17/board/list?category=battle&minRank=1&maxRank=50&direction=DESC",
         "Ydlflr6rNmj3iizFhy8DMWooGUzZSY8374WvA1jzaPA="},
        {"previous period", "GET", "https://lb.example/oxmire-app-leaderboard/lb-prev/17/board/list?category=battle",
         "XbV03ZdtR4hchFlax3DsNR3IR/tmUcYI+z19sk39fwA="},
        {"upload", "POST", "/oxmire-app-leaderboard/lb/8/user-1", "ML3Y/k7lItcClSaQEMFl8Ee8dALIR18sEl/yuTFATn4="},
        {"delete", "DELETE", "/oxmire-app-leaderboard/lb/17/guest.id_9?categoryAll=true",
         "ru47CrirDj3aUokCWHyV+/x3094C4v3UCG3gzZZWVSw="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignRequest("lumo-test-secret", "1700000000000", c.method, SignedPath(c.url)), c.signature);
    }
    // This path is what SignedPath leaves of the first case's URL, so only the timestamp's last
    // digit differs.
    EXPECT_NE(SignRequest("lumo-test-secret", "1700000000001", "GET", "/oxmire-app-leaderboard/lb/17/board/list"),
              "Ydlflr6rNmj3iizFhy8DMWooGUzZSY8374WvA1jzaPA=");
}

TEST(RequestSignature, SignedPathAndComparison) {
    EXPECT_EQ(SignedPath("http://h:1/a/b?x=1#f"), "/a/b");
    EXPECT_EQ(SignedPath("/a/b#f"), "/a/b");
    EXPECT_EQ(SignedPath("http://host"), "");
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    const std::string now = TimestampNow();
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
    // Unix time in milliseconds has had 13 digits since 2001; seconds would give 10.
    EXPECT_GE(now.size(), 13u);
}

}  // namespace
