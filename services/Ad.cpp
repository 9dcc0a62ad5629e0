/*
 * Starts the mediation SDK with the key of the running platform, then registers one listener each
 * for rewarded videos, interstitials and banners. Each callback set here goes through ToFacade,
 * which turns the SDK event into one facade call, passing on the error code and message for
 * failures and the ad info for revenue. Events left unset are ignored by this class. After Awake,
 * the frame and pause hooks only forward to the SDK.
 */
#include "services/Ad.h"

#include "platform/ads/Mediation.h"
#include "platform/core/Settings.h"
#include "services/Vexa_AppHelper.h"

namespace ZAV::NetworkSystem {
namespace {

using platform::ads::AdError;
using platform::ads::AdInfo;
using platform::ads::Mediation;

// Events reach the facade of the moment; none is dropped into a gone one.
template <class Fn>
void ToFacade(Fn fn) {
    // The facade is looked up when the event fires, not when the listener is set, so the listeners
    // hold no pointer to it. fn runs before this returns, which is why the lambdas below may
    // capture the event's error or info by reference.
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) fn(*helper);
}

}  // namespace

std::string Ad::AppKeyFor(const AdSettings& settings, const std::string& platformName) {
    if (platformName == "iOS") return settings.iosAppKey;
    if (platformName == "Android") return settings.androidAppKey;
    return "unexpected_platform";
}

Ad::AdSettings Ad::SettingsFromConfig() {
    const auto& config = platform::Settings::Instance();
    return {config.GetString("ads.android_sdk_key"), config.GetString("ads.ios_sdk_key")};
}

void Ad::Awake() {
    // A second Awake would initialise the SDK and set the listeners again.
    if (started) return;
    // Replaces whatever Settings held before, so the configured keys are the ones used.
    Settings = SettingsFromConfig();
    const Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    // Without a facade or its settings the platform counts as Desktop, for which AppKeyFor gives
    // the unexpected_platform key.
    const std::string platformName =
        helper && helper->settings() ? helper->settings()->RunPlatform : std::string("Desktop");
    Mediation& sdk = Mediation::Instance();
    sdk.ValidateIntegration();
    sdk.Initialise(AppKeyFor(Settings, platformName));
    // The listeners may follow Initialise because the SDK delivers its events in Update, which
    // this component calls later.
    SubscribeEvents();
    started = true;
}

void Ad::Update() { Mediation::Instance().Update(); }

void Ad::OnApplicationPause(bool paused) { Mediation::Instance().SetPaused(paused); }

void Ad::SubscribeEvents() {
    Mediation& sdk = Mediation::Instance();

    // Availability, opening and clicks of rewarded videos change nothing.
    platform::ads::FullscreenListener rewarded;
    rewarded.onLoaded = [](const AdInfo&) { ToFacade([](Vexa_AppHelper& h) { h.OnRewardedAdLoaded(); }); };
    rewarded.onLoadFailed = [](const std::string&, const AdError& error) {
        ToFacade([&](Vexa_AppHelper& h) { h.OnRewardedAdLoadFailed(error.Code(), error.message); });
    };
    rewarded.onDisplayFailed = [](const AdInfo&, const AdError& error) {
        ToFacade([&](Vexa_AppHelper& h) { h.OnRewardedAdDisplayFailed(error.Code(), error.message); });
    };
    rewarded.onHidden = [](const AdInfo&) { ToFacade([](Vexa_AppHelper& h) { h.OnRewardedAdHidden(); }); };
    rewarded.onRewardReceived = [](const AdInfo&, const platform::ads::Reward&) {
        ToFacade([](Vexa_AppHelper& h) { h.OnRewardedAdReceivedReward(); });
    };
    rewarded.onRevenuePaid = [](const AdInfo& info) { ToFacade([&](Vexa_AppHelper& h) { h.OnAdRevenuePaid(info); }); };
    sdk.SetRewardedListener(std::move(rewarded));

    // Unlike rewarded videos, interstitials pass on clicks but not a finished load.
    platform::ads::FullscreenListener inter;
    inter.onLoadFailed = [](const std::string&, const AdError& error) {
        ToFacade([&](Vexa_AppHelper& h) { h.OnInterstitialLoadFailed(error.Code(), error.message); });
    };
    inter.onDisplayFailed = [](const AdInfo&, const AdError& error) {
        ToFacade([&](Vexa_AppHelper& h) { h.OnInterstitialDisplayFailed(error.Code(), error.message); });
    };
    inter.onClicked = [](const AdInfo&) { ToFacade([](Vexa_AppHelper& h) { h.OnInterstitialClicked(); }); };
    inter.onHidden = [](const AdInfo&) { ToFacade([](Vexa_AppHelper& h) { h.OnInterstitialHidden(); }); };
    inter.onRevenuePaid = [](const AdInfo& info) { ToFacade([&](Vexa_AppHelper& h) { h.OnAdRevenuePaid(info); }); };
    sdk.SetInterstitialListener(std::move(inter));

    // Banner clicks are not passed on.
    platform::ads::BannerListener banner;
    banner.onLoaded = [](const AdInfo&) { ToFacade([](Vexa_AppHelper& h) { h.OnBannerLoaded(); }); };
    banner.onLoadFailed = [](const std::string&, const AdError& error) {
        ToFacade([&](Vexa_AppHelper& h) { h.OnBannerLoadFailed(error.Code(), error.message); });
    };
    banner.onRevenuePaid = [](const AdInfo& info) { ToFacade([&](Vexa_AppHelper& h) { h.OnAdRevenuePaid(info); }); };
    sdk.SetBannerListener(std::move(banner));
}

}  // namespace ZAV::NetworkSystem
