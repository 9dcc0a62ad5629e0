// Start-up stepped frame by frame: the cloud services ready at once, late,
// never, and a build without its settings.

#include <gtest/gtest.h>

#include "platform/analytics/Analytics.h"
#include "platform/cloud/Backend.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"
#include "support/TempDir.h"

namespace {

// Steps the helper through start-up one engine frame at a time and counts how long completion
// takes. Analytics can hold back its dependency answer, which is how tests make the services late
// or absent. Analytics, preferences and the queue are process-wide and are reset first, so the
// events stored as sent start out unset.
struct StartUp : ::testing::Test {
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::analytics::Analytics::Reset();
    }
    // Runs before the members are destroyed, so held answers and queued calls are dropped while
    // the engine and backend still exist.
    void TearDown() override { platform::analytics::Analytics::Reset(); platform::Dispatch::Clear(); }
    // Frames from LoadSDK until LoadSdkComplete; -1 when it never comes.
    int FramesToComplete(std::optional<Vexa_AppHelper_Setting> settings) {
        auto& helper = Vexa_AppHelper::Instance();
        helper.SetSettings(settings);
        helper.InitHelper(false, {});
        engine.RunFrames(1);
        helper.LoadSDK();
        for (int frame = 0; frame < 300; ++frame) {
            if (helper.LoadSdkComplete()) return frame;
            engine.RunFrames(1);
        }
        return -1;
    }
    // Fills in each setting these tests rely on, so a test can blank a single one and see the
    // effect of that alone.
    static Vexa_AppHelper_Setting Configured() {
        Vexa_AppHelper_Setting s;
        s.PackageName = "pkg";
        s.AppsFlyerDevKey = "key";
        s.Url_DB = "db";
        return s;
    }
    testing_support::TempDir dir;
    platform::cloud::Backend backend;  // outlives the engine and the facade's clients on it
    platform::Engine engine;
};

TEST_F(StartUp, ServicesReadyAtOnceFinishEarlyAndLogSignUp) {
    EXPECT_EQ(FramesToComplete(Configured()), 4);
    EXPECT_TRUE(Vexa_AppHelper::Instance().firebaseInitialized());
    EXPECT_EQ(platform::Preferences::GetInt("SENDSIGNUPEVENT"), 1);
}

TEST_F(StartUp, ServicesThatNeverComeCostExactlyTheOneSecondBudget) {
    // Has to come before start-up begins, or the answer could arrive before it is held. The same
    // order is kept in the next test.
    platform::analytics::Analytics::Instance().HoldDependencyAnswers(true);
    EXPECT_EQ(FramesToComplete(Configured()), 62);
    EXPECT_FALSE(Vexa_AppHelper::Instance().firebaseInitialized());
    // The sign-up event is not stored as sent without the services, but LGEV_AFFO is still set, so
    // that step does not depend on them.
    EXPECT_EQ(platform::Preferences::GetInt("SENDSIGNUPEVENT"), 0);
    EXPECT_EQ(platform::Preferences::GetInt("LGEV_AFFO"), 1);
    // Late: the answer after the budget sets the services up; start-up did not wait.
    platform::analytics::Analytics::Instance().ReleaseDependencyAnswers();
    engine.RunFrames(2);
    EXPECT_TRUE(Vexa_AppHelper::Instance().firebaseInitialized());
    EXPECT_TRUE(Vexa_AppHelper::Instance().isAbleFirebaseDB());
}

TEST_F(StartUp, ServicesThatAnswerWithinTheSecondAreWaitedFor) {
    platform::analytics::Analytics::Instance().HoldDependencyAnswers(true);
    // The steps of FramesToComplete are written out here because the answer has to be released in
    // the middle of the wait.
    auto& helper = Vexa_AppHelper::Instance();
    helper.SetSettings(Configured());
    helper.InitHelper(false, {});
    engine.RunFrames(1);
    helper.LoadSDK();
    engine.RunFrames(20);
    EXPECT_FALSE(helper.LoadSdkComplete());
    platform::analytics::Analytics::Instance().ReleaseDependencyAnswers();
    // 20 frames have passed and at most 30 more are allowed, 50 in all. That is below the 62
    // frames of the full wait, so finishing here shows that the answer ended it and not the
    // budget.
    ASSERT_TRUE(engine.RunUntil([&] { return helper.LoadSdkComplete(); }, 30));
    EXPECT_TRUE(helper.firebaseInitialized());
    EXPECT_EQ(platform::Preferences::GetInt("SENDSIGNUPEVENT"), 1);  // in time for the sign-up event
}

TEST_F(StartUp, MissingPackageNameDoesNotHangStartUp) {
    Vexa_AppHelper_Setting s = Configured();
    s.PackageName.clear();
    // Completion is there before a single frame has run: without a package name there is nothing
    // to wait for, and the services stay off.
    EXPECT_EQ(FramesToComplete(s), 0);
    EXPECT_FALSE(Vexa_AppHelper::Instance().firebaseInitialized());
    EXPECT_FALSE(Vexa_AppHelper::Instance().isAbleFirebaseDB());
}

TEST_F(StartUp, ShippedSettingsStartTheEmbeddedCloudWithoutAnAttributionKey) {
    // The shipped asset holds only a placeholder for the attribution key.
    const auto shipped = Vexa_AppHelper_Setting::Load();
    // Stops the test if the asset cannot be loaded, since the settings are read through the
    // optional right after.
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(shipped->AppsFlyerDevKey.empty());
    // The backend is handed over before FramesToComplete starts the helper, so the cloud clients
    // find it during start-up.
    Vexa_AppHelper::Instance().SetBackend(&backend);
    // Any count will do, as long as start-up ends within the 300 frames; this test is about which
    // services come up, not how fast.
    EXPECT_NE(FramesToComplete(shipped), -1);
    auto& helper = Vexa_AppHelper::Instance();
    EXPECT_TRUE(helper.firebaseInitialized());
    EXPECT_TRUE(helper.isAbleFirebaseDB());
    EXPECT_TRUE(helper.IsCloudUsable());
    EXPECT_NE(helper.firebaseFuncs(), nullptr);
    EXPECT_EQ(helper.GetRemoteConfig_Value("config"), std::optional<std::string>(""));  // the asset's default
}

}  // namespace
