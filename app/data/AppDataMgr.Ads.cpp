// The ad bookkeeping: counters per kind saved in "UAD", impression and click
// reports to the install-attribution service, the first-rewarded-ad
// achievement, and the banner shown once however many screens ask.

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Settings.h"
#include "platform/storage/Preferences.h"

namespace {

constexpr int kAdTypeBanner = 0;  // the facade's ad_type numbers
// The games-service id of the first-rewarded-ad achievement: a setting, with
// a built-in id so that it is never empty.
constexpr const char* kFirstRewardAdSetting = "achievements.first_reward_ad";
constexpr const char* kFirstRewardAdDefaultId = "FirstRewardAd";

void ReportImpression(const char* event, int count) {
    auto& services = AppServices::Get();
    services.LogEventAF(event, {"user-id", services.ev_uuid(), "count", std::to_string(count)});
}

void ReportClick(int count, const char* adType) {
    auto& services = AppServices::Get();
    services.LogEventAF("af_ad_clicked",
                        {"user-id", services.ev_uuid(), "count", std::to_string(count), "ad_type", adType});
}

}  // namespace

void AppDataMgr::LoadUserAdsData() {
    // Missing or unreadable (kept aside by AppUtil): fresh counters.
    auto counts = AppUtil::LoadBinaryData<AdsCountData>(kAdsCountFile);
    if (counts) {
        Data_AdsCount = *counts;
        return;
    }
    Data_AdsCount = AdsCountData{};
    SaveUserAdsData();
}

void AppDataMgr::AddRewardAdsCount(RvAdType _adtype) {
    switch (_adtype) {
    case RvAdType::AdCardBackSkin: ++Data_AdsCount.Cnt_AdCardBackSkin; break;
    case RvAdType::AdCardFrontSkin: ++Data_AdsCount.Cnt_AdCardFrontSkin; break;
    case RvAdType::AdGameBg: ++Data_AdsCount.Cnt_AdGameBg; break;
    case RvAdType::AdUndo: ++Data_AdsCount.Cnt_AdUndo; break;
    case RvAdType::AdExtraCard: ++Data_AdsCount.Cnt_AdExtraCards; break;
    }
    ++Data_AdsCount.Cnt_RewardView;
    ReportImpression("af_ad_imp_reward", Data_AdsCount.Cnt_RewardView);
    SaveUserAdsData();

    auto& services = AppServices::Get();
    if (platform::Preferences::GetInt(kPrefShowRewardAd) != 0 || !services.isLoginGPGS_AGC()) return;
    const std::string achievement =
        platform::Settings::Instance().GetString(kFirstRewardAdSetting, kFirstRewardAdDefaultId);
    // Marked only once the games service has taken the report, so a refused
    // report is tried again with the next rewarded ad.
    services.GPGS_AGC_UnlockAchievement(achievement, 100.0, [](bool taken) {
        if (taken) platform::Preferences::SetInt(kPrefShowRewardAd, 1);
    });
}

void AppDataMgr::AddInterAdsCount() {
    ++Data_AdsCount.Cnt_InterAdView;
    ReportImpression("af_ad_imp_interstitial", Data_AdsCount.Cnt_InterAdView);
    SaveUserAdsData();
}

void AppDataMgr::AddBannerAdsCount() {
    ++Data_AdsCount.Cnt_BannerAdView;
    ReportImpression("af_ad_imp_banner", Data_AdsCount.Cnt_BannerAdView);
    SaveUserAdsData();
}

void AppDataMgr::OnClickAd_Interstitial() { ReportClick(Data_AdsCount.Cnt_InterAdView, "interstital"); }

void AppDataMgr::OnClickAd_Banner() { ReportClick(Data_AdsCount.Cnt_BannerAdView, "banner"); }

void AppDataMgr::OnClickAd_Reward() { ReportClick(Data_AdsCount.Cnt_RewardView, "reward"); }

bool AppDataMgr::isInterAdAble() const { return AppServices::Get().isViewInterAdsAble(); }

void AppDataMgr::ShowBannerAd(bool _view, const std::string& _log_type) {
    auto& services = AppServices::Get();
    if (!_view) {
        if (services.isBannerVisible()) services.SetVisibleBannerAds(false, "");
        return;
    }
    if (services.isBannerVisible()) return;  // one showing counts once
    AddBannerAdsCount();
    services.Log_ads_imps(AdsKey_B, kAdTypeBanner, _log_type, "none", 0.0f, "show", 100, "show");
    services.Log_ads("ads_start", AdsKey_B, kAdTypeBanner, _log_type, "none");
    services.SetVisibleBannerAds(true, "");
}

bool AppDataMgr::isInterAdShow_GameStart(bool _retry, bool _changeDraw) const {
    (void)_retry, (void)_changeDraw;
    return false;
}

int AppDataMgr::GetIdxRvIDType(RvAdType _adtype) const {
#if defined(__APPLE__) && defined(LUMO_IOS)
    return static_cast<int>(_adtype);
#else
    (void)_adtype;
    return 0;
#endif
}
