#pragma once
// The app-services facade: the one object through which the game reaches the
// platform services (analytics, crash reports, remote configuration, the
// cloud database and functions, sign-in, achievements, notifications, the
// web request queue). One instance for the run, on a kept scene object.
//
// Start-up is two calls: InitHelper (identity and install age, no network)
// and LoadSDK (the services in a fixed order, then LoadSdkComplete).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/records/FieldTypes.h"
#include "platform/ads/AdTypes.h"
#include "platform/analytics/EventParam.h"
#include "platform/scene/Component.h"
#include "services/EvtParams.h"
#include "services/Vexa_AppHelper_Setting.h"
#include "services/WebRequestQueue.h"

namespace platform::cloud {
class Backend;
class RemoteLink;
class Connection;
class DatabaseClient;
class FileStorage;
class FunctionsClient;
class RemoteConfig;
}  // namespace platform::cloud
namespace platform::render {
struct Sprite;
class Texture;
}  // namespace platform::render
namespace platform::net {
class HttpClient;
}
namespace platform {
class Image;
class LayoutElement;
class Transform;
}  // namespace platform

class Vexa_AppHelper : public platform::Component, public AppServices {
public:
    using NetRequestUrlData = Vexa::NetRequestUrlData;

    // The server-corrected game clock in fixed UTC-8.
    class TimeData {
    public:
        platform::DateTime now() const;
        bool isServerTime() const { return m_isServerTime; }
        // Seconds since 1970-01-01 UTC as decimal text; false (clock unchanged)
        // when the text is no number.
        bool SetServerTime(const std::string& text);
        void ClearServerTime() { m_isServerTime = false; }

    private:
        platform::DateTime check_server_time;
        bool m_isServerTime = false;
        double setSinceTime = 0;
    };

    // The facade; made on a new kept object "Vexa_AppHelper" on first use.
    static Vexa_AppHelper& Instance();
    static Vexa_AppHelper* InstanceOrNull();

    Vexa_AppHelper();
    ~Vexa_AppHelper() override;

    // Tests: the settings to use instead of the asset (InitHelper keeps them),
    // and the cloud server to connect to instead of the embedded one.
    void SetSettings(std::optional<Vexa_AppHelper_Setting> settings) { Settings = std::move(settings); }
    void SetBackend(platform::cloud::Backend* backend) { m_backend = backend; }
    void SetWebQueueOptions(Vexa::WebRequestQueue::Options options);
    void SetInternetConnected(bool connected) { m_internet = connected; }

    // --- start-up ---
    void InitHelper(bool devMode, std::function<void()> callback) override;
    void LoadSDK() override;
    bool LoadSdkComplete() const override { return m_loadSdkComplete; }
    // False when LoadSDK refused (settings missing) or the cloud services never came.
    bool firebaseInitialized() const { return m_firebaseInitialized; }
    bool fbDependencyChecked() const { return m_fbDependencyChecked; }
    void Firebase_Init(std::function<void(bool)> callback);

    // --- identity and state ---
    bool DevMode() const override { return m_devMode; }
    std::string ev_uuid() const override { return m_evUuid; }
    std::string Vexa_UserID() const override { return m_userId; }
    std::string Vexa_Nickname() const override { return m_nickname; }
    bool isNRU() const override { return m_isNRU; }
    int dayFromInstall() const override { return m_dayFromInstall; }
    // Over lumo-server: whether the link to it is up.
    bool isInternetConnected() const override;
    // The lumo-server sign-in's token when `urlRoot` is the server the cloud
    // signed in to; empty otherwise, so the token never goes to another host.
    std::string ServerTokenFor(const std::string& urlRoot) const;
    std::string CountryCode() const override { return m_countryCode; }
    bool IsEU_GDPR() const;
    bool IsAgree_Policy() const;
    bool IsMobilePlatform() const override;
    bool IsAndroid() const;
    const std::optional<Vexa_AppHelper_Setting>& settings() const { return Settings; }

    // --- clock and look-ups ---
    TimeData Time_PST;
    platform::DateTime Time_PST_now() const override { return Time_PST.now(); }
    bool Time_PST_isServerTime() const override { return Time_PST.isServerTime(); }
    void LoadWorldTime();
    void CheckCountryIP();

    // --- web request queue ---
    void NetRequestUrl(std::string url, std::optional<Vexa::FormData> sendData, Vexa::NetCallback callBack);
    void NetRequestUrl(std::string url, std::optional<Vexa::HeaderData> headerData,
                       std::optional<Vexa::FormData> sendData, Vexa::NetCallback callBack);
    void NetRequestUrl(Vexa::NetRequestUrlData data);
    void NetRequestRetry(bool allow);
    void OverWriteGuestBattleRank() override;
    Vexa::WebRequestQueue& webQueue() { return *m_web; }

    // --- remote configuration ---
    std::string GetRemoteConfig_String(const std::string& key) const override;
    std::optional<std::string> GetRemoteConfig_Value(const std::string& key) const;

    // --- cloud database ---
    bool isAbleFirebaseDB() const { return m_database != nullptr; }
    bool IsDatabaseReady() const override { return isAbleFirebaseDB(); }
    platform::cloud::DatabaseClient* Database() override { return m_database.get(); }
    platform::cloud::FunctionsClient* firebaseFuncs() { return m_functions.get(); }
    std::string DatabasePath(const std::string& path) const override;
    bool IsCloudUsable() const override;

    void LoadDB_UserData(const std::string& userId, CloudLoadCallback callBack) override;
    void SaveDB_UserData(const AppDefine::UserGameData& data, CloudSaveCallback callBack) override;
    std::string GetUserDataDB_SaveString(const AppDefine::UserGameData& data) const override;
    bool NeedSaveLoadDBDataCompaire(AppDefine::UserGameData& data, const std::optional<std::string>& loadData,
                                    bool signinLoad, const CloudMergeSeason& season) override;
    void SaveGameDataCloud(const std::string& tableName, const std::string& saveJsonData,
                           std::function<void(bool)> callback);
    void LoadGameDataCloud(const std::string& tableName, std::function<void(bool, const std::string&)> callback);
    // The consent record "agree_data/{device id}" (timestamp, OS), once per
    // install: "SEND_AGREE" is set once a write has succeeded.
    void SaveCloud_AgreeData() override;
    // Downloads the stored file loadPath/fileName of the storage bucket
    // (setting Url_Storage: the bucket's folder) into savePath under the data
    // folder ("testResource/savePath" off a phone); `callBack` (may be empty)
    // gets whether the file is there afterwards. False at once when a text is
    // empty, no bucket is set, or savePath/fileName would leave the folder.
    void LoadStorageFileToSave(const std::string& loadPath, const std::string& savePath, const std::string& fileName,
                               std::function<void(bool)> callBack);

    // --- catalogue pictures, support mail, app control (Vexa_AppHelper.Catalogue.cpp) ---
    // From the bucket of the setting Url_CatalogueStorage (a folder; relative
    // to the data folder), at most kMaxCatalogueImageBytes per file.
    static constexpr std::uintmax_t kMaxCatalogueImageBytes = 4u << 20;
    void DownloadCatalogueImage(const std::string& objectPath, const std::string& localFile,
                                std::function<void(bool)> done) override;
    // Opens "mailto:{SupportMail}?subject=...&body=..." when the setting
    // SupportMail is set; the link opener sends mail to that address only.
    void Send_MailCS(const std::string& _gameTitle, const std::string& _uid, const std::string& _appVer,
                     std::function<void(bool opened)> onResult = {}) override;
    // The subject and body Send_MailCS sends, before encoding.
    std::string MailSubject(const std::string& _gameTitle, const std::string& _uid) const;
    std::string MailBody(const std::string& _uid, const std::string& _appVer) const;
    // Form URL-encoding (UTF-8) with every "+" written as "%20".
    static std::string EscapeURL(const std::string& text);
    // Ending the process and moving to the background belong to the phone's
    // app life cycle; here the window is closed by the player, so both do nothing.
    void AppQuitForced(bool savePrefs) { (void)savePrefs; }
    void AppQuit_ProcessKill() {}
    void HomeButtonClick_AOS(bool quitApp) { (void)quitApp; }

    // --- the facade's own more-games popup (Vexa_AppHelper.MoreGame.cpp) ---
    // Offered with the facade; nothing in the game opens it.
    struct MoreGameData {
        int32_t app_id = 0;
        int32_t material_id = 0;
        std::string material_type;
        std::string material_category;
        std::string material_link;
        std::string link_url_aos;
        std::string link_url_ios;
        std::string thumbnail_url;
        platform::DateTime update_date = platform::DateTime::MinValue();
        nlohmann::json json = nlohmann::json::object();
        // Missing keys stay as above; a number that is no integer reads as 0,
        // an update date that is no date as the earliest date.
        static MoreGameData FromJson(const nlohmann::json& entry);
    };
    struct LoadedSpriteInfo {
        std::shared_ptr<const platform::render::Sprite> sprite;
        int idx_info = -1;
    };
    enum class TexFormat : int32_t { ARGB32 = 0, RGBA32 = 1 };
    // A banner kept on the device: its raw pixels (texWidth * texHeight *
    // PixelSize(texFormat) bytes, top row first), saved as the binary file
    // "MC_{app_id}".
    struct ImageSaveInfo {
        std::vector<std::uint8_t> saveImg;
        TexFormat texFormat = TexFormat::ARGB32;
        int32_t texWidth = 1;
        int32_t texHeight = 1;
        LUMO_RECORD(ImageSaveInfo, "Vexa_AppHelper+ImageSaveInfo", saveImg, texFormat, texWidth, texHeight)
    };
    // Bytes per pixel; 0 for a format we do not know.
    static int PixelSize(TexFormat format);
    // The record of a picture, in the default format.
    static ImageSaveInfo ToSaveInfo(const platform::render::Texture& texture);
    // The picture again; null when the record's bytes are not exactly
    // width * height * pixel size (a damaged or foreign record).
    static std::shared_ptr<platform::render::Texture> FromSaveInfo(const ImageSaveInfo& info, std::string name);
    static std::string MoreGameCacheKey(int32_t appId) { return "MC_" + std::to_string(appId); }
    static constexpr const char* kMoreGameTemplate = "Vexa_AppHelper_moregame";
    static constexpr float kMoreGameImageTimeOut = 30.0f;

    // Builds the popup once (template "Vexa_AppHelper_moregame"), then asks
    // the more-games service for its list.
    void Init_MoreGame(float width = 680.0f);
    // After a failed list request: the list request itself again, counted.
    void Retry_MoreGameRequest();
    void ShowPopup_MoreGame();
    void ClickOpen_MoreGame();
    void Close_MoreGame();
    bool isLoadedMoreGame() const;
    bool isShowMoreGame() const;
    // "{Url_MoreGame}?app_id={PP_AppID}&locale={PP_Locale}&adset_type=MC"; empty without a service URL.
    std::string MoreGameRequestUrl() const;

    std::string PP_AppID;
    std::string PP_Locale = "GO";
    float width_moreGame = 680.0f;
    std::vector<MoreGameData> List_MoreGame;
    std::vector<LoadedSpriteInfo> List_ImageMoreGame;
    platform::Image* img_popupMoreGame = nullptr;
    platform::LayoutElement* Layout_imgMoreGame = nullptr;
    platform::Transform* Trans_PopupMoreGame = nullptr;
    int nowIndex_showMoreGame = -1;
    float delay_retryMoreGameRequest = 5.0f;
    int MaxCount_RetryMoreGameRequest = 10;
    int Cnt_RetryMoreGameRequest = 0;

    // --- sign-in, achievements, cloud variables ---
    bool isLoginGPGS_AGC() const override;
    void Init_GPGS_AGC(std::function<void(bool)> loginCallback) override;
    void GPGS_AGC_GetUserNickName(std::function<void(const std::string&)> callback);
    // The signed-in player's picture as a sprite (the whole picture, pivot at
    // the centre), waited for up to 30 s of frame time; none when signed out,
    // off a phone, or when the service gives no picture in that time.
    void GPGS_AGC_GetUserPic(std::function<void(std::shared_ptr<const platform::render::Sprite>)> callback);
    bool GPGS_AGC_UnlockAchievement(const std::string& achievId, double per,
                                    std::function<void(bool)> answered = {}) override;
    void GPGS_AddAchievement(const std::string& achievId, int increase);
    void GPGS_AGC_ShowAchievementUI();
    void GPGS_AGC_ShowLeaderboardUI(const std::string& boardId);
    // GPGS_AGC_ShowLeaderboardUI would show something: on a phone, signed in,
    // with an overlay to show it on. Elsewhere the game shows its own boards.
    bool CanShowLeaderboardUI() const;
    void GPGS_AGC_SendLeaderboardScore(int64_t score, const std::string& boardId);
    // Signs out of the platform; the device's own id and name stand again.
    void GPGS_SignOut();
    // Tests the sign-in state on a phone and does nothing more: the games
    // service offers the game no reset of a player's achievements.
    void ResetAllAchievements();
    int GetCloudVariable(const std::string& name) const override;
    void SetCloudVariable(const std::string& name, int value) override;

    // --- analytics (the event layer builds on these) ---
    void LogEvent(const std::string& name, const AppEventParams& params = {}) override;
    using AppServices::LogEvent;
    void LogSetUserID(const std::string& uid) override;
    void LogSetUserProperty(const std::string& property, const std::string& value) override;

    // Start-up hooks of the attribution, notification and ads layers; their
    // own classes fill them.
    std::function<void()> onAttributionStart, onLocalPushInit, onLocalPushCheck, onAdsInit;
    std::function<void(const std::string&)> onAttributionEvent;
    std::function<void()> onCancelAllLocalPush;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    platform::Task LoadHelper();
    platform::Task NickNameWait(std::function<void(const std::string&)> callback);
    platform::Task UserPicWait(std::function<void(std::shared_ptr<const platform::render::Sprite>)> callback);
    platform::Task StorageDownload(std::string objectPath, std::filesystem::path localFile);
    void RequestMoreGameList();
    void OnMoreGameList(bool success, const nlohmann::json& value);
    platform::Task LoadImage_MoreGame();
    void BuildMoreGamePopup();
    void InitializeFirebase();
    void Init_FirebaseRC();
    void Init_FirebaseDB();
    void ComputeInstallAge(const char* logPrefix);
    void ConnectIdentity();
    // The setting "server.ca_file": a PEM file of certificates trusted besides
    // the system's for a self-hosted lumo-server (the link and the web queue).
    static std::string ServerCaFile();
    // The cloud over lumo-server ("cloud.server"): the link, its clients and the sign-in.
    void StartRemoteCloud(const std::string& url);
    void RemoteSignIn(bool mayUseSaved);
    platform::Task RemoteSignInLater(double seconds);
    void AdoptGuestId(const std::string& installId);
    void RemoteSignInPlayer();

    std::optional<Vexa_AppHelper_Setting> Settings;
    std::function<void()> Callback_InitResult;
    std::function<void(bool)> Callback_LoginGPGSAGC;
    std::function<void(bool)> Callback_LoadStorageFileToSave;
    std::unique_ptr<platform::cloud::FileStorage> m_storage;
    std::unique_ptr<platform::cloud::FileStorage> m_catalogueStorage;
    std::unique_ptr<platform::net::HttpClient> m_moreGameHttp;
    bool m_moreGameLoading = false;  // the banner task is running
    std::vector<std::string> list_isoGDPR;
    std::string m_userId, m_nickname, m_evUuid, m_countryCode = "GO";
    int m_dayFromInstall = 0;
    bool m_devMode = false, m_isNRU = false, m_loadSdkComplete = false, m_isStart = false;
    bool m_firebaseInitialized = false, m_fbDependencyChecked = false;
    bool m_internet = true;
    int dependencyStatus = 7;
    double pauseTime = 0;
    bool isQuitAppRestartState = false;

    std::unique_ptr<Vexa::WebRequestQueue> m_web;
    platform::cloud::Backend* m_backend = nullptr;
    std::unique_ptr<platform::cloud::Connection> m_connection;
    std::unique_ptr<platform::cloud::RemoteLink> m_link;  // none: the in-process cloud
    std::string m_cloudServer;
    double m_signInRetrySeconds = 1;
    std::unique_ptr<platform::cloud::DatabaseClient> m_database;
    std::unique_ptr<platform::cloud::FunctionsClient> m_functions;
    std::unique_ptr<platform::cloud::RemoteConfig> m_remoteConfig;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // ===== Analytics vocabulary, attribution, ads and local notifications =====
    // (Vexa_AppHelper.Analytics.cpp, .Events.cpp, .Attribution.cpp, .Ads.cpp,
    // .Notifications.cpp). Kept last in the class: its members initialise after
    // all the others, and the last one fills the start-up hooks above.
public:
    // --- analytics event layer ---
    int GetEvtIntParamValue(EvtParams id) const;
    std::string GetEvtStringParamValue(EvtParams id) const;
    // Ids 1 to 34: a 64-bit integer parameter; any other id: a text parameter.
    platform::analytics::EventParam GetFireBaseEvt(EvtParams id) const;
    // The dispatch every event ends in: dropped while the analytics service is
    // not ready or the name is empty; spaces in the name (and key) become "_".
    void FA_LogEvent(const std::string& name, const std::vector<platform::analytics::EventParam>& params);
    void FA_LogEvent(const std::string& name);
    void FA_LogEvent(const std::string& name, const std::string& key, const std::string& value);
    void FA_LogEvent(const std::string& name, const std::string& key, int value);
    void FA_LogEvent(const std::string& name, const std::string& key, int64_t value);
    void FA_LogEvent(const std::string& name, const std::string& key, float value);
    void FA_LogEvent(const std::string& name, const std::string& key, double value);
    // Generic events. LogEvent(name) (params empty) sends the five common
    // parameters; with pairs: the five, then one parameter per pair.
    // LogEvent(name, key, value): the four without ab_group, the pair, ab_group.
    // The flat form (name, value, name, value...) sends nothing when empty or odd.
    void LogEvent(const std::string& name, const std::string& key, const std::string& value) override;
    void LogEvent(const std::string& name, const std::vector<AppEventValue>& list);
    void FA_SetUserId(const std::string& uid);
    void FA_SetUserProperty(const std::string& name, const std::string& text);
    void LogSetUserProperty(const std::string& property, int64_t value);
    // The inert second analytics channel.
    void FB_Init() {}
    void FB_LogEvent(const std::string& name) { (void)name; }
    void FB_LogEvent(const std::string& name, const std::string& key, const std::string& value) {
        (void)name, (void)key, (void)value;
    }
    void FB_LogEvent(const std::string& name, const std::vector<AppEventValue>& list) { (void)name, (void)list; }

    // --- analytics vocabulary (one operation per event family) ---
    void Log_play_start(const std::string& replay);
    void Log_play_start_level(const std::string& startType, const std::string& adKey);
    void Log_play_start_daily(const std::string& startType, const std::string& adKey);
    void Log_play_start_winning(const std::string& startType, const std::string& adKey);
    // endType "success" or "quit"; the three new-record flags; tier rose.
    void Log_play_end_level(const std::string& endType, bool newScore, bool newTime, bool newCardLeft, bool tierUp);
    void Log_play_end_daily(const std::string& endType, bool newScore, bool newTime, bool newCardLeft, bool tierUp);
    void Log_play_end_winning(const std::string& endType, bool newScore, bool newTime, bool newCardLeft, bool tierUp);
    // evtName "play_stats_level", "play_stats_daily" or "play_stats_winning";
    // earnStar the stars the clear earned (0 on a quit).
    void Log_play_stats(const std::string& evtName, int earnStar);
    void Log_UserProperty() override;
    // startTypeID 1 basic, 2 new, 3 rematch, anything else restart.
    void Log_play_start_pvp(bool isVersusAI, int startTypeID);
    // endType "win", "lose", "draw" or "quit".
    void Log_play_end_pvp(const std::string& endType, bool isClear);
    void Log_play_stats_pvp();
    void Log_pvp_page_imp();
    void Log_item_inout(const std::string& trans_type, const std::string& item_type, const std::string& item_sub_type,
                        const std::string& log_type, const std::string& sub_log_type) override;
    void Log_menu_move(const std::string& menu_status) override;
    void Log_app_status(const std::string& log_type) override;
    // log_type "button", "auto" or "background".
    void Log_game_menu_show(const std::string& log_type);
    void Log_cross_popup_show() override;
    void Log_cross_popup_click(bool isClick) override;
    void Log_ads_show(const std::string& ad_key, const std::string& log_type, const std::string& sub_log_type) override;
    // evtName "ads_start", "ads_end" or "ads_imps"; ad_type an ad_type value.
    void Log_ads(const std::string& evtName, const std::string& ad_key, int ad_type, const std::string& log_type,
                 const std::string& sub_log_type, const AppEventParams& extra = {}) override;
    void Log_ads_imps(const std::string& ad_key, int ad_type, const std::string& log_type,
                      const std::string& sub_log_type, float cool_time, const std::string& time_outcome,
                      int probability, const std::string& prob_outcome) override;

    // --- install attribution ---
    void AppsFlyer_SendInfo(const std::string& devKey, const std::string& iosAppID, const std::string& packageName);
    void Adjust_SendInfo();
    void LogEventAF(const std::string& name);
    // pairs: name, value, name, value...; spaces in names become "_".
    void LogEventAF(const std::string& name, const std::vector<std::string>& pairs) override;
    void LogEventAdJust(const std::string& token) override;
    // The token event of a level-challenge milestone (10, 20, 30, 40, 50);
    // empty for any other level or when the setting is missing.
    std::string GetLevelMilestoneToken(int level) const override;
    std::string GetRewardedViewToken() const;
    void onConversionDataSuccess(const std::string& json);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& data);
    void onAppOpenAttributionFailure(const std::string& error);
    // The last conversion data, each value in its text form; none before any
    // or after one that was not a JSON object.
    const std::optional<std::map<std::string, std::string>>& AF_ConvDataDic() const { return m_afConvDataDic; }

    // --- ads ---
    enum ad_type : int { banner = 0, interstitial = 1, reward = 2 };
    // "banner", "interstitial", "reward"; the number as text for any other.
    static std::string ad_type_name(int type);
    bool isRewardAdsAble(int rvIdx) const override;
    void ShowRewardedAds(int rvIdx, std::function<void(bool)> callBack) override;
    bool isViewInterAdsAble() const override;
    void ShowInterAds(std::function<void()> closeCallback) override;
    bool isBannerLoaded() const override { return true; }
    bool isBannerVisible() const override { return m_isBannerVisible; }
    void SetVisibleBannerAds(bool show, const std::string& placement) override;
    void MuteAllSound(bool mute);
    float MasterVolume() const override { return m_masterVolume; }
    void Init_AppLovinAD();
    void ALV_LoadADs();
    void InitializeRewardedAds();
    void InitializeInterstitialAds();
    void InitializeBannerAds();
    // The mediation SDK's events, forwarded by the ads component.
    void OnRewardedAdReceivedReward();
    void OnRewardedAdHidden();
    void OnRewardedAdDisplayFailed(int errorCode, const std::string& description);
    void OnRewardedAdLoadFailed(int errorCode, const std::string& description);
    void OnRewardedAdLoaded();
    void OnInterstitialLoadFailed(int errorCode, const std::string& description);
    void OnInterstitialDisplayFailed(int errorCode, const std::string& description);
    void OnInterstitialHidden();
    void OnInterstitialClicked();
    void OnBannerLoaded();
    void OnBannerLoadFailed(int errorCode, const std::string& description);
    void OnAdRevenuePaid(const platform::ads::AdInfo& impression);
    // The ad units of the settings ("ads.rewarded_unit_id" ...).
    const std::string& RewardedUnitId() const { return m_rewardedUnit; }
    const std::string& InterstitialUnitId() const { return m_interstitialUnit; }
    const std::string& BannerUnitId() const { return m_bannerUnit; }
    // Seconds before the next banner (or rewarded) load after `failures`
    // failures in a row.
    static float BannerRetryDelay(int failures);
    int BannerLoadFailures() const { return m_bannerLoadFailures; }
    // Run when a rewarded ad grants its reward (the achievements check).
    std::function<void()> onRewardedAdAchievement;

    std::function<void(bool)> RewardAdsCompleted;
    bool isCompleteRewardAds = false;
    std::function<void()> InterAdsClosed;

    // --- local notifications ---
    void LocalPushSend(int64_t afterSec, int id, const std::string& msg, const std::string& title);
    void LocalPushSend(int afterSec, int id, const std::string& msg, const std::string& title) override;
    void LocalPushCancel(int id);
    void LocalPushCancelAll();
    void AppOpenLocalPush_Check_N_Clear();
    void Init_LocalPushUse() {}
    // The title a reminder shows when the caller gives none.
    static constexpr const char* kProductName = "Lumo Solitaire";
    // A tapped reminder's data; never filled on this platform, cleared on every pause.
    bool isClickPush = false;
    std::map<std::string, std::string> Dic_LocalPushUserInfo;
    void ClearLocalPushClickInfo();

private:
    void SendNamedEvent(const std::string& name);
    std::vector<platform::analytics::EventParam> CommonHead(bool withAbGroup) const;
    void AppendParams(std::vector<platform::analytics::EventParam>& out, std::initializer_list<EvtParams> ids) const;
    void LogPlayEnd(const char* name, bool withLevel, bool withDaily, const std::string& endType, bool newScore,
                    bool newTime, bool newCardLeft, bool tierUp);
    void DismissRewardedAd();
    void ReportRewardedResult();
    void OnInterstitialDismissed();
    void LoadRewardedWithBackOff();
    bool InstallEventHooks();

    std::vector<std::pair<std::string, std::string>> afSendEv;
    std::optional<std::map<std::string, std::string>> m_afConvDataDic;
    std::string m_rewardedUnit, m_interstitialUnit, m_bannerUnit;
    float m_masterVolume = 1.0f;
    bool m_isBannerVisible = false;
    bool m_rewardDismissed = true;      // the dismissal of the rewarded ad on screen has run
    bool m_interDismissed = true;       // the close of the interstitial on screen has run
    int m_bannerLoadFailures = 0;
    int m_rewardedLoadFailures = 0;
    bool m_eventHooksInstalled = InstallEventHooks();  // keep last
};

LUMO_RECORD_ENUM(Vexa_AppHelper::TexFormat, "Vexa_AppHelper+TexFormat");
