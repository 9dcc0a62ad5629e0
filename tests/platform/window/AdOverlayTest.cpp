// The window's picture of the simulated ads: a full-screen ad with its
// countdown waits for its button (skip early, close at the end), and a shown
// banner is a strip on its edge whose tap is the banner's click.

#include "platform/window/AdOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/Mediation.h"
#include "platform/core/Clock.h"
#include "platform/input/Screen.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/EngineSetup.h"

using platform::ads::Mediation;

namespace {

constexpr const char* kUnit = "unit-1";

class AdOverlayTest : public ::testing::Test {
protected:
    // The order matters. Mediation is shared by the whole process, so it is reset before being
    // configured, and it gets its config before it is initialised. The overlay comes last because
    // it is installed on the engine, which in turn needs the renderer.
    void SetUp() override {
        platform::Clock::SetTestNow(1'700'000'000'000);
        platform::Screen::SetSize(540, 960);
        Mediation::Reset();
        Mediation::Config config;
        // With no latency, a requested ad is ready after a single frame.
        config.latencySeconds = 0;
        config.lengthSeconds = 5;
        ads().SetConfig(config);
        ASSERT_TRUE(ads().Initialise("local-key"));
        platform::ads::FullscreenListener listener;
        listener.onHidden = [this](const platform::ads::AdInfo&) { events.push_back("hidden"); };
        listener.onRewardReceived = [this](const platform::ads::AdInfo&, const platform::ads::Reward&) {
            events.push_back("reward");
        };
        ads().SetRewardedListener(listener);
        platform::ads::BannerListener banner;
        banner.onClicked = [this](const platform::ads::AdInfo&) { events.push_back("banner clicked"); };
        ads().SetBannerListener(banner);
        renderer = std::make_unique<platform::render::NullRenderer>(540, 960);
        engine = platform::MakeWindowEngine(*renderer);
        overlay = &platform::AdOverlay::Install(*engine);
    }
    // The engine and the overlay installed on it go first, while the ads they show still exist.
    // The fixed test time is cleared last so that it does not reach other tests.
    void TearDown() override {
        engine.reset();
        Mediation::Reset();
        platform::Clock::SetTestNow(std::nullopt);
    }

    static Mediation& ads() { return Mediation::Instance(); }
    // One frame as the game runs it: the SDK's step, then the engine's.
    void Frame(double seconds = 1.0 / 60) {
        platform::Clock::AdvanceTestNow(static_cast<int64_t>(seconds * 1000));
        ads().Update();
        engine->Step(static_cast<float>(seconds));
    }
    // One frame completes the load, and two more let the ad open and the overlay show it. A failed
    // assertion here leaves only this helper, so callers check the overlay themselves.
    void ShowRewarded() {
        ads().LoadRewarded(kUnit);
        Frame();
        ASSERT_TRUE(ads().IsRewardedReady(kUnit));
        ads().ShowRewarded(kUnit, "undo");
        Frame();
        Frame();
    }

    // Declared before the engine, which was built on a reference to it: members are destroyed in
    // reverse order, so the renderer outlives the engine.
    std::unique_ptr<platform::render::NullRenderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    platform::AdOverlay* overlay = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(AdOverlayTest, AFullScreenAdCountsDownAndWaitsForItsButton) {
    EXPECT_FALSE(overlay->fullscreen->activeSelf());
    ShowRewarded();
    ASSERT_TRUE(overlay->fullscreen->activeSelf());
    // A few milliseconds of the five seconds may already be gone, so the countdown rounds up.
    EXPECT_EQ(overlay->countdown->text(), "5");
    EXPECT_NE(overlay->title->text().find("undo"), std::string::npos);
    EXPECT_EQ(overlay->closeCaption->text(), "Skip");

    // Six seconds take the ad past its length of five, and still it does not close by itself.
    for (int i = 0; i < 6; ++i) Frame(1.0);
    ASSERT_TRUE(ads().CurrentShow().has_value()) << "with the overlay the ad waits for its close button";
    EXPECT_EQ(overlay->closeCaption->text(), "Close  X");
    overlay->closeButton->Press();
    Frame();
    EXPECT_FALSE(overlay->fullscreen->activeSelf());
    // The reward is reported before the ad is hidden, so a listener for the closing can already
    // count on it.
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "hidden"}));
}

TEST_F(AdOverlayTest, SkippingEarlyHidesTheAdWithoutAReward) {
    ShowRewarded();
    Frame(2.0);
    // Slightly less than three seconds are left, again shown rounded up.
    EXPECT_EQ(overlay->countdown->text(), "3");
    // The press is followed by a frame before the result is read, since the ads and the overlay
    // are updated there.
    overlay->closeButton->Press();
    Frame();
    EXPECT_FALSE(overlay->fullscreen->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"hidden"}));
}

TEST_F(AdOverlayTest, AShownBannerIsAStripOnItsEdgeAndATapClicksIt) {
    ads().CreateBanner(kUnit, platform::ads::BannerPosition::Top);
    Frame();
    EXPECT_FALSE(overlay->banner->activeSelf()) << "created hidden";
    ads().ShowBanner(kUnit);
    Frame();
    ASSERT_TRUE(overlay->banner->activeSelf());
    auto* strip = overlay->banner->GetComponent<platform::RectTransform>();
    // A pivot at the strip's upper edge makes it hang from the top of the screen; at the bottom
    // the pivot is 0 and the strip stands on that edge.
    EXPECT_FLOAT_EQ(strip->pivot().y, 1.0f);
    // The height is a share of the screen's width of 540, not of its height.
    EXPECT_FLOAT_EQ(strip->sizeDelta().y, 540 * platform::AdOverlay::kBannerShare);

    ads().SetBannerPosition(kUnit, platform::ads::BannerPosition::Bottom);
    Frame();
    // The same strip is moved to the other edge, so the pointer taken above is still good.
    EXPECT_FLOAT_EQ(strip->pivot().y, 0.0f);

    // Presses the button directly, so where the strip lies on the screen plays no part.
    overlay->banner->GetComponent<platform::Button>()->Press();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"banner clicked"}));
    ads().HideBanner(kUnit);
    Frame();
    EXPECT_FALSE(overlay->banner->activeSelf());
}
