/*
 * Runs a simulated ad service through loads, full-screen shows and banners, and compares the
 * events it sends with expected lines of text. Requests go in through the calls, the test clock is
 * moved by hand, and Update delivers what has come due to the listeners, which append to one
 * shared list. A check therefore follows a fixed rhythm: call, run a frame, take the list.
 * Full-screen tests must load before they show, since a show uses up the loaded ad. The last test
 * stands apart and reads the configuration from a settings file.
 */
#include "platform/ads/Mediation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Settings.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

using namespace platform::ads;

namespace {

constexpr const char* kUnit = "unit-1";

// One SDK with a test clock, and every event it sends as a line of text.
class MediationTest : public ::testing::Test {
public:
    void SetUp() override {
        // Pins the region, so the country code checked on an impression is "KR" whatever machine
        // runs the test.
        env.Set("LC_ALL", "ko_KR.UTF-8");
        platform::Clock::SetTestNow(1'700'000'000'000);
        Mediation::Config config;
        config.latencySeconds = 0.5;
        config.lengthSeconds = 5;
        ads.SetConfig(config);
        ASSERT_TRUE(ads.Initialise("local-key"));
        ads.SetRewardedListener(Listen("rewarded"));
        ads.SetInterstitialListener(Listen("inter"));
        BannerListener banner;
        banner.onLoaded = [this](const AdInfo&) { events.push_back("banner loaded"); };
        banner.onLoadFailed = [this](const std::string&, const AdError& e) {
            events.push_back("banner load failed " + std::to_string(e.Code()));
        };
        banner.onClicked = [this](const AdInfo&) { events.push_back("banner clicked"); };
        banner.onRevenuePaid = [this](const AdInfo&) { events.push_back("banner revenue"); };
        ads.SetBannerListener(banner);
        ads.Update();
    }
    // The test clock is static, so it has to be released here or later tests in the same process
    // would see a frozen time.
    void TearDown() override { platform::Clock::SetTestNow(std::nullopt); }

    // Builds a listener whose callbacks each hold their own copy of say, and with it the kind
    // prefix, so they stay usable after this call returns. They also hold the fixture pointer, so
    // a service given this listener must not call it once the fixture is gone.
    FullscreenListener Listen(std::string kind) {
        FullscreenListener l;
        auto say = [this, kind](std::string what) { events.push_back(kind + " " + what); };
        l.onLoaded = [say](const AdInfo&) { say("loaded"); };
        l.onLoadFailed = [say](const std::string&, const AdError& e) { say("load failed " + std::to_string(e.Code())); };
        l.onDisplayed = [say](const AdInfo&) { say("displayed"); };
        l.onDisplayFailed = [say](const AdInfo&, const AdError& e) { say("display failed " + std::to_string(e.Code())); };
        l.onClicked = [say](const AdInfo&) { say("clicked"); };
        l.onHidden = [say](const AdInfo&) { say("hidden"); };
        l.onRewardReceived = [say](const AdInfo&, const Reward& r) { say("reward " + std::to_string(r.amount)); };
        l.onRevenuePaid = [this, say](const AdInfo& info) {
            impressions.push_back(info);
            say("revenue");
        };
        return l;
    }
    // Moves the clock on and runs one frame.
    void Frame(double seconds = 0) {
        // The clock counts whole milliseconds: Frame(0.4) adds 400, and Frame() adds none and only
        // delivers what is already due.
        platform::Clock::AdvanceTestNow(static_cast<int64_t>(seconds * 1000));
        ads.Update();
    }
    // Leaves the list empty, so the next check sees only the events sent since this one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    // Needs an empty event list and a latency of at most 0.5 s, or the exact comparison fails. A
    // failed ASSERT here leaves only this helper; the calling test carries on.
    void LoadRewarded() {
        ads.LoadRewarded(kUnit);
        Frame(0.5);
        ASSERT_EQ(Take(), std::vector<std::string>{"rewarded loaded"});
        ASSERT_TRUE(ads.IsRewardedReady(kUnit));
    }

    EnvGuard env;
    Mediation ads;
    std::vector<std::string> events;
    std::vector<AdInfo> impressions;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(MediationTest, RewardedWatchedToTheEndRewardsThenHides) {
    ads.LoadRewarded(kUnit);
    Frame(0.4);
    EXPECT_FALSE(ads.IsRewardedReady(kUnit));  // still loading
    Frame(0.1);
    EXPECT_EQ(Take(), Events{"rewarded loaded"});

    ads.ShowRewarded(kUnit, "extra_cards");
    EXPECT_TRUE(Take().empty());  // nothing inside the call
    // The show has already used up the ad, before any frame has run.
    EXPECT_FALSE(ads.IsRewardedReady(kUnit));
    Frame();
    EXPECT_EQ(Take(), (Events{"rewarded displayed", "rewarded revenue"}));
    // The countdown starts at 5 s, so 4.9 s leaves 0.1 s and neither the reward nor the hidden
    // event may arrive yet.
    Frame(4.9);
    EXPECT_NEAR(ads.CurrentShow()->remainingSeconds, 0.1, 1e-9);
    EXPECT_TRUE(Take().empty());
    Frame(0.1);
    EXPECT_EQ(Take(), (Events{"rewarded reward 1", "rewarded hidden"}));
    EXPECT_FALSE(ads.CurrentShow().has_value());

    // One show gives exactly one paid impression, and it carries the placement passed to
    // ShowRewarded.
    ASSERT_EQ(impressions.size(), 1u);
    const AdInfo& info = impressions[0];
    EXPECT_EQ(info.adUnitId, kUnit);
    EXPECT_EQ(info.placement, "extra_cards");
    EXPECT_EQ(info.networkName, "Simulated");
    EXPECT_GT(info.revenue, 0);
    EXPECT_EQ(info.revenuePrecision, "estimated");
    EXPECT_EQ(info.countryCode, "KR");
}

TEST_F(MediationTest, FullScreenEventSequences) {
    struct Case {
        const char* name;
        // The scripts capture nothing and reach the fixture through this parameter, which is why
        // its members are public.
        std::function<void(MediationTest&)> script;
        Events expected;
    };
    const Case cases[] = {
        {"skipped early: hidden, no reward",
         [](MediationTest& t) {
             t.ads.ShowRewarded(kUnit);
             t.Frame();
             t.Frame(2);
             // 5 s of length less the 2 s watched.
             EXPECT_NEAR(t.ads.CurrentShow()->remainingSeconds, 3, 1e-9);
             EXPECT_FALSE(t.ads.Close());  // the close button waits for the end
             EXPECT_TRUE(t.ads.Skip());
             t.Frame();
             // Runs well past the ad's length to show that a skipped ad pays no late reward.
             t.Frame(10);
         },
         {"rewarded displayed", "rewarded revenue", "rewarded hidden"}},
        {"overlay: the reward at the end, hidden on close",
         [](MediationTest& t) {
             // With an overlay present the ad does not hide by itself: the reward comes at 5 s,
             // the 3 s after that bring nothing, and the hidden event waits for Close.
             t.ads.SetOverlayPresent(true);
             t.ads.ShowRewarded(kUnit);
             t.Frame();
             EXPECT_TRUE(t.ads.Click());
             t.Frame(5);
             EXPECT_TRUE(t.ads.CurrentShow()->finished);
             t.Frame(3);
             EXPECT_TRUE(t.ads.Close());
             t.Frame();
         },
         {"rewarded displayed", "rewarded revenue", "rewarded clicked", "rewarded reward 1", "rewarded hidden"}},
        {"paused: the countdown stands still",
         [](MediationTest& t) {
             t.ads.ShowRewarded(kUnit);
             t.Frame();
             t.ads.SetPaused(true);
             // A minute passes while paused, yet only the 4.9 s after resuming count. With 0.1 s
             // left the ad is still on screen when the script ends, and the loop below clears it.
             t.Frame(60);
             t.ads.SetPaused(false);
             t.Frame(4.9);
         },
         {"rewarded displayed", "rewarded revenue"}},
        {"show failure, then the screen is given back",
         [](MediationTest& t) {
             // The failure is switched on after the load has succeeded, so only the show fails.
             // The ad is used up all the same, and a hidden event follows the failure.
             auto config = t.ads.config();
             config.forceShowFailure = true;
             t.ads.SetConfig(config);
             t.ads.ShowRewarded(kUnit);
             t.Frame();
             t.Frame(10);
             EXPECT_FALSE(t.ads.IsRewardedReady(kUnit));
         },
         {"rewarded display failed -5", "rewarded hidden"}},
        {"second show while one is on screen",
         [](MediationTest& t) {
             t.ads.ShowRewarded(kUnit);
             t.Frame();
             // The first show already used up the unit's ad, but the answer is -4 and not the -3
             // of a missing ad: a busy screen is checked first. The running ad is not disturbed.
             t.ads.ShowRewarded(kUnit);
             t.Frame();
         },
         {"rewarded displayed", "rewarded revenue", "rewarded display failed -4"}},
        {"show without a loaded ad",
         [](MediationTest& t) {
             // Readiness is kept per unit: kUnit is loaded at this point, and that does not help
             // another unit.
             t.ads.ShowRewarded("other-unit");
             t.Frame();
         },
         {"rewarded display failed -3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one service, so overlay, configuration and screen are reset before the
        // new load. The fresh Config also clears a forced show failure. The frame and Take then
        // throw away the hidden event of a skipped ad, which would otherwise break the exact check
        // in LoadRewarded.
        ads.SetOverlayPresent(false);
        ads.SetConfig(Mediation::Config{.latencySeconds = 0.5, .lengthSeconds = 5});
        while (ads.CurrentShow()) ads.Skip();  // what the last case left on screen
        Frame();
        Take();
        LoadRewarded();
        c.script(*this);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(MediationTest, NoFillFailsTheLoadAndLeavesNothingToShow) {
    // The forced no-fill wins over a fill rate of 1.0. With zero latency a frame that adds no time
    // is enough to get the answer.
    ads.SetConfig(Mediation::Config{.fillRate = 1.0, .latencySeconds = 0, .forceNoFill = true});
    ads.LoadRewarded(kUnit);
    ads.LoadInterstitial(kUnit);
    Frame();
    EXPECT_EQ(Take(), (Events{"rewarded load failed 204", "inter load failed 204"}));
    EXPECT_FALSE(ads.IsRewardedReady(kUnit));
    // A fill rate of zero gives the same 204 without the forced flag.
    ads.SetConfig(Mediation::Config{.fillRate = 0.0, .latencySeconds = 0});
    ads.LoadInterstitial(kUnit);
    Frame();
    EXPECT_EQ(Take(), Events{"inter load failed 204"});
}

TEST_F(MediationTest, InterstitialRunsItsLengthAndHides) {
    ads.LoadInterstitial(kUnit);
    Frame(0.5);
    ads.ShowInterstitial(kUnit, "between_games");
    Frame();
    EXPECT_TRUE(ads.Click());
    Frame(5);
    // Nothing was taken on the way, so this is the whole life of the ad, and it holds no reward
    // event.
    EXPECT_EQ(Take(), (Events{"inter loaded", "inter displayed", "inter revenue", "inter clicked", "inter hidden"}));
}

TEST_F(MediationTest, WithoutInitialiseEveryLoadFails) {
    Mediation off;
    off.SetRewardedListener(Listen("rewarded"));
    // An empty key is refused, but later calls are still answered through the listener on Update.
    // The show reports -2 rather than -3, so the missing start is checked before the missing ad.
    EXPECT_FALSE(off.Initialise(""));
    off.LoadRewarded(kUnit);
    off.ShowRewarded(kUnit);
    off.Update();
    EXPECT_EQ(Take(), (Events{"rewarded load failed -2", "rewarded display failed -2"}));
}

TEST_F(MediationTest, BannerLoadFailureThenRetryThenPaidOnlyWhileVisible) {
    ads.SetConfig(Mediation::Config{.latencySeconds = 0.5, .forceNoFill = true});
    // Creating a banner also starts its first load, so a failure arrives without any call to
    // LoadBanner. The banner stays in existence, unloaded, and can be retried.
    ads.CreateBanner(kUnit, BannerPosition::Top);
    Frame(0.5);
    EXPECT_EQ(Take(), Events{"banner load failed 204"});
    EXPECT_FALSE(ads.Banner(kUnit)->loaded);

    ads.SetConfig(Mediation::Config{.latencySeconds = 0.5});
    ads.LoadBanner(kUnit);
    ads.LoadBanner(kUnit);  // already loading: one answer
    Frame(0.5);
    EXPECT_EQ(Take(), Events{"banner loaded"});
    EXPECT_FALSE(ads.Banner(kUnit)->visible);  // loads hidden
    // A hidden banner refuses the click, and no click event may appear in the list below.
    EXPECT_FALSE(ads.ClickBanner(kUnit));

    ads.ShowBanner(kUnit);
    ads.SetBannerPosition(kUnit, BannerPosition::Bottom);
    EXPECT_TRUE(ads.ClickBanner(kUnit));
    Frame();
    ads.ShowBanner(kUnit);  // already visible: no second impression
    ads.HideBanner(kUnit);
    Frame();
    EXPECT_EQ(Take(), (Events{"banner revenue", "banner clicked"}));
    EXPECT_EQ(ads.Banner(kUnit)->position, BannerPosition::Bottom);
    ads.DestroyBanner(kUnit);
    EXPECT_FALSE(ads.Banner(kUnit).has_value());
}

TEST(MediationSettings, ConfigComesFromTheSettingsClamped) {
    testing_support::TempDir dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(dir.path() / "settings.json") << nlohmann::json{
        {"ads",
         {{"fill_rate", 1.5}, {"latency_seconds", 2}, {"force_no_fill", true}, {"force_show_failure", true},
          {"length_seconds", 15}}}}.dump();
    platform::Settings::Instance().Load({}, dir.path() / "settings.json");
    // Taken before the reset, because the settings object is shared by the whole process and must
    // not keep these values for other tests.
    const auto config = Mediation::ConfigFromSettings();
    platform::Settings::Reset();
    // 1.5 is cut to 1.0, while the latency of 2 and the length of 15 pass unchanged.
    EXPECT_EQ(config.fillRate, 1.0);
    EXPECT_EQ(config.latencySeconds, 2.0);
    EXPECT_TRUE(config.forceNoFill);
    EXPECT_TRUE(config.forceShowFailure);
    EXPECT_EQ(config.lengthSeconds, 15.0);
}
