/*
 * Loads small JSON files into the settings singleton and reads them back by dotted key. A lookup
 * goes to the environment first, then to the overrides file, then to the defaults, and ends at the
 * fallback passed by the caller. The fixture writes the files to a temporary folder and collects
 * log lines, so tests can also check what is reported and what stays out of the log. Settings and
 * sink are shared by the process and are reset around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "support/TempDir.h"

using platform::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::log::SetSink([this](platform::log::Level, std::string_view text) { logged.emplace_back(text); });
        Settings::Reset();
    }
    void TearDown() override {
        // The sink holds this fixture's pointer and must not outlive it.
        platform::log::SetSink({});
        Settings::Reset();
    }
    std::filesystem::path Write(const char* name, const std::string& text) {
        const auto file = dir.path() / name;
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is handed to Load.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string AllLogged() const {
        std::string all;
        for (const auto& line : logged) all += line + "\n";
        return all;
    }

    testing_support::TempDir dir;
    std::vector<std::string> logged;
};

TEST_F(SettingsTest, OverridesMergeOverDefaultsByDottedKey) {
    const auto defaults = Write("settings.default.json", R"({
        "leaderboard": {"url": "https://example.invalid/lb", "timeoutSeconds": 10, "apiKey": ""},
        "ads": {"enabled": true, "interval": 3},
        "name": "lumo"
    })");
    const auto overrides = Write("settings.json", R"({
        "leaderboard": {"timeoutSeconds": 30, "apiKey": "s3cr3t-value"},
        "ads": {"enabled": "FALSE"},
        "extra": 2.5
    })");
    auto& s = Settings::Instance();
    s.Load(defaults, overrides);

    EXPECT_EQ(s.GetString("leaderboard.url"), "https://example.invalid/lb");  // kept from the defaults
    EXPECT_EQ(s.GetInt("leaderboard.timeoutSeconds"), 30);                  // replaced
    EXPECT_EQ(s.GetString("leaderboard.apiKey"), "s3cr3t-value");
    // The default is the opposite of the expected result, so a value that could not be read would
    // show up.
    EXPECT_FALSE(s.GetBool("ads.enabled", true));                            // text "FALSE"
    EXPECT_EQ(s.GetInt("ads.interval"), 3);
    EXPECT_EQ(s.GetDouble("extra"), 2.5);
    EXPECT_EQ(s.GetString("extra"), "2.5");
    EXPECT_TRUE(s.Has("leaderboard"));
    EXPECT_FALSE(s.Has("leaderboard.missing"));
    // The value of name is text, so a path that goes on through it finds nothing.
    EXPECT_FALSE(s.Has("name.deeper"));
    EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(s.GetInt("name", -1), -1) << "text that is no number gives the default";
    // 2.5 is not cut down to 2.
    EXPECT_EQ(s.GetInt("extra", -1), -1) << "a fraction is not an int";
    EXPECT_TRUE(logged.empty()) << AllLogged();
}

TEST_F(SettingsTest, ABrokenFileIsLoggedAndIgnoredWithoutItsContent) {
    const auto defaults = Write("settings.default.json", R"({"webhook": {"url": "default"}, "level": 1})");
    // The text stops after a comma, so it does not parse, and none of its values may replace the
    // defaults.
    const auto broken = Write("settings.json", R"({"webhook": {"url": "https://hooks.invalid/T0KEN-abc"}, )");
    auto& s = Settings::Instance();
    s.Load(defaults, broken);
    EXPECT_EQ(s.GetString("webhook.url"), "default");
    EXPECT_EQ(s.GetInt("level"), 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("settings.json"), std::string::npos);
    // A parser's message can quote the text around the error, and that text may hold a credential;
    // the log line names the file only.
    EXPECT_EQ(logged[0].find("T0KEN"), std::string::npos) << logged[0];

    logged.clear();
    // The array is valid JSON but has no keys to merge, so it is reported; the second path does
    // not exist.
    s.Load(Write("array.json", "[1, 2]"), dir.path() / "absent.json");
    EXPECT_FALSE(s.Has("level")) << "a reload replaces what was loaded";
    EXPECT_EQ(logged.size(), 1u) << "a non-object is reported; a missing file is not";
}

TEST_F(SettingsTest, EnvironmentOverridesFiles) {
    auto& s = Settings::Instance();
    s.Load(Write("d.json", R"({"leaderboard": {"timeoutSeconds": 10}})"), {});
    // The variable is the prefix plus the key in upper case, with the dot as an underscore. It is
    // set after Load and still takes effect, so it is looked up on each read.
    setenv("LUMO_SETTING_LEADERBOARD_TIMEOUTSECONDS", "45", 1);
    EXPECT_EQ(s.GetInt("leaderboard.timeoutSeconds"), 45);
    // Removing it uncovers the file's value again and keeps it from other tests that read the same
    // key.
    unsetenv("LUMO_SETTING_LEADERBOARD_TIMEOUTSECONDS");
    EXPECT_EQ(s.GetInt("leaderboard.timeoutSeconds"), 10);
}

TEST_F(SettingsTest, DumpMasksEverySecret) {
    const char* secrets[] = {"clientSecret", "apiKey", "accessToken", "password", "slackWebhook"};
    for (const char* key : secrets) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Settings::IsSecretKey(key));
    }
    EXPECT_FALSE(Settings::IsSecretKey("leaderboard.url"));

    auto& s = Settings::Instance();
    // The key refresh does not look secret itself; its value is masked because it sits under
    // tokens. The upper-case key shows that case does not matter.
    s.Load(Write("d.json", R"({"services": {"clientSecret": "hunter2", "url": "https://a.invalid",
                                           "tokens": {"refresh": "r-abc"}}, "PASSWORD": "pw-1"})"),
           {});
    const std::string dump = s.Dump();
    for (const char* value : {"hunter2", "r-abc", "pw-1"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(dump.find(value), std::string::npos) << dump;
    }
    EXPECT_NE(dump.find("https://a.invalid"), std::string::npos);
    EXPECT_EQ(s.GetString("services.clientSecret"), "hunter2") << "masking is only for display";
}

}  // namespace
