// The ads facade: rewarded videos, interstitials and the banner of the
// mediation SDK, and what the facade does with the SDK's events (mute while
// an ad covers the screen, report the result once, load the next ad, pass
// impressions on to the attribution service).

#include <algorithm>
#include <cmath>

#include "app/data/AppDataMgr.h"
#include "platform/ads/Mediation.h"
#include "platform/analytics/TokenAttribution.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/Achievements.h"
#include "services/GameManager.h"
#include "services/Vexa_AppHelper.h"

namespace {

using platform::ads::Mediation;

constexpr float kRewardReportDelay = 0.2f;     // after a granted reward
constexpr float kNoRewardReportDelay = 1.0f;   // after a close without one; a late reward still counts
constexpr float kInterCloseDelay = 0.5f;
constexpr float kInterReloadDelay = 2.0f;
constexpr float kInterRetryDelay = 3.0f;
constexpr float kMaxRetryDelay = 60.0f;

Mediation& Sdk() { return Mediation::Instance(); }

}  // namespace

std::string Vexa_AppHelper::ad_type_name(int type) {
    switch (type) {
        case banner: return "banner";
        case interstitial: return "interstitial";
        case reward: return "reward";
        default: return std::to_string(type);
    }
}

float Vexa_AppHelper::BannerRetryDelay(int failures) {
    // 1, 2, 4 ... seconds, at most a minute: a network without banners is
    // asked again now and then, never in a tight loop.
    const int exponent = std::clamp(failures - 1, 0, 10);
    return std::min(kMaxRetryDelay, std::ldexp(1.0f, exponent));
}

void Vexa_AppHelper::MuteAllSound(bool mute) { m_masterVolume = mute ? 0.0f : 1.0f; }

// ---- loading ----

void Vexa_AppHelper::Init_AppLovinAD() {
    // The ads component starts the SDK when it is made.
    ZAV::Common::GameManager::Instance();
    InitializeRewardedAds();
    InitializeInterstitialAds();
    InitializeBannerAds();
}

void Vexa_AppHelper::ALV_LoadADs() {
    InitializeRewardedAds();
    InitializeInterstitialAds();
}

void Vexa_AppHelper::InitializeRewardedAds() {
    m_rewardedUnit = platform::Settings::Instance().GetString("ads.rewarded_unit_id", "rewarded");
    Sdk().LoadRewarded(m_rewardedUnit);
}

void Vexa_AppHelper::InitializeInterstitialAds() {
    m_interstitialUnit = platform::Settings::Instance().GetString("ads.interstitial_unit_id", "interstitial");
    Sdk().LoadInterstitial(m_interstitialUnit);
}

void Vexa_AppHelper::InitializeBannerAds() {
    m_bannerUnit = platform::Settings::Instance().GetString("ads.banner_unit_id", "banner");
    // Always at the top: the settings' banner position is not used.
    Sdk().CreateBanner(m_bannerUnit, platform::ads::BannerPosition::Top);
}

// ---- rewarded ----

bool Vexa_AppHelper::isRewardAdsAble(int rvIdx) const {
    (void)rvIdx;  // one rewarded unit serves every button
    return !m_rewardedUnit.empty() && Sdk().IsRewardedReady(m_rewardedUnit);
}

void Vexa_AppHelper::ShowRewardedAds(int rvIdx, std::function<void(bool)> callBack) {
    if (!isRewardAdsAble(rvIdx)) {
        if (callBack) callBack(false);
        return;
    }
    RewardAdsCompleted = std::move(callBack);
    isCompleteRewardAds = false;
    m_rewardDismissed = false;
    MuteAllSound(true);
    Sdk().ShowRewarded(m_rewardedUnit);
}

void Vexa_AppHelper::OnRewardedAdReceivedReward() {
    ZAV::Achievements::CheckAD();
    if (onRewardedAdAchievement) onRewardedAdAchievement();
    const std::string token = GetRewardedViewToken();
    if (!token.empty()) LogEventAdJust(token);
    isCompleteRewardAds = true;
    DismissRewardedAd();
}

void Vexa_AppHelper::OnRewardedAdHidden() { DismissRewardedAd(); }

// Runs once per shown ad, for whichever of the reward and the close comes first.
void Vexa_AppHelper::DismissRewardedAd() {
    if (m_rewardDismissed) return;
    m_rewardDismissed = true;
    InitializeRewardedAds();
    MuteAllSound(false);
    if (!RewardAdsCompleted) return;
    Invoke("RewardResultSend_Invoke", [this] { ReportRewardedResult(); },
           isCompleteRewardAds ? kRewardReportDelay : kNoRewardReportDelay);
}

// The flag is read now, not when the report was scheduled.
void Vexa_AppHelper::ReportRewardedResult() {
    if (RewardAdsCompleted) RewardAdsCompleted(isCompleteRewardAds);
}

void Vexa_AppHelper::OnRewardedAdDisplayFailed(int errorCode, const std::string& description) {
    LUMO_LOG_ERROR(platform::Format("rewarded ad failed to show: {0} {1}", errorCode, description));
    // A failure counts as the ad's dismissal: the close that may follow does nothing.
    if (m_rewardDismissed) return;
    m_rewardDismissed = true;
    isCompleteRewardAds = false;
    MuteAllSound(false);
    ReportRewardedResult();
    InitializeRewardedAds();
}

void Vexa_AppHelper::OnRewardedAdLoaded() {
    m_rewardedLoadFailures = 0;
    CancelInvoke("LoadRewardedAd");
}

void Vexa_AppHelper::OnRewardedAdLoadFailed(int errorCode, const std::string& description) {
    (void)errorCode, (void)description;
    LoadRewardedWithBackOff();
}

void Vexa_AppHelper::LoadRewardedWithBackOff() {
    ++m_rewardedLoadFailures;
    CancelInvoke("LoadRewardedAd");
    Invoke("LoadRewardedAd", [this] { InitializeRewardedAds(); }, BannerRetryDelay(m_rewardedLoadFailures));
}

// ---- interstitial ----

bool Vexa_AppHelper::isViewInterAdsAble() const {
    return !m_interstitialUnit.empty() && Sdk().IsInterstitialReady(m_interstitialUnit);
}

void Vexa_AppHelper::ShowInterAds(std::function<void()> closeCallback) {
    if (!AppDataMgr::Instance().isInterAdAble()) {
        if (closeCallback) closeCallback();
        return;
    }
    InterAdsClosed = std::move(closeCallback);
    m_interDismissed = false;
    MuteAllSound(true);
    Sdk().ShowInterstitial(m_interstitialUnit);
}

void Vexa_AppHelper::OnInterstitialHidden() { OnInterstitialDismissed(); }

void Vexa_AppHelper::OnInterstitialDisplayFailed(int errorCode, const std::string& description) {
    LUMO_LOG_ERROR(platform::Format("interstitial failed to show: {0} {1}", errorCode, description));
    OnInterstitialDismissed();
}

// A failed show may still be followed by a close; the caller's flow goes on
// once, from whichever comes first.
void Vexa_AppHelper::OnInterstitialDismissed() {
    if (m_interDismissed) return;
    m_interDismissed = true;
    MuteAllSound(false);
    if (InterAdsClosed)
        Invoke("InterstitialCloseCallback_Invoke", [closed = InterAdsClosed] { closed(); }, kInterCloseDelay);
    Invoke("LoadInterstitial", [this] { InitializeInterstitialAds(); }, kInterReloadDelay);
}

void Vexa_AppHelper::OnInterstitialLoadFailed(int errorCode, const std::string& description) {
    (void)description;
    if (m_devMode) LogEvent("AdErr_Interstitial", std::vector<AppEventValue>{std::string("err_code"),
                                                                             static_cast<int64_t>(errorCode)});
    Invoke("LoadInterstitial", [this] { InitializeInterstitialAds(); }, kInterRetryDelay);
}

void Vexa_AppHelper::OnInterstitialClicked() {
    if (Callback_AdClick_Interstitial) Callback_AdClick_Interstitial();
}

// ---- banner ----

void Vexa_AppHelper::SetVisibleBannerAds(bool show, const std::string& placement) {
    (void)placement;
    m_isBannerVisible = show;
    if (m_bannerUnit.empty()) return;
    if (show)
        Sdk().ShowBanner(m_bannerUnit);
    else
        Sdk().HideBanner(m_bannerUnit);
}

void Vexa_AppHelper::OnBannerLoaded() {
    m_bannerLoadFailures = 0;
    // Banners appear only when a screen asks; one asked for while loading stays.
    if (!m_isBannerVisible) Sdk().HideBanner(m_bannerUnit);
}

void Vexa_AppHelper::OnBannerLoadFailed(int errorCode, const std::string& description) {
    (void)errorCode, (void)description;
    ++m_bannerLoadFailures;
    CancelInvoke("LoadBanner");
    Invoke("LoadBanner", [this] { Sdk().LoadBanner(m_bannerUnit); }, BannerRetryDelay(m_bannerLoadFailures));
}

// ---- impressions ----

void Vexa_AppHelper::OnAdRevenuePaid(const platform::ads::AdInfo& impression) {
    platform::analytics::TokenAttribution::Instance().TrackAdRevenue(
        {platform::analytics::TokenAttribution::kSourceAdMediation, impression.revenue, "KRW",
         impression.networkName, impression.adUnitId, impression.placement});
}
