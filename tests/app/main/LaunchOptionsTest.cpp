/*
 * Feeds made-up command lines to the option parser and compares the fields it fills with the
 * expected ones. The words of each case go through one helper, which puts a program name in front
 * as a real start has it. The error text is the verdict: empty when the line is accepted, anything
 * else when it is refused. Each parse returns its own options, so cases and tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main/LaunchOptions.h"

namespace {

Lumo::LaunchOptions Parse(std::vector<const char*> words) {
    // The first word of a command line is the program's name; without it the first option of a
    // case would stand in that place.
    words.insert(words.begin(), "lumo");
    return Lumo::LaunchOptions::Parse(static_cast<int>(words.size()), words.data());
}

TEST(LaunchOptions, WindowSizeAndShape) {
    struct Case { const char* name; std::vector<const char*> words; int width, height; };
    // The landscape option turns a portrait size round, the default as well as a given one:
    // 540x960 becomes 960x540, and 720x1280 becomes 1280x720.
    const Case cases[] = {
        {"default portrait", {}, 540, 960},
        {"landscape", {"--landscape"}, 960, 540},
        {"size", {"--size", "720x1280"}, 720, 1280},
        {"size with equals", {"--size=1280x720"}, 1280, 720},
        {"landscape lays a tall size on its side", {"--landscape", "--size", "720x1280"}, 1280, 720},
        {"other options leave the size", {"--lang", "ko", "--data-dir", "/tmp/x", "--autotest"}, 540, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto options = Parse(c.words);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
    }
}

TEST(LaunchOptions, RefusesMalformedCommandLines) {
    struct Case { const char* name; std::vector<const char*> words; };
    // Only the presence of an error is checked, not its wording. "720x1280px" needs the whole
    // value to be read, not just its leading digits, and the localhost.example.org case needs the
    // whole host compared, not its beginning.
    const Case cases[] = {
        {"size without value", {"--size"}},
        {"size without x", {"--size", "720"}},
        {"zero side", {"--size", "0x720"}},
        {"negative side", {"--size", "-5x720"}},
        {"trailing junk", {"--size", "720x1280px"}},
        {"huge side", {"--size", "99999x720"}},
        {"lang without value", {"--lang"}},
        {"data dir without value", {"--data-dir"}},
        {"unknown option", {"--fullscreen"}},
        {"server without scheme", {"--server", "127.0.0.1:8080"}},
        {"plain http to another machine", {"--server", "http://192.0.2.7:8080"}},
        {"plain http to a name that only starts like this machine", {"--server", "http://localhost.example.org"}},
        {"server certificate without value", {"--server-ca"}},
        {"server certificate empty", {"--server-ca="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Parse(c.words).error, "");
    }
}

TEST(LaunchOptions, ServerAddressAndItsCertificate) {
    struct Case { const char* name; std::vector<const char*> words; const char* url; const char* caFile; };
    const Case cases[] = {
        {"plain http to this machine", {"--server", "http://127.0.0.1:8080"}, "http://127.0.0.1:8080", ""},
        {"https elsewhere with its certificate", {"--server=https://cards.example:8443", "--server-ca", "/srv/ca.pem"},
         "https://cards.example:8443", "/srv/ca.pem"},
        {"certificate alone, for the settings' server", {"--server-ca=ca.pem"}, "", "ca.pem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto options = Parse(c.words);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.serverUrl, c.url);
        EXPECT_EQ(options.serverCaFile, c.caFile);
    }
}

TEST(LaunchOptions, LanguageAndSelfTest) {
    const auto options = Parse({"--lang=ko", "--autotest"});
    // Stops the test here when no language was read, since the next line dereferences the
    // optional.
    ASSERT_TRUE(options.languageCode.has_value());
    EXPECT_EQ(*options.languageCode, "ko");
    EXPECT_TRUE(options.autotest);
    EXPECT_EQ(options.autotestGoal, "");
    EXPECT_FALSE(options.samples);
    // The goal is an optional next word: "resume" is taken as one, while "--landscape" two lines
    // below stays an option and leaves the goal empty.
    EXPECT_EQ(Parse({"--autotest", "resume", "--landscape"}).autotestGoal, "resume");
    EXPECT_EQ(Parse({"--autotest=resume"}).autotestGoal, "resume");
    EXPECT_EQ(Parse({"--autotest", "--landscape"}).autotestGoal, "");
    EXPECT_FALSE(Parse({}).languageCode.has_value());
    EXPECT_TRUE(Parse({"--samples"}).samples);
}

}  // namespace
