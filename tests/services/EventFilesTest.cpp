// What a run leaves in the data folder: every line of the event files is a
// JSON document, and no secret setting appears in any file.

#include <nlohmann/json.hpp>
#include <map>
#include <sstream>

#include "EventsFixture.h"

namespace {

using events_test::EventsFixture;

struct EventFiles : EventsFixture {};

// Runs the facade from settings on disk through start-up, SDK loading, events, ads and a crash,
// then searches what is left in the folder.
TEST_F(EventFiles, EveryLineIsJsonAndNoSecretIsWritten) {
    const std::vector<std::string> secrets = {"DEV-SECRET-1", "APP-SECRET-2", "SDK-SECRET-3", "SRV-SECRET-4"};
    LoadSettings(R"({"vexa": {"AppsFlyerDevKey": "DEV-SECRET-1", "AdjustAppToken": "APP-SECRET-2",
                              "SRV_ClientSecret": "SRV-SECRET-4"},
                     "ads": {"android_sdk_key": "SDK-SECRET-3", "latency_seconds": 0, "length_seconds": 0.5},
                     "attribution": {"events": {"reward": "rw1234", "level_10": "lv1000"}}})");
    platform::Preferences::SetString("KAVRO_DUID", "device-1");
    auto& helper = Vexa_AppHelper::Instance();
    auto settings = Vexa_AppHelper_Setting::Load();
    ASSERT_TRUE(settings.has_value());
    // Proves that a secret really reached the facade's settings. If it had not, finding none in
    // the files would mean nothing.
    ASSERT_EQ(settings->AppsFlyerDevKey, "DEV-SECRET-1");
    helper.SetSettings(settings);
    helper.InitHelper(false, {});
    Step();
    helper.LoadSDK();
    // At most 300 frames of 20 ms, six seconds on the test clock.
    for (int i = 0; i < 300 && !helper.LoadSdkComplete(); ++i) Step();
    ASSERT_TRUE(helper.LoadSdkComplete());
    ASSERT_TRUE(helper.firebaseInitialized());

    // A little of everything: events with odd text, ads, attribution, a crash.
    helper.Log_menu_move("quote \" and line\nbreak \xff bytes");
    helper.LogEventAF("af_d1", {"user-id", helper.ev_uuid()});
    helper.LogEventAdJust(helper.GetLevelMilestoneToken(10));
    Step(5);
    bool granted = false;
    helper.ShowRewardedAds(0, [&](bool ok) { granted = ok; });
    helper.SetVisibleBannerAds(true, "menu_game");
    // 100 frames are two seconds, enough for an ad of 0.5 seconds without latency to finish before
    // the next one is shown.
    Step(100);
    EXPECT_TRUE(granted);
    helper.ShowInterAds({});
    Step(100);
    platform::analytics::CrashReporter::Instance().RecordCrash("test crash");

    std::map<std::string, int> lines;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // LoadSettings puts settings.json in this same folder, and it holds the secrets by design.
        if (entry.path().filename() == "settings.json" || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        // Comes before the extension test, so files that are not event files are searched too.
        for (const auto& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << entry.path().filename();
        if (entry.path().extension() != ".jsonl") continue;
        std::istringstream split(text);
        // The count goes up after each line has been checked, under the name of its file.
        for (std::string line; std::getline(split, line); ++lines[entry.path().filename().string()]) {
            SCOPED_TRACE(entry.path().filename().string() + ": " + line);
            // With exceptions turned off, a bad line gives a discarded value and the loop goes on
            // to the next one.
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded());
        }
    }
    // The analytics, attribution and crash files all had something to check.
    EXPECT_GT(lines["analytics.jsonl"], 5);
    // A file that was never written counts as 0 in the map, so it fails here instead of passing
    // unchecked.
    EXPECT_GT(lines["attribution.jsonl"], 5);
    EXPECT_EQ(lines["crashes.jsonl"], 1);
}

}  // namespace
