// Between games: the interstitial gate with its pacing, the cross promotion
// that now and then takes an interstitial's place, the other-games page and
// the local reminders scheduled when the app goes away.

#include <algorithm>
#include <cctype>
#include <string>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/util/GameUtils.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "play/InGameMgr.h"
#include "services/GameManager.h"

namespace {

using AppDefine::GameMode;
using InterstitialType = AppDataMgrConfigTypes::InterstitialType;

constexpr int kAdTypeInterstitial = 1;  // the facade's number of the interstitial kind
// The lowest user tier that gets interstitials; below it ShowInterstitial goes straight to the
// continuation.
constexpr int kUserTierForAds = 5;
// Draws of 0 to 79 go on to the other checks. This draw comes before the configured rate, so with
// a rate of 50 about 40 of 100 requests that are otherwise due end in an ad.
constexpr int kRandomPassPercent = 80;
// Hours counted from today's midnight, not from now: 36 is noon tomorrow, 60 and 84 are noon on
// the two days after.
constexpr int kReminderHours[] = {36, 60, 84};

// Both battle modes share one type. A mode without a type yields nullopt, which makes
// ShowInterstitial continue without an ad.
std::optional<InterstitialType> TypeOfMode(GameMode mode) {
    switch (mode) {
        case GameMode::WinningDeal: return InterstitialType::WinningGame;
        case GameMode::LevelChallenge: return InterstitialType::LevelGame;
        case GameMode::DailyChallenge: return InterstitialType::DailyGame;
        case GameMode::Battle_PVP:
        case GameMode::Battle_Survival: return InterstitialType::PvP;
        default: return std::nullopt;
    }
}

const char* TypeName(InterstitialType type) {
    switch (type) {
        case InterstitialType::DailyGame: return "DailyGame";
        case InterstitialType::WinningGame: return "WinningGame";
        case InterstitialType::LevelGame: return "LevelGame";
        case InterstitialType::PvP: return "PvP";
    }
    return "";
}

// Whole seconds (truncated) since `since` by the device's local clock.
int64_t ElapsedSeconds(platform::DateTime since) {
    // If the device clock was set back the result is negative, which the callers treat as not
    // enough time passed.
    return (platform::DateTime::Now() - since).Ticks() / platform::TimeSpan::TicksPerSecond;
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Exact, case-sensitive comparison; an empty list contains nothing.
bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---- the interstitial gate ----

void InGameMgr::ShowInterstitial(AppDefine::GameMode mode, GameStartType startType, Callback continuation) {
    // Captures by reference, so it may only be called before this method returns. The lambdas
    // handed on below run later and therefore copy the continuation.
    auto finish = [&continuation] {
        if (continuation) continuation();
    };
    AppDataMgr& data = AppDataMgr::Instance();
    AppServices& services = AppServices::Get();

    if (data.NowUserTier() < kUserTierForAds || platform::Random::Range(0, 100) >= kRandomPassPercent) {
        finish();
        return;
    }
    auto& manager = ZAV::Common::GameManager::Instance();
    // The flag excuses one interstitial and is used up here. A request stopped by the tier or the
    // draw above leaves it set for a later one.
    if (manager.IsWatchTierUpRewardAD) {
        manager.IsWatchTierUpRewardAD = false;
        finish();
        return;
    }
    // The log type and the key must be set before the checks below, because
    // IsNeedToShowInterstitial writes both to its log entries.
    SetAppEventVariables(mode, startType);
    AdsKey_I = services.Time_PST_now().ToString("yyyy-MM-dd HH:mm:ss");

    const std::optional<InterstitialType> type = TypeOfMode(mode);
    // The order counts: the type is tested before it is dereferenced, and IsNeedToShowInterstitial
    // comes last because it logs and may raise the early-attempt counter, which should not happen
    // when no ad can be shown.
    if (!type || !services.isViewInterAdsAble() || !IsNeedToShowInterstitial(*type, startType)) {
        finish();
        return;
    }
    CloseOpenedPopups();

    AppDefine::CrossPromotionData promoted;
    // TryGetCurrentCrossPromotionData is asked last because a failed call moves the rotation on.
    // If it fails, the normal interstitial below is shown.
    if (IsCrossPromotionActivated && data.NowConfigData.CrossPromotion.use &&
        adViewCountForCorssInSession >= targetViewCountForCross && TryGetCurrentCrossPromotionData(promoted)) {
        const int viewLimit = promoted.viewCount;
        // Closing the promotion restarts the pacing just as an interstitial does, so an ad does
        // not follow right behind it.
        ShowCrossPromotion(promoted, [this, viewLimit, continuation] {
            IncreaseCrossViewCount(viewLimit);
            PostShowInterAds();
            if (continuation) continuation();
        });
        return;
    }

    services.Log_ads("ads_start", AdsKey_I, kAdTypeInterstitial, appevt_Ads_Logtype, "none");
    if (IsCrossPromotionActivated) ++adViewCountForCorssInSession;
    data.AddInterAdsCount();
    const InterstitialType shownType = *type;
    services.ShowInterAds([this, shownType, continuation] {
        // PvP ads are paced by battles played, so the count starts again once a PvP ad has been
        // shown.
        if (shownType == InterstitialType::PvP) battlePlayCountInSession = 0;
        PostShowInterAds();
        if (continuation) continuation();
    });
}

void InGameMgr::SetAppEventVariables(AppDefine::GameMode mode, GameStartType startType) {
    // Cleared first so that a mode without a case below logs an empty type and not the previous
    // game's.
    appevt_Ads_Logtype.clear();
    if (startType == GameStartType::NEWGAME) {
        appevt_Ads_Logtype = "game_new";
        return;
    }
    const bool replay = startType == GameStartType::REPLAY;
    switch (mode) {
        case GameMode::WinningDeal: appevt_Ads_Logtype = replay ? "replay_winning" : "new_winning"; break;
        case GameMode::LevelChallenge: appevt_Ads_Logtype = replay ? "replay_level" : "new_level"; break;
        case GameMode::DailyChallenge: appevt_Ads_Logtype = replay ? "replay_daily" : "new_daily"; break;
        case GameMode::Battle_PVP:
        case GameMode::Battle_Survival: appevt_Ads_Logtype = replay ? "restart_pvp" : "new_pvp"; break;
        default: break;
    }
}

// Decides whether an ad is due. PvP goes by battles played; the other types need the cool time to
// have passed and then a draw against the configured rate, except that enough early attempts force
// an ad.
bool InGameMgr::IsNeedToShowInterstitial(AppDataMgrConfigTypes::InterstitialType type, GameStartType startType) {
    if (isPlayStartByRV) return false;
    AppServices& services = AppServices::Get();
    const AppDataMgr::ConfigData& config = AppDataMgr::Instance().NowConfigData;
    auto log = [&](float coolTime, const char* timeOutcome, int probability, const char* probOutcome) {
        services.Log_ads_imps(AdsKey_I, kAdTypeInterstitial, appevt_Ads_Logtype, "none", coolTime, timeOutcome,
                              probability, probOutcome);
    };

    if (type == InterstitialType::PvP) {
        // A BattleResultCount of -1 turns PvP ads off. With 3, two battles give false and the
        // third gives true.
        const bool show = config.BattleResultCount != -1 && battlePlayCountInSession >= config.BattleResultCount;
        log(0, "show", config.BattleResultCount, show ? "show" : "skip");
        return show;
    }
    const auto entry = config.Dic_AdInfo.find(type);
    if (entry == config.Dic_AdInfo.end()) {
        LUMO_LOG_ERROR(platform::Format("[AD] 인터스티셜 {0}타입에 대한 정보가 없습니다. ", TypeName(type)));
        return false;
    }
    const AppDataMgr::ConfigData::AdInfo& info = entry->second;
    // While isNRU() holds, no ad is due until enough games were cleared this session. A missing
    // result screen counts as zero clears.
    if (services.isNRU()) {
        const int clears = UI_GameResult ? UI_GameResult->ClearCountInSession() : 0;
        if (clears < config.Ad_I_NRU_AfterClearCount) return false;
    }

    const int64_t elapsed = ElapsedSeconds(dtPreviousInterstitialView);
    int coolTime = info.sec;
    int probability = info.rate;
    if (startType == GameStartType::NEWGAME) coolTime = info.sec_newgame, probability = info.rate_newgame;
    if (startType == GameStartType::REPLAY) coolTime = info.sec_replay, probability = info.rate_replay;
    // Comes after the start-type choices so that it overrides them. Only the cool time changes;
    // the probability stays that of the start type.
    if (isFirstInterstitial) coolTime = config.Ad_First_Sec;

    // Early attempts add up until PostShowInterAds clears them. With AdTryCount 3, the first two
    // are refused and the third returns true without a draw, however little time has passed.
    if (elapsed < coolTime) {
        ++countNotEnoughElapsedTime;
        log(static_cast<float>(coolTime), "skip", probability, "skip");
        return countNotEnoughElapsedTime >= config.AdTryCount;
    }
    const bool show = platform::Random::Range(0, 100) < probability;
    log(static_cast<float>(coolTime), "show", probability, show ? "show" : "skip");
    return show;
}

// Variant with the caller's own cool time and no draw: once the time has passed the ad is due. It
// shares the early-attempt counter with the other overload.
bool InGameMgr::IsNeedToShowInterstitial(const std::string& type, int targetElapsedTime) {
    (void)type;
    const int64_t elapsed = ElapsedSeconds(dtPreviousInterstitialView);
    AppServices& services = AppServices::Get();
    const float coolTime = static_cast<float>(targetElapsedTime);
    if (elapsed < targetElapsedTime) {
        ++countNotEnoughElapsedTime;
        services.Log_ads_imps(AdsKey_I, kAdTypeInterstitial, appevt_Ads_Logtype, "none", coolTime, "skip", 100,
                              "show");
        return countNotEnoughElapsedTime >= AppDataMgr::Instance().NowConfigData.AdTryCount;
    }
    services.Log_ads_imps(AdsKey_I, kAdTypeInterstitial, appevt_Ads_Logtype, "none", coolTime, "show", 100, "show");
    return true;
}

// Called from the closing callbacks, so the next cool time is measured from then and not from the
// request.
void InGameMgr::PostShowInterAds() {
    dtPreviousInterstitialView = platform::DateTime::Now();
    countNotEnoughElapsedTime = 0;
    isFirstInterstitial = false;
}

// ---- cross promotion ----

void InGameMgr::CheckCrossPromotionActivateCondition() {
    AppDataMgr& data = AppDataMgr::Instance();
    const auto& cross = data.NowConfigData.CrossPromotion;
    // Reaching minimumWin exactly is enough. Each call that passes also sets the target back to
    // its starting value.
    IsCrossPromotionActivated = data.Data_User.Cloud_Statistics.Cnt_TotalWon.Number() >= cross.minimumWin;
    if (IsCrossPromotionActivated) targetViewCountForCross = cross.begin;
}

// Tries only the entry at the current position. On failure data is left untouched and, unless the
// order is empty, the position moves on, so the next call tries the following entry.
bool InGameMgr::TryGetCurrentCrossPromotionData(AppDefine::CrossPromotionData& data) {
    AppDataMgr& manager = AppDataMgr::Instance();
    const std::vector<int32_t>& order = manager.NowConfigData.CrossPromotion.listOrder;
    // An empty order promotes nothing (and has no position to read).
    if (order.empty()) return false;
    // The index outlives a single call, so it is checked against the current list before it is
    // used.
    if (indexTargetCossPromotion < 0 || indexTargetCossPromotion >= static_cast<int>(order.size()))
        indexTargetCossPromotion = 0;
    const int32_t id = order[static_cast<size_t>(indexTargetCossPromotion)];
    const auto& list = manager.Config_CrossPromotionList;
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const AppDefine::CrossPromotionData& d) { return d.id == id; });
    if (found != list.end() && !found->url_AOS.empty()) {
        const std::string country = Lower(AppServices::Get().CountryCode());
        // A matching country or a matching language is enough; an entry with both lists empty
        // suits everyone. The country is lowercased, so the listed countries must be lower case to
        // match.
        const bool suits = Contains(found->targetCountry_AOS, country) ||
                           (found->targetCountry_AOS.empty() && found->targetLang_AOS.empty()) ||
                           Contains(found->targetLang_AOS, GameUtils::GetLanguageCode());
        if (suits) {
            data = *found;
            return true;
        }
    }
    SetNextPromotionIndex();
    return false;
}

void InGameMgr::ShowCrossPromotion(const AppDefine::CrossPromotionData& data, Callback OnPopupClosed) {
    Ctr_CrossPromotionUI* popup = UI_CrossPromotion ? UI_CrossPromotion->GetComponent<Ctr_CrossPromotionUI>() : nullptr;
    const auto& cross = AppDataMgr::Instance().NowConfigData.CrossPromotion;
    // The key holds the date, so the first promotion of each day resets the target and later ones
    // raise it. With begin 3 and interval 2, the targets after the day's first three promotions
    // are 3, 5 and 7.
    const std::string key = platform::Format("SHOW_FIRST_CROSS_{0}", platform::DateTime::Now().ToString("d"));
    if (platform::Preferences::GetInt(key, 0) != 0) {
        targetViewCountForCross += cross.interval;
    } else {
        platform::Preferences::SetInt(key, 1);
        targetViewCountForCross = cross.begin;
    }
    // Interstitials are counted from the last promotion, so the new target is measured from zero.
    adViewCountForCorssInSession = 0;
    if (popup) {
        popup->ShowPopup(data, std::move(OnPopupClosed));
    } else {
        // No popup in this scene: the caller goes on as if it was closed.
        LUMO_LOG_ERROR("cross promotion popup missing");
        if (OnPopupClosed) OnPopupClosed();
    }
}

void InGameMgr::SetNextPromotionIndex() {
    // The view count belongs to the current entry, so the next one starts at zero. After the last
    // position the rotation returns to the first.
    crossViewCount = 0;
    ++indexTargetCossPromotion;
    const auto& order = AppDataMgr::Instance().NowConfigData.CrossPromotion.listOrder;
    if (indexTargetCossPromotion >= static_cast<int>(order.size())) indexTargetCossPromotion = 0;
}

void InGameMgr::IncreaseCrossViewCount(int viewLimit) {
    // With a limit of 3, the third closed view moves the rotation on; a limit of 1 or less does so
    // after each view.
    ++crossViewCount;
    if (crossViewCount >= viewLimit) SetNextPromotionIndex();
}

void InGameMgr::CheckShowCrossPromotion() {
    AppDefine::CrossPromotionData data;
    // Shows a promotion outside the interstitial gate. The closing callback leaves out
    // PostShowInterAds, so the cool time of interstitials is not restarted.
    if (!TryGetCurrentCrossPromotionData(data)) return;
    const int viewLimit = data.viewCount;
    ShowCrossPromotion(data, [this, viewLimit] { IncreaseCrossViewCount(viewLimit); });
}

void InGameMgr::ShowOtherGamesPopup() {
    if (Obj_PanOtherGamesPopupUi) Obj_PanOtherGamesPopupUi->SetActive(true);
}

// ---- reminders ----

void InGameMgr::SetLocalPushes() {
    // A preference that was never stored reads as 0, so nothing is scheduled until the option has
    // been turned on.
    if (platform::Preferences::GetInt("OPTIONPUSH", 0) == 0) return;
    const std::string term = "KEY_NOTIFICATION_PUSH_MESSAGE";
    std::string message = platform::Localization::Instance().GetTranslation(term);
    // Without a translation the key itself becomes the text, so the message is not empty.
    if (message.empty()) message = term;
    const platform::DateTime now = platform::DateTime::Now();
    const platform::DateTime today = now.Date();
    for (const int hours : kReminderHours) {
        // At 18:00 the first reminder is 36 - 18 = 18 hours away, so the delay is 64800 seconds.
        // The smallest entry lies beyond the end of today, which keeps the delays positive.
        const int64_t delay = (today.AddHours(hours) - now).Ticks() / platform::TimeSpan::TicksPerSecond;
        AppServices::Get().LocalPushSend(static_cast<int>(delay), hours, message, "");
    }
}
