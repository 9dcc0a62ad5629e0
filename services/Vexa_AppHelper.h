#pragma once
// The app-services facade: the one object through which the game reaches the
// platform services (analytics, crash reports, remote configuration, the
// cloud database and functions, sign-in, achievements, notifications, the
// web request queue). One instance for the run, on a kept scene object.
//
// Start-up is two calls: InitHelper (identity and install age, no network)
// and LoadSDK (the services in a fixed order, then LoadSdkComplete).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "platform/scene/Component.h"
#include "services/Vexa_AppHelper_Setting.h"
#include "services/WebRequestQueue.h"

namespace platform::cloud {
class Backend;
class Connection;
class DatabaseClient;
class FunctionsClient;
class RemoteConfig;
}  // namespace platform::cloud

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
    bool isInternetConnected() const override { return m_internet; }
    std::string CountryCode() const override { return m_countryCode; }
    bool IsEU_GDPR() const;
    bool IsAgree_Policy() const;
    bool IsMobilePlatform() const;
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
    void NetRequestRetry(bool allow);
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

    // --- sign-in, achievements, cloud variables ---
    bool isLoginGPGS_AGC() const override;
    void Init_GPGS_AGC(std::function<void(bool)> loginCallback) override;
    void GPGS_AGC_GetUserNickName(std::function<void(const std::string&)> callback);
    bool GPGS_AGC_UnlockAchievement(const std::string& achievId, double per) override;
    void GPGS_AddAchievement(const std::string& achievId, int increase);
    void GPGS_AGC_ShowAchievementUI();
    void GPGS_AGC_ShowLeaderboardUI(const std::string& boardId);
    void GPGS_AGC_SendLeaderboardScore(int64_t score, const std::string& boardId);
    void GPGS_SignOut();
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
    void InitializeFirebase();
    void Init_FirebaseRC();
    void Init_FirebaseDB();
    void ComputeInstallAge(const char* logPrefix);
    void ConnectIdentity();

    std::optional<Vexa_AppHelper_Setting> Settings;
    std::function<void()> Callback_InitResult;
    std::function<void(bool)> Callback_LoginGPGSAGC;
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
    std::unique_ptr<platform::cloud::DatabaseClient> m_database;
    std::unique_ptr<platform::cloud::FunctionsClient> m_functions;
    std::unique_ptr<platform::cloud::RemoteConfig> m_remoteConfig;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
