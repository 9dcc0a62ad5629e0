/*
 * Owns the single instance and drives it frame by frame. Update first delivers the events queued
 * so far, then completes due loads, and last advances the countdown of the ad on screen. Listeners
 * may call back into the object at each stage, so shared state is copied or checked again around
 * those calls.
 */
#include "platform/ads/Mediation.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/device/Locale.h"

namespace platform::ads {
namespace {

std::unique_ptr<Mediation>& Slot() {
    static std::unique_ptr<Mediation> instance;
    return instance;
}

}  // namespace

Mediation& Mediation::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<Mediation>();
    return *slot;
}

// Queued events capture this, but they are stored in the object and so are discarded with it.
void Mediation::Reset() { Slot().reset(); }

Mediation::Config Mediation::ConfigFromSettings() {
    const Settings& s = Settings::Instance();
    Config config;
    // Out-of-range settings are pulled in: a fill rate of 1.5 becomes 1.0.
    config.fillRate = std::clamp(s.GetDouble("ads.fill_rate", config.fillRate), 0.0, 1.0);
    config.latencySeconds = std::max(0.0, s.GetDouble("ads.latency_seconds", config.latencySeconds));
    config.forceNoFill = s.GetBool("ads.force_no_fill", config.forceNoFill);
    config.forceShowFailure = s.GetBool("ads.force_show_failure", config.forceShowFailure);
    config.lengthSeconds = std::max(0.0, s.GetDouble("ads.length_seconds", config.lengthSeconds));
    return config;
}

Mediation::Mediation() : config_(ConfigFromSettings()) {}

void Mediation::ValidateIntegration() const {
    LUMO_LOG_INFO("ads: integration check: network " + config_.networkName + ", fill rate " +
                  std::to_string(config_.fillRate) + ", latency " + std::to_string(config_.latencySeconds) + " s");
}

bool Mediation::Initialise(std::string_view sdkKey) {
    if (sdkKey.empty()) {
        LUMO_LOG_ERROR("ads: no SDK key; ads stay off");
        return false;
    }
    initialised_ = true;
    LUMO_LOG_INFO("ads: mediation initialised");
    return true;
}

void Mediation::Update() {
    const int64_t now = Clock::UtcNowUnixMillis();
    // The first frame counts as zero seconds, and so does one where the clock went backwards.
    const double seconds = lastUpdateMillis_ ? std::max<int64_t>(0, now - *lastUpdateMillis_) / 1000.0 : 0.0;
    lastUpdateMillis_ = now;
    // Only a show already on screen before this frame counts the frame's time.
    const int countingSerial = showing_ && showing_->displayed ? showing_->serial : 0;

    std::vector<std::function<void()>> batch;
    // Handlers may queue more events. Those go into the emptied list and wait for the next Update,
    // leaving this loop's vector unchanged.
    batch.swap(events_);
    for (auto& event : batch) event();

    CompleteLoads(now);
    CompleteBannerLoads(now);
    // The events may have ended the show or started another, hence the serial check. Paused time
    // is lost, not added later, because lastUpdateMillis_ has already moved on.
    if (showing_ && countingSerial != 0 && showing_->serial == countingSerial && !paused_) RunCountdown(seconds);
}

void Mediation::RunCountdown(double seconds) {
    Showing& show = *showing_;
    show.elapsedSeconds += seconds;
    // The finished flag keeps the reward from being given again while the ad waits to be closed.
    if (show.finished || show.elapsedSeconds < config_.lengthSeconds) return;
    show.finished = true;
    // Copied because the reward handler may end the show, leaving the show reference dangling.
    const AdInfo info = show.info;
    const int serial = show.serial;
    const FullscreenListener& listener = ListenerFor(info.format);
    if (info.format == AdFormat::Rewarded && listener.onRewardReceived)
        listener.onRewardReceived(info, Reward{kRewardLabel, kRewardAmount});
    // Without an overlay nobody can press close: the ad closes itself.
    if (overlayPresent_ || !showing_ || showing_->serial != serial) return;
    // Cleared before onHidden, so its handler can show the next ad at once.
    showing_.reset();
    if (listener.onHidden) listener.onHidden(info);
}

AdInfo Mediation::Info(AdFormat format, std::string_view adUnitId, std::string_view placement) const {
    return AdInfo{format,
                  std::string(adUnitId),
                  config_.networkName,
                  std::string(placement),
                  config_.revenuePerImpression,
                  "estimated",
                  device::CountryCode()};
}

const FullscreenListener& Mediation::ListenerFor(AdFormat format) const {
    // Formats other than Rewarded get the interstitial listener; banner code uses bannerListener_
    // directly.
    return format == AdFormat::Rewarded ? rewardedListener_ : interstitialListener_;
}

void Mediation::StartLoad(Unit& unit) {
    unit.state = UnitState::Loading;
    // Due time and outcome are both fixed here, so a later SetConfig does not affect a running
    // load. A latency of 0.5 makes it due 500 ms from now.
    unit.dueMillis = Clock::UtcNowUnixMillis() + static_cast<int64_t>(config_.latencySeconds * 1000.0);
    // SetConfig does not clamp, so rates at or beyond either end are settled without a random
    // draw.
    if (config_.forceNoFill || config_.fillRate <= 0.0)
        unit.willFill = false;
    else
        unit.willFill = config_.fillRate >= 1.0 || Random::Value() < config_.fillRate;
}

}  // namespace platform::ads
