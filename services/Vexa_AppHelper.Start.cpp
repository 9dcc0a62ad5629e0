// LoadSDK and the start-up task: the platform services in their fixed order.

#include "platform/analytics/Analytics.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/cloud/Backend.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/device/Locale.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"

namespace {

// 1/60 s frames add up to 1 s only within float error.
constexpr float kBudgetEpsilon = 1e-5f;

}  // namespace

void Vexa_AppHelper::LoadSDK() {
    LoadWorldTime();
    if (!Settings || Settings->PackageName.empty()) {
        LUMO_LOG_ERROR("Vexa_AppHelper Not Setting!! Please Top Menu => Vexa_AppHelper => Edit Settings");
        // The title sequence waits on LoadSdkComplete: without the settings it
        // goes on with every service off instead of waiting for ever.
        m_loadSdkComplete = true;
        return;
    }
    // Only install attribution needs the developer key; the cloud services,
    // remote configuration and the games service start without it.
    if (Settings->AppsFlyerDevKey.empty())
        LUMO_LOG_ERROR("Vexa_AppHelper: no attribution key (setting vexa.AppsFlyerDevKey); attribution stays off");
    StartTask(LoadHelper());
}

platform::Task Vexa_AppHelper::LoadHelper() {
    // 1
    if (onAttributionStart) onAttributionStart();
    Firebase_Init({});
    // 2
    if (Settings->UseLocalPush) {
        if (Settings->RunPlatform == "iOS" && onLocalPushInit) onLocalPushInit();
        co_await platform::WaitSeconds(0.1f);
        if (onLocalPushCheck) onLocalPushCheck();
    }
    // 3
    if (onAdsInit) onAdsInit();
    float budget = 1.0f;
    // 4: the cloud services are waited for at most one second of frame time.
    for (;;) {
        if (m_firebaseInitialized) {
            co_await platform::NextFrame();
            break;
        }
        co_await platform::NextFrame();
        budget -= platform::Time::deltaTime();
        if (budget <= kBudgetEpsilon) {
            co_await platform::NextFrame();
            break;
        }
    }
    // 5
    LogEvent("init_appHelper_complete");
    // 6
    if (platform::Preferences::GetInt("SENDSIGNUPEVENT", 0) == 0 && m_firebaseInitialized) {
        co_await platform::NextFrame();
        LogEvent("sign_up", "method", IsAndroid() ? "Google" : "Apple");
        platform::Preferences::SetInt("SENDSIGNUPEVENT", 1);
        platform::Preferences::Save();
    }
    // 7
    if (platform::Preferences::GetInt("LGEV_AFFO", 0) == 0) {
        if (onAttributionEvent) onAttributionEvent("first_open");
        platform::Preferences::SetInt("LGEV_AFFO", 1);
        platform::Preferences::Save();
    }
    // 8
    if (Settings->UseAuto_PlatformLogin) Init_GPGS_AGC({});
    // 9
    LogSetUserID(m_evUuid);
    LogSetUserProperty("LANG", platform::device::SystemLanguageName());
    // 10
    co_await platform::NextFrame();
    m_loadSdkComplete = true;
}

void Vexa_AppHelper::Firebase_Init(std::function<void(bool)> callback) {
    std::weak_ptr<bool> alive = m_alive;
    platform::analytics::Analytics::Instance().CheckDependencies([this, alive, callback](int status) {
        if (alive.expired()) return;
        dependencyStatus = status;
        if (status != platform::analytics::Analytics::kDependencyAvailable) {
            LUMO_LOG_ERROR(platform::Format("Could not resolve all cloud dependencies: {0}", status));
        } else {
            InitializeFirebase();
            m_firebaseInitialized = true;
        }
        if (callback) callback(m_firebaseInitialized);
        m_fbDependencyChecked = true;
    });
}

void Vexa_AppHelper::InitializeFirebase() {
    auto& analytics = platform::analytics::Analytics::Instance();
    analytics.Initialise();
    analytics.SetCollectionEnabled(true);
    analytics.SetUserProperty(platform::analytics::Analytics::kSignUpMethodProperty, IsAndroid() ? "Google" : "Apple");
    analytics.SetSessionTimeoutSeconds(30 * 60);
    platform::analytics::CrashReporter::Instance().SetUserId(m_evUuid);
    if (Settings && Settings->UseRemoteConfig) Init_FirebaseRC();
    Init_FirebaseDB();
}

void Vexa_AppHelper::Init_FirebaseRC() {
    m_remoteConfig = std::make_unique<platform::cloud::RemoteConfig>();
    std::vector<std::pair<std::string, std::string>> defaults;
    for (const auto& pair : Settings->Default_Remote_Config) defaults.emplace_back(pair.key, pair.val);
    if (!defaults.empty()) m_remoteConfig->SetDefaults(defaults);
    std::weak_ptr<bool> alive = m_alive;
    m_remoteConfig->Fetch([this, alive](const platform::cloud::RemoteConfig::FetchResult& result) {
        if (alive.expired()) return;
        if (result.status == platform::cloud::RemoteConfig::FetchStatus::Success)
            m_remoteConfig->Activate();
        else
            LUMO_LOG_ERROR(platform::Format("Remote config fetch failed: {0}", result.error));
    });
}

void Vexa_AppHelper::Init_FirebaseDB() {
    // The functions client needs no database address.
    if (!m_connection) {
        m_connection = std::make_unique<platform::cloud::Connection>();
        ConnectIdentity();
    }
    // "cloud.server": the URL of a lumo-server to use instead of the in-process cloud.
    if (const std::string server = platform::Settings::Instance().GetString("cloud.server"); !server.empty()) {
        if (!m_link) StartRemoteCloud(server);
        return;
    }
    platform::cloud::Backend& backend = m_backend ? *m_backend : platform::cloud::Backend::Instance();
    m_functions = std::make_unique<platform::cloud::FunctionsClient>(backend.functions(), *m_connection);
    if (!Settings || Settings->Url_DB.empty()) return;
    m_database = std::make_unique<platform::cloud::DatabaseClient>(backend.database(), *m_connection);
}

void Vexa_AppHelper::ConnectIdentity() {
    // Over lumo-server the identity is the token's, never one the game states.
    if (!m_connection || m_link) return;
    // The server knows the client by its sign-in, never by what it sends.
    m_connection->SetIdentity({m_userId, m_evUuid});
}

std::string Vexa_AppHelper::DatabasePath(const std::string& path) const {
    return m_devMode ? platform::Format("Dev/{0}", path) : path;
}

bool Vexa_AppHelper::IsCloudUsable() const {
    if (!isAbleFirebaseDB()) return false;
    // Over lumo-server nothing is read or written before the server knows who asks.
    if (m_link && !m_link->SignedIn()) return false;
    return !IsMobilePlatform() || isInternetConnected();
}

std::optional<std::string> Vexa_AppHelper::GetRemoteConfig_Value(const std::string& key) const {
    if (!Settings || !Settings->UseRemoteConfig) {
        LUMO_LOG_ERROR("Do Not Use RemoteConfig Set. But Call Get Config Value");
        return std::nullopt;
    }
    if (!m_remoteConfig) return std::nullopt;
    return m_remoteConfig->GetString(key);
}

std::string Vexa_AppHelper::GetRemoteConfig_String(const std::string& key) const {
    if (!Settings || !Settings->UseRemoteConfig) {
        LUMO_LOG_ERROR("Do Not Use RemoteConfig Set. But Call Get Config String Value");
        return {};
    }
    return m_remoteConfig ? m_remoteConfig->GetString(key) : std::string();
}

// The analytics calls (LogEvent, LogSetUserID, LogSetUserProperty) are in
// Vexa_AppHelper.Analytics.cpp with the rest of the event layer.
