#pragma once
// A facade started as the title sequence starts it (InitHelper, a frame,
// LoadSDK, frames until LoadSdkComplete), against the test's own cloud
// server, in a temporary data folder with a test clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/analytics/Analytics.h"
#include "platform/cloud/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/gamesvc/GamesService.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"
#include "support/TempDir.h"

namespace services_test {

inline constexpr int64_t kStartMillis = 1'615'766'400'000;  // 2021-03-15 00:00:00 UTC

class StartedFacade : public ::testing::Test {
protected:

    void SetUp() override {
        platform::Dispatch::Clear();
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::Clock::SetTestNow(kStartMillis);
        platform::Time::Reset();
        platform::analytics::Analytics::Reset();
        platform::gamesvc::GamesService::Reset();
        engine = std::make_unique<platform::Engine>();
    }
    void TearDown() override {
        engine.reset();  // the facade and its clients go before the server
        platform::gamesvc::GamesService::Reset();
        platform::analytics::Analytics::Reset();
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(std::nullopt);
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
    }

    // Between the cases of a table: everything again from an empty data folder.
    void Restart() {
        StartedFacade::TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
        StartedFacade::SetUp();
    }

    static Vexa_AppHelper_Setting Configured(const char* runPlatform = "Desktop") {
        Vexa_AppHelper_Setting s;
        s.PackageName = "com.lumo.solitaire";
        s.AppsFlyerDevKey = "key";
        s.Url_DB = "embedded";
        s.RunPlatform = runPlatform;
        return s;
    }

    // Starts the facade; ends the test when the start-up does not finish.
    Vexa_AppHelper& Start(Vexa_AppHelper_Setting settings) {
        auto& helper = Vexa_AppHelper::Instance();
        helper.SetSettings(std::move(settings));
        helper.SetBackend(&backend);
        helper.InitHelper(false, {});
        engine->RunFrames(1);
        helper.LoadSDK();
        EXPECT_TRUE(engine->RunUntil([&] { return helper.LoadSdkComplete(); }, 120));
        return helper;
    }

    testing_support::TempDir dir;
    platform::cloud::Backend backend;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace services_test
