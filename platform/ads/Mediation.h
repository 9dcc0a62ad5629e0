#pragma once
// The ads mediation SDK, simulated: rewarded videos, interstitials and
// banners from one pretend network. Loads succeed with the configured fill
// rate after the configured latency; a shown ad runs for its length and then
// completes. Everything runs on the main thread: calls only change state and
// queue events, and Update (once per frame) delivers the events and moves the
// clock-driven parts on, so no event ever fires inside the call that caused it.
//
// Time is the Clock's (tests use its test clock). Headless, a full-screen ad
// closes itself at the end of its length; when a window presents ads
// (SetOverlayPresent), the overlay shows CurrentShow() with its countdown, the
// ad waits for the overlay's close button (Close) at the end, and Skip leaves
// early. The SDK key is checked for presence and then forgotten: it is never
// stored or logged.
//
// Settings: "ads.fill_rate" (0..1), "ads.latency_seconds",
// "ads.force_no_fill", "ads.force_show_failure", "ads.length_seconds".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace platform::ads {

class Mediation {
public:
    struct Config {
        double fillRate = 1.0;
        double latencySeconds = 0.5;
        bool forceNoFill = false;
        bool forceShowFailure = false;
        double lengthSeconds = 5.0;
        double revenuePerImpression = 0.001;
        std::string networkName = "Simulated";
    };

    // The full-screen ad on screen, for the overlay to draw.
    struct ShowState {
        AdFormat format = AdFormat::Rewarded;
        std::string adUnitId;
        std::string placement;
        double remainingSeconds = 0;
        bool finished = false;  // watched to the end: the close button may close it
    };

    struct BannerState {
        BannerPosition position = BannerPosition::Top;
        bool loaded = false;
        bool visible = false;
    };

    static constexpr const char* kRewardLabel = "reward";
    static constexpr int kRewardAmount = 1;

    static Mediation& Instance();
    static void Reset();
    static Config ConfigFromSettings();

    Mediation();

    // Logs what the SDK is set up with (the configured network and its
    // settings), as the integration check before starting.
    void ValidateIntegration() const;
    // False (ads stay off, loads fail) when the key is empty.
    bool Initialise(std::string_view sdkKey);
    bool IsInitialised() const { return initialised_; }
    // While paused a shown ad's countdown stands still.
    void SetPaused(bool paused) { paused_ = paused; }
    void SetConfig(Config config) { config_ = std::move(config); }
    const Config& config() const { return config_; }
    void SetOverlayPresent(bool present) { overlayPresent_ = present; }

    void SetRewardedListener(FullscreenListener listener) { rewardedListener_ = std::move(listener); }
    void SetInterstitialListener(FullscreenListener listener) { interstitialListener_ = std::move(listener); }
    void SetBannerListener(BannerListener listener) { bannerListener_ = std::move(listener); }

    void LoadRewarded(std::string_view adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedReady(std::string_view adUnitId) const { return IsReady(AdFormat::Rewarded, adUnitId); }
    void ShowRewarded(std::string_view adUnitId, std::string_view placement = {}) {
        Show(AdFormat::Rewarded, adUnitId, placement);
    }
    void LoadInterstitial(std::string_view adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
    bool IsInterstitialReady(std::string_view adUnitId) const { return IsReady(AdFormat::Interstitial, adUnitId); }
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {}) {
        Show(AdFormat::Interstitial, adUnitId, placement);
    }

    // Creates the banner hidden and loads it.
    void CreateBanner(std::string_view adUnitId, BannerPosition position);
    // Loads a created banner again (after a failure); ignored while it loads.
    void LoadBanner(std::string_view adUnitId);
    void ShowBanner(std::string_view adUnitId);
    void HideBanner(std::string_view adUnitId);
    void SetBannerPosition(std::string_view adUnitId, BannerPosition position);
    void DestroyBanner(std::string_view adUnitId);
    std::optional<BannerState> Banner(std::string_view adUnitId) const;
    // The banners loaded and shown, by ad unit id, for the overlay to draw.
    std::vector<std::pair<std::string, BannerState>> VisibleBanners() const;
    bool ClickBanner(std::string_view adUnitId);

    // Once per frame: delivers queued events, completes loads that are due,
    // runs the shown ad's countdown.
    void Update();

    // The overlay's view and buttons. Close works once the ad has finished;
    // Skip leaves at any moment (a rewarded ad left early earns nothing);
    // Click reports a tap on the ad. Each answers false when it did nothing.
    std::optional<ShowState> CurrentShow() const;
    bool Close();
    bool Skip();
    bool Click();

private:
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        UnitState state = UnitState::Idle;
        int64_t dueMillis = 0;
        bool willFill = false;
    };
    struct Showing {
        AdInfo info;
        double elapsedSeconds = 0;
        bool displayed = false;  // the displayed event has been delivered
        bool finished = false;
        int serial = 0;          // tells one show from the next
    };
    struct BannerUnit {
        Unit load;
        BannerState state;
    };
    using UnitKey = std::pair<AdFormat, std::string>;

    void Load(AdFormat format, std::string_view adUnitId);
    bool IsReady(AdFormat format, std::string_view adUnitId) const;
    void Show(AdFormat format, std::string_view adUnitId, std::string_view placement);
    void StartLoad(Unit& unit);
    void CompleteLoads(int64_t now);
    void CompleteBannerLoads(int64_t now);
    void RunCountdown(double seconds);
    void EndShow();
    AdInfo Info(AdFormat format, std::string_view adUnitId, std::string_view placement) const;
    const FullscreenListener& ListenerFor(AdFormat format) const;
    void Queue(std::function<void()> event) { events_.push_back(std::move(event)); }
    void QueueDisplayFailed(const AdInfo& info, ErrorCode code, bool thenHidden);
    void QueueBannerImpression(const std::string& adUnitId);

    Config config_;
    bool initialised_ = false;
    bool paused_ = false;
    bool overlayPresent_ = false;
    std::optional<int64_t> lastUpdateMillis_;
    FullscreenListener rewardedListener_;
    FullscreenListener interstitialListener_;
    BannerListener bannerListener_;
    std::map<UnitKey, Unit> units_;
    std::map<std::string, BannerUnit, std::less<>> banners_;
    std::optional<Showing> showing_;
    int showSerial_ = 0;
    std::vector<std::function<void()>> events_;
};

}  // namespace platform::ads
