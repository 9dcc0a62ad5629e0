/*
 * Brings the process-wide services into a known state around each test and gives tests the steps
 * to drive them. The services are reached through shared instances that outlive a test, so they
 * are reset both before and after it. A test first configures, through LoadSettings or Facade,
 * then may call MakeAnalyticsReady, runs frames with Step and reads what was sent through Records
 * or Events. Within these helpers the test clock moves in Step alone.
 */
#pragma once
// A facade on a fresh data folder with every analytics, attribution, ads and
// reminder stand-in reset, the wall clock on a test clock, and frames of
// exactly 20 ms that move the engine and the test clock together.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "platform/ads/Mediation.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/NamedEventAttribution.h"
#include "platform/analytics/TokenAttribution.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/notify/NotificationScheduler.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"
#include "support/TempDir.h"

namespace events_test {

// 2024-03-05 12:00:00 UTC.
inline constexpr int64_t kTestNowMillis = 1709640000000;
// Must stay equal to the 20 ms that Step adds to the clock, or engine time and wall time drift
// apart.
inline constexpr float kFrame = 0.02f;

struct EventsFixture : ::testing::Test {
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(kTestNowMillis);
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        ResetStandIns();
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the services let go of their state while the
        // folder object still exists.
        ResetStandIns();
        platform::Settings::Reset();
        platform::Clock::SetTestNow(std::nullopt);
        platform::Dispatch::Clear();
    }
    static void ResetStandIns() {
        platform::analytics::Analytics::Reset();
        platform::analytics::CrashReporter::Reset();
        platform::analytics::NamedEventAttribution::Reset();
        platform::analytics::TokenAttribution::Reset();
        platform::ads::Mediation::Reset();
        platform::notify::NotificationScheduler::Reset();
    }

    // The defaults of the repository with `overrides` (a JSON object) as settings.json.
    void LoadSettings(const std::string& overrides = "{}") {
        // The temporary stream closes at the end of the statement, so Load finds the complete
        // file.
        std::ofstream(dir.path() / "settings.json") << overrides;
        platform::Settings::Instance().Load(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "settings.default.json",
                                            dir.path() / "settings.json");
    }

    static Vexa_AppHelper_Setting Configured(const std::string& platformName) {
        Vexa_AppHelper_Setting s;
        s.PackageName = "com.lumo.test";
        s.AppsFlyerDevKey = "dev-key";
        s.AdjustAppToken = "app-token";
        s.RunPlatform = platformName;
        s.UseLocalPush = true;
        return s;
    }

    // The facade with device id "device-1", started (one frame).
    Vexa_AppHelper& Facade(const std::string& platformName = "Android", bool devMode = false) {
        // SetUp gives each test empty preferences, so the id has to be stored again before the
        // facade starts.
        platform::Preferences::SetString("KAVRO_DUID", "device-1");
        auto& helper = Vexa_AppHelper::Instance();
        helper.SetSettings(Configured(platformName));
        helper.InitHelper(devMode, {});
        Step();
        return helper;
    }
    // The analytics service answers ready; the facade sends from then on.
    void MakeAnalyticsReady(Vexa_AppHelper& helper) {
        helper.Firebase_Init({});
        Step(2);
        // A failed ASSERT leaves this function but not the calling test.
        ASSERT_TRUE(helper.firebaseInitialized());
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so code run in a frame sees the time at that frame's end.
            platform::Clock::AdvanceTestNow(20);
            engine.Step(kFrame);
        }
    }
    // Adding a half rounds to the nearest frame: 0.5 seconds gives 25, even if the division comes
    // out just below it.
    int Frames(float seconds) const { return static_cast<int>(seconds / kFrame + 0.5f); }

    static const std::deque<platform::analytics::EventRecord>& Records() {
        return platform::analytics::Analytics::Instance().records();
    }
    // Returns copies, so a list taken earlier does not grow as more events are sent.
    static std::vector<platform::analytics::EventRecord> Events() {
        std::vector<platform::analytics::EventRecord> events;
        for (const auto& record : Records())
            if (record.kind == "event") events.push_back(record);
        return events;
    }

    // Declared before the engine, and therefore destroyed after it.
    testing_support::TempDir dir;
    platform::Engine engine;
};

}  // namespace events_test
