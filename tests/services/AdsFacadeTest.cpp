// The ads facade frame by frame against the simulated mediation SDK on a test
// clock (20 ms frames): when the caller hears the result, how often, and
// what happens to the sound and the next load in between.

#include <functional>
#include <map>

#include "EventsFixture.h"
#include "services/Ad.h"
#include "services/GameManager.h"

namespace {

using events_test::EventsFixture;
using platform::ads::Mediation;

// Fixture that records a run frame by frame. A test calls Boot, then Begin, shows an ad, schedules
// SDK events with At and lets Run advance the clock. Callbacks, volume and readiness all carry the
// same frame number, so delays can be read off as differences.
struct AdsFacade : EventsFixture {
    // Ads load at once; a shown ad runs `lengthSeconds` and closes itself.
    void Boot(double lengthSeconds = 1.0, bool noFill = false, bool devMode = false) {
        // The settings must be in place before the facade starts the SDK. Latency 0 makes a load
        // finish within the few frames stepped below.
        LoadSettings(std::string(R"({"ads": {"latency_seconds": 0, "length_seconds": )") +
                     std::to_string(lengthSeconds) + R"(, "force_no_fill": )" + (noFill ? "true" : "false") + "}}");
        helper = &Facade("Desktop", devMode);
        // Readiness comes before the ads start, because analytics drops whatever is sent earlier.
        if (devMode) MakeAnalyticsReady(*helper);
        helper->Init_AppLovinAD();
        // Registered once per Boot and looked up by the current frame number. An action must not
        // call At for the frame being run, since growing that list would invalidate the loop
        // walking it.
        engine.AddFrameHook(platform::FrameStage::Update, [this] {
            auto it = scheduled.find(frame);
            if (it == scheduled.end()) return;
            for (auto& action : it->second) action();
        });
        Step(2);
    }
    // Counts frames from here; `action` runs in frame `at`, after the SDK's own events.
    void Begin() {
        // Index 0 of both histories stands for the moment before the first frame, so entry f is
        // the state after frame f. Begin has to come before the show call, or callbacks made
        // inside that call would be erased.
        frame = 0;
        scheduled.clear();
        calls.clear();
        volumes.assign(1, helper->MasterVolume());
        ready.assign(1, false);
    }
    // Right after the show call: the game is silent while the ad covers it.
    void Shown() {
        // Replaces the volume that Begin noted before the ad. SoundBack looks for a step from 0 to
        // 1, and without this entry it would miss an ad that ends in the very first frame.
        volumes[0] = helper->MasterVolume();
        EXPECT_EQ(volumes[0], 0.0f);
    }
    // Frames count from 1, so an action at 0 does not run during Run. Actions for the same frame
    // run in the order they were added.
    void At(int at, std::function<void()> action) { scheduled[at].push_back(std::move(action)); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the step, so callbacks and actions in that step see the number
            // their entry will have. A plain Step leaves the number as it is and records nothing.
            ++frame;
            Step();
            volumes.push_back(helper->MasterVolume());
            ready.push_back(helper->isViewInterAdsAble());
        }
    }
    // The frame the sound came back: the ad's dismissal.
    int SoundBack() const {
        // Finds the first change from silent to full volume, and gives -1 if the sound never came
        // back. Starting at 1 leaves an earlier entry to compare with.
        for (size_t f = 1; f < volumes.size(); ++f)
            if (volumes[f] == 1.0f && volumes[f - 1] == 0.0f) return static_cast<int>(f);
        return -1;
    }
    std::function<void(bool)> Rewarded() {
        return [this](bool granted) { calls.push_back({frame, granted}); };
    }
    // This callback carries no value, so true is stored to let both kinds of ad share one list of
    // calls.
    std::function<void()> Closed() {
        return [this] { calls.push_back({frame, true}); };
    }

    Vexa_AppHelper* helper = nullptr;
    int frame = 0;
    // Keyed by frame number; entries stay after they have run, until the next Begin clears them.
    std::map<int, std::vector<std::function<void()>>> scheduled;
    std::vector<std::pair<int, bool>> calls;  // (frame, value) of each callback
    std::vector<float> volumes;               // after each frame
    std::vector<bool> ready;                  // interstitial ready after each frame
};

// The delay is counted from the frame the sound returns and not from a fixed frame, because the
// SDK chooses when its own events arrive. At 20 ms a frame, 10 frames are 0.2 s and 50 frames are
// 1 s.
TEST_F(AdsFacade, RewardedResultComesOnceAtItsDelayAfterTheDismissal) {
    Boot(60.0);  // long enough that the SDK never ends an ad by itself here
    struct Case {
        const char* name;
        bool watchToEnd;
        bool forceShowFailure;
        std::function<void(AdsFacade&)> drive;
        bool granted;
        int framesAfterDismissal;
    };
    // These call the facade's SDK handlers directly, which allows orders and timings that the
    // simulated SDK would not produce by itself.
    auto reward = [](AdsFacade& t) { t.helper->OnRewardedAdReceivedReward(); };
    auto close = [](AdsFacade& t) { t.helper->OnRewardedAdHidden(); };
    // A close without a reward waits 1 s in case the reward is late. Close at frame 5 and reward
    // at 30 are 25 frames apart, and the answer is still due 50 frames after the close, now as
    // granted. With the reward already in, 10 frames are enough. A failed show answers false at
    // once, and the later close and reward must not change that or answer again.
    const Case cases[] = {
        {"watched to the end: reward, then close", true, false, [](AdsFacade&) {}, true, 10},
        {"skipped before the end", false, false, [](AdsFacade& t) { t.At(20, [] { Mediation::Instance().Skip(); }); },
         false, 50},
        {"reward arrives 0.5 s after the close", false, false,
         [&](AdsFacade& t) {
             t.At(5, [&t, close] { close(t); });
             t.At(30, [&t, reward] { reward(t); });
         },
         true, 50},
        {"reward then close", false, false,
         [&](AdsFacade& t) {
             t.At(5, [&t, reward] { reward(t); });
             t.At(10, [&t, close] { close(t); });
         },
         true, 10},
        {"the SDK fails the show and then closes it", false, true, [](AdsFacade&) {}, false, 0},
        {"a failure, a close and a late reward", false, false,
         [&](AdsFacade& t) {
             t.At(5, [&t] { t.helper->OnRewardedAdDisplayFailed(-5, "broke off"); });
             t.At(8, [&t, close] { close(t); });
             t.At(9, [&t, reward] { reward(t); });
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken as a copy and changed in two fields, so the zero latency set by Boot stays in
        // force for the next load.
        auto config = Mediation::Instance().config();
        config.lengthSeconds = c.watchToEnd ? 1.0 : 60.0;
        config.forceShowFailure = c.forceShowFailure;
        Mediation::Instance().SetConfig(config);
        ASSERT_TRUE(helper->isRewardAdsAble(0));
        // The argument makes no difference to readiness: 0 and 3 must get the same answer.
        EXPECT_EQ(helper->isRewardAdsAble(3), helper->isRewardAdsAble(0));
        Begin();
        helper->ShowRewardedAds(0, Rewarded());
        Shown();
        c.drive(*this);
        // 200 frames are 4 s, well past the longest expected wait, so a second callback would be
        // caught as well.
        Run(200);
        Mediation::Instance().Skip();  // an injected sequence leaves the SDK's ad on screen
        Step(3);

        // Checked after the leftover ad was skipped, so the SDK's own late close is also shown not
        // to answer again. It also guards the element access that follows.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].second, c.granted);
        ASSERT_NE(SoundBack(), -1);
        EXPECT_EQ(calls[0].first - SoundBack(), c.framesAfterDismissal);
        EXPECT_EQ(helper->MasterVolume(), 1.0f);
        EXPECT_TRUE(helper->isRewardAdsAble(0)) << "the next video loads after each ad";
    }
}

TEST_F(AdsFacade, NoVideoReadyAnswersFalseBeforeTheCallReturnsWithTheSoundOn) {
    Boot(1.0, /*noFill=*/true);
    Begin();
    helper->ShowRewardedAds(0, Rewarded());
    // No frame has run since the show call, so the answer must have come from inside it.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].second);
    EXPECT_EQ(helper->MasterVolume(), 1.0f);
    // Calling an empty std::function throws, so the facade has to test the callback before using
    // it.
    helper->ShowRewardedAds(0, {});  // no callback: nothing to call
    Run(100);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AdsFacade, RewardSendsItsTokenAndChecksAchievementsOncePerGrant) {
    Boot(1.0);
    LoadSettings(R"({"attribution": {"events": {"reward": "rw1234"}}, "ads": {"latency_seconds": 0}})");
    int achievementChecks = 0;
    helper->onRewardedAdAchievement = [&] { ++achievementChecks; };
    Begin();
    helper->ShowRewardedAds(0, Rewarded());
    // 100 frames are 2 s, enough for the 1 s ad and the 0.2 s before its result.
    Run(100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].second);
    EXPECT_EQ(achievementChecks, 1);
    int tokens = 0, revenue = 0;
    // Other records can be in the list too, so the kind is matched first and each sort is counted
    // separately. Exactly one of each rules out both a lost and a doubled report.
    for (const auto& record : platform::analytics::TokenAttribution::Instance().records()) {
        if (record.kind == "event" && record.name == "rw1234") ++tokens;
        if (record.kind == "ad_revenue") {
            ++revenue;
            EXPECT_EQ(std::get<std::string>(record.Find("currency")->value), "KRW");
            EXPECT_EQ(std::get<std::string>(record.Find("ad_unit")->value), "rewarded");
        }
    }
    EXPECT_EQ(tokens, 1);
    EXPECT_EQ(revenue, 1);
}

// Two timers start from the same close: 0.5 s, or 25 frames, until the caller goes on, and 2 s
// until the next load.
TEST_F(AdsFacade, InterstitialCallerGoesOnOnceHalfASecondAfterTheCloseAndTheNextLoadsTwoSecondsLater) {
    Boot(1.0);
    struct Case {
        const char* name;
        bool forceShowFailure;
        double lengthSeconds;
        std::function<void(AdsFacade&)> drive;
    };
    // In the last case the SDK reports a failure and then a close for the same ad. The second
    // event may neither call back again nor start the waits over, which would move the measured
    // distances.
    const Case cases[] = {
        {"watched and closed", false, 1.0, [](AdsFacade&) {}},
        {"the SDK fails the show and then closes it", true, 1.0, [](AdsFacade&) {}},
        {"a failure followed by a close", false, 60.0,
         [](AdsFacade& t) {
             t.At(5, [&t] { t.helper->OnInterstitialDisplayFailed(-5, "broke off"); });
             t.At(8, [&t] { t.helper->OnInterstitialHidden(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = Mediation::Instance().config();
        config.lengthSeconds = c.lengthSeconds;
        config.forceShowFailure = c.forceShowFailure;
        Mediation::Instance().SetConfig(config);
        ASSERT_TRUE(helper->isViewInterAdsAble());
        Begin();
        helper->ShowInterAds(Closed());
        Shown();
        c.drive(*this);
        // The watched ad takes about 50 frames and the next one is ready 101 frames later, so
        // around 151 of these 200 frames are needed.
        Run(200);
        Mediation::Instance().Skip();
        Step(3);

        ASSERT_EQ(calls.size(), 1u);
        const int dismissed = SoundBack();
        ASSERT_NE(dismissed, -1);
        EXPECT_EQ(calls[0].first - dismissed, 25);
        int readyAgain = -1;
        // The search begins at the dismissal, so readiness noted earlier is not taken for the new
        // load.
        for (size_t f = dismissed; f < ready.size() && readyAgain < 0; ++f)
            if (ready[f]) readyAgain = static_cast<int>(f);
        // Loaded by the timer 2 s after the close; the SDK answers next frame.
        EXPECT_EQ(readyAgain - dismissed, 101);
    }
}

TEST_F(AdsFacade, InterstitialThatMayNotShowLetsTheCallerGoOnAtOnce) {
    Boot(1.0, /*noFill=*/true);
    // States the precondition: with no fill there is no interstitial to show, so ShowInterAds must
    // take its direct way out.
    ASSERT_FALSE(AppDataMgr::Instance().isInterAdAble());
    Begin();
    helper->ShowInterAds(Closed());
    // Checked before a frame runs, which shows the caller is not made to wait the usual half
    // second.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(helper->MasterVolume(), 1.0f);
    Run(100);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AdsFacade, InterstitialLoadFailuresRetryEveryThreeSecondsReportedInDeveloperMode) {
    Boot(1.0, /*noFill=*/true, /*devMode=*/true);
    platform::analytics::Analytics::Instance().ClearRecords();
    Begin();
    Run(Frames(10.0f));
    const auto errors = platform::analytics::Analytics::Instance().Events("AdErr_Interstitial");
    // Failures at about 0 (before the clear), 3, 6 and 9 s.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].params.back(), platform::analytics::EventParam::Long("err_code", 204));
}

TEST_F(AdsFacade, BannerLoadFailuresBackOffInsteadOfRetryingAtOnce) {
    Boot(1.0, /*noFill=*/true);
    Begin();
    // Failures at 0, 1, 3 and 7 s; the next try waits until 15 s.
    Run(Frames(10.0f));
    EXPECT_EQ(helper->BannerLoadFailures(), 4);
    // Four failures are counted and a fifth try is pending: the wait after the fourth is 8 s, from
    // 7 s to 15 s.
    EXPECT_TRUE(helper->IsInvoking("LoadBanner"));

    auto config = Mediation::Instance().config();
    config.forceNoFill = false;
    Mediation::Instance().SetConfig(config);
    // Six more seconds bring the clock to about 16 s, just past the try at 15 s. It now finds an
    // ad, and the success sets the failure count back to 0.
    Run(Frames(6.0f));
    EXPECT_EQ(helper->BannerLoadFailures(), 0);
    ASSERT_TRUE(Mediation::Instance().Banner(helper->BannerUnitId()).has_value());
    EXPECT_TRUE(Mediation::Instance().Banner(helper->BannerUnitId())->loaded);

    // The wait doubles with each failure, 1, 2, 4 s, and stops growing at 60 s, as the twentieth
    // shows.
    const float delays[] = {Vexa_AppHelper::BannerRetryDelay(1), Vexa_AppHelper::BannerRetryDelay(2),
                            Vexa_AppHelper::BannerRetryDelay(3), Vexa_AppHelper::BannerRetryDelay(20)};
    EXPECT_EQ(std::vector<float>(std::begin(delays), std::end(delays)), (std::vector<float>{1, 2, 4, 60}));
}

TEST_F(AdsFacade, BannerShowsOnlyWhenAskedEvenAfterItLoads) {
    // Boot is not used here: the half-second latency leaves a stretch in which the banner exists
    // but is not loaded.
    LoadSettings(R"({"ads": {"latency_seconds": 0.5}})");
    helper = &Facade("Desktop");
    helper->Init_AppLovinAD();
    const std::string unit = helper->BannerUnitId();
    Step(Frames(1.0f));
    ASSERT_TRUE(Mediation::Instance().Banner(unit)->loaded);
    EXPECT_FALSE(Mediation::Instance().Banner(unit)->visible);
    EXPECT_EQ(Mediation::Instance().Banner(unit)->position, platform::ads::BannerPosition::Top);

    helper->SetVisibleBannerAds(true, "menu_game");
    EXPECT_TRUE(helper->isBannerVisible());
    EXPECT_TRUE(Mediation::Instance().Banner(unit)->visible);
    // Hiding must not unload the banner; it is still loaded afterwards and can be shown again
    // without another request.
    helper->SetVisibleBannerAds(false, "");
    EXPECT_FALSE(Mediation::Instance().Banner(unit)->visible);
    EXPECT_TRUE(helper->isBannerLoaded());
}

TEST_F(AdsFacade, BannerAskedForWhileItLoadsStaysAsAsked) {
    LoadSettings(R"({"ads": {"latency_seconds": 0.5}})");
    helper = &Facade("Desktop");
    helper->Init_AppLovinAD();
    // Asked before any frame has run, so the load is still under way. The request has to be
    // remembered and must survive the banner's arrival.
    helper->SetVisibleBannerAds(true, "result_level");
    Step(Frames(1.0f));
    EXPECT_TRUE(Mediation::Instance().Banner(helper->BannerUnitId())->loaded);
    EXPECT_TRUE(Mediation::Instance().Banner(helper->BannerUnitId())->visible);
}

TEST_F(AdsFacade, TheAdsComponentSitsBesideTheGameManagerAndPicksTheKeyByPlatform) {
    Boot(1.0);
    ASSERT_NE(ZAV::Common::GameManager::AD(), nullptr);
    EXPECT_TRUE(Mediation::Instance().IsInitialised());
    using ZAV::NetworkSystem::Ad;
    // The keys are passed in, so the choice can be tested for each platform without changing the
    // one the test runs on. A platform without a key gets a fixed text instead of an empty one.
    const Ad::AdSettings keys{"android-k", "ios-k"};
    EXPECT_EQ(Ad::AppKeyFor(keys, "Android"), "android-k");
    EXPECT_EQ(Ad::AppKeyFor(keys, "iOS"), "ios-k");
    EXPECT_EQ(Ad::AppKeyFor(keys, "Desktop"), "unexpected_platform");
}

}  // namespace
