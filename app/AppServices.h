#pragma once
// What the app layer asks of the online services, without depending on them.
// The services library installs its facade here at start-up (Set); until
// then, and in tests of the app layer, every call reaches a default that does
// nothing: events are dropped, no database, no sign-in, clocks read the
// device, callbacks are answered at once with failure.
//
// Analytics and ad calls are fire-and-forget and never fail toward the caller.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/DateTime.h"

namespace platform::cloud {
class DatabaseClient;
}

namespace AppDefine {
struct UserGameData;
}

// One analytics parameter value: text, whole number or fraction, kept apart.
using AppEventValue = std::variant<std::string, int64_t, double>;
using AppEventParams = std::vector<std::pair<std::string, AppEventValue>>;

// The answer of a cloud-save read: ok with the node's JSON text (none when the
// node does not exist), or not ok with a reason ("network_not_connected",
// "not_login", "faulted", "canceled", "null_snapshot", "failed",
// "network_gone_offline").
struct CloudLoadResult {
    bool ok = false;
    std::optional<std::string> text;
    std::string reason;
};
using CloudLoadCallback = std::function<void(const CloudLoadResult&)>;
// (true, "success") or (false, "failed" / "not_Login" / "not_Connected").
using CloudSaveCallback = std::function<void(bool ok, const std::string& message)>;

// What the merge needs of the battle seasons; an uninitialised season manager
// accepts the cloud's points of any week.
struct CloudMergeSeason {
    bool initialised = false;
    std::string currentSeasonKey;
    std::function<void(const std::string& week)> savePlayedSeason;  // may be empty
};

class AppServices {
public:
    virtual ~AppServices() = default;

    // The installed services, or the do-nothing default; never null.
    static AppServices& Get();
    // Installs `services` (not owned; must outlive its use); null restores the default.
    static void Set(AppServices* services);

    // --- start-up ---------------------------------------------------------
    virtual void InitHelper(bool devMode, std::function<void()> callback) {
        if (callback) callback();
        (void)devMode;
    }
    virtual void LoadSDK() {}
    virtual bool LoadSdkComplete() const { return false; }

    // --- identity and state -----------------------------------------------
    virtual bool DevMode() const { return false; }
    virtual std::string ev_uuid() const { return {}; }
    virtual std::string Vexa_UserID() const { return {}; }
    virtual std::string Vexa_Nickname() const { return {}; }
    virtual bool isNRU() const { return false; }
    virtual int dayFromInstall() const { return 0; }
    virtual bool isLoginGPGS_AGC() const { return false; }
    virtual bool isInternetConnected() const { return false; }
    virtual std::string CountryCode() const { return {}; }

    // The game clock in fixed UTC-8 (server time when known, else device UTC - 8h).
    virtual platform::DateTime Time_PST_now() const;
    virtual bool Time_PST_isServerTime() const { return false; }

    // --- cloud database ---------------------------------------------------
    // True once the facade has set the database up.
    virtual bool IsDatabaseReady() const { return false; }
    // The database, or null for "no database".
    virtual platform::cloud::DatabaseClient* Database() { return nullptr; }
    // "Dev/{path}" in developer mode, else `path`.
    virtual std::string DatabasePath(const std::string& path) const { return path; }
    // The cloud database may be used now (online test of the cloud save and
    // the configuration load).
    virtual bool IsCloudUsable() const { return false; }
    // Running on a phone or tablet (the default stands for a phone offline).
    virtual bool IsMobilePlatform() const { return true; }
    // Downloads the catalogue image at `objectPath` of the catalogue's storage
    // bucket into `localFile`; `done` gets whether the file was stored, in a
    // later frame. Without a bucket: false at once.
    virtual void DownloadCatalogueImage(const std::string& objectPath, const std::string& localFile,
                                        std::function<void(bool)> done) {
        (void)objectPath, (void)localFile;
        if (done) done(false);
    }
    virtual std::string GetRemoteConfig_String(const std::string& key) const {
        (void)key;
        return {};
    }

    // --- cloud copy of the progress ----------------------------------------
    virtual void LoadDB_UserData(const std::string& userId, CloudLoadCallback callBack) {
        (void)userId;
        if (callBack) callBack({false, std::nullopt, "network_not_connected"});
    }
    virtual void SaveDB_UserData(const AppDefine::UserGameData& data, CloudSaveCallback callBack) {
        (void)data;
        if (callBack) callBack(false, "not_Connected");
    }
    // The cloud document of `data` as JSON text ("{}" without the services).
    virtual std::string GetUserDataDB_SaveString(const AppDefine::UserGameData& data) const {
        (void)data;
        return "{}";
    }
    // Merges the cloud document into `data`; true when the cloud copy must be
    // rewritten. Does not save locally: the caller does.
    virtual bool NeedSaveLoadDBDataCompaire(AppDefine::UserGameData& data, const std::optional<std::string>& loadData,
                                            bool signinLoad, const CloudMergeSeason& season) {
        (void)data, (void)loadData, (void)signinLoad, (void)season;
        return false;
    }
    virtual void SaveCloud_AgreeData() {}

    // --- sign-in, achievements, cloud variables ---------------------------
    virtual void Init_GPGS_AGC(std::function<void(bool)> loginCallback) {
        if (loginCallback) loginCallback(false);
    }
    // Reports achievement progress; false when nothing was sent. `answered`
    // (may be empty) gets the games service's own answer: false at once when
    // nothing was sent, otherwise whether the service took the report.
    virtual bool GPGS_AGC_UnlockAchievement(const std::string& achievId, double per,
                                            std::function<void(bool)> answered = {}) {
        (void)achievId;
        (void)per;
        if (answered) answered(false);
        return false;
    }
    // The per-mode total scores kept as games-service cloud variables.
    virtual int GetCloudVariable(const std::string& name) const {
        (void)name;
        return 0;
    }
    virtual void SetCloudVariable(const std::string& name, int value) {
        (void)name;
        (void)value;
    }

    // --- analytics --------------------------------------------------------
    virtual void LogEvent(const std::string& name, const AppEventParams& params = {}) {
        (void)name;
        (void)params;
    }
    virtual void LogEvent(const std::string& name, const std::string& key, const std::string& value) {
        LogEvent(name, AppEventParams{{key, value}});
    }
    virtual void LogSetUserID(const std::string& uid) { (void)uid; }
    virtual void LogSetUserProperty(const std::string& property, const std::string& value) {
        (void)property;
        (void)value;
    }
    virtual void LogEventAF(const std::string& name, const std::vector<std::string>& params) {
        (void)name;
        (void)params;
    }
    virtual void LogEventAdJust(const std::string& token) { (void)token; }
    // The attribution event token of a level milestone (10, 20, ... 50);
    // empty for any other level or when none is configured.
    virtual std::string GetLevelMilestoneToken(int level) const {
        (void)level;
        return {};
    }
    virtual void Log_app_status(const std::string& logType) { (void)logType; }
    virtual void Log_menu_move(const std::string& menuStatus) { (void)menuStatus; }
    virtual void Log_item_inout(const std::string& transType, const std::string& itemType,
                                const std::string& itemSubType, const std::string& logType,
                                const std::string& subLogType) {
        (void)transType, (void)itemType, (void)itemSubType, (void)logType, (void)subLogType;
    }
    virtual void Log_ads_show(const std::string& adKey, const std::string& logType, const std::string& subLogType) {
        (void)adKey, (void)logType, (void)subLogType;
    }
    // One pacing decision: cool time in seconds, "show"/"skip" for the time
    // test, probability in whole percent, "show"/"skip" for the draw.
    virtual void Log_ads_imps(const std::string& adKey, int adType, const std::string& logType,
                              const std::string& subLogType, float coolTime, const std::string& timeOutcome,
                              int probability, const std::string& probOutcome) {
        (void)adKey, (void)adType, (void)logType, (void)subLogType, (void)coolTime, (void)timeOutcome,
            (void)probability, (void)probOutcome;
    }
    virtual void Log_ads(const std::string& evtName, const std::string& adKey, int adType, const std::string& logType,
                         const std::string& subLogType, const AppEventParams& params = {}) {
        (void)evtName, (void)adKey, (void)adType, (void)logType, (void)subLogType, (void)params;
    }
    virtual void Log_UserProperty() {}

    // --- ads --------------------------------------------------------------
    virtual bool isRewardAdsAble(int rvIdx) const {
        (void)rvIdx;
        return false;
    }
    virtual void ShowRewardedAds(int rvIdx, std::function<void(bool)> callBack) {
        (void)rvIdx;
        if (callBack) callBack(false);
    }
    virtual bool isViewInterAdsAble() const { return false; }
    virtual void ShowInterAds(std::function<void()> closeCallback) {
        if (closeCallback) closeCallback();
    }
    virtual bool isBannerLoaded() const { return true; }
    virtual bool isBannerVisible() const { return false; }
    virtual void SetVisibleBannerAds(bool setActive, const std::string& placement) { (void)setActive, (void)placement; }
    std::function<void()> Callback_AdClick_Interstitial;
    std::function<void()> Callback_AdClick_Banner;
    std::function<void()> Callback_AdClick_RewardAd;
    // (events) The game's master volume: 0 while a full-screen ad covers the
    // screen, else 1. The audio manager multiplies every channel by it.
    virtual float MasterVolume() const { return 1.0f; }

    // --- device -----------------------------------------------------------
    virtual void LocalPushSend(int afterSec, int id, const std::string& msg, const std::string& title) {
        (void)afterSec, (void)id, (void)msg, (void)title;
    }

    // --- (ui foundation) small popups and sign-in -------------------------
    // "cross_popup_show"; "cross_popup_click" with "popup_click" "y" or "n".
    virtual void Log_cross_popup_show() {}
    virtual void Log_cross_popup_click(bool isClick) { (void)isClick; }
    // The support mail: subject "[{0}] {1}" (game title, user id), body with
    // the device, the app version and the ids.
    // `onResult`, when given, hears on the main thread whether a mail program took it.
    virtual void Send_MailCS(const std::string& _gameTitle, const std::string& _uid, const std::string& _appVer,
                             std::function<void(bool opened)> onResult = {}) {
        (void)_gameTitle, (void)_uid, (void)_appVer, (void)onResult;
    }
    // After a sign-in: the guest's battle-ranking entries move to the signed-in player.
    virtual void OverWriteGuestBattleRank() {}
};
