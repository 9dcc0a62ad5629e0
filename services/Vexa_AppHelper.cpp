/*
 * Keeps one facade object registered with AppServices, sets up the player's identity and install
 * age from Preferences, and ticks the web request queue every frame. InitHelper and Start may run
 * in either order: while m_isStart is false InitHelper parks its callback for Start to run,
 * otherwise it runs the callback itself. Each resume from a pause recounts a stored install age
 * and may refetch the server time. g_instance and the AppServices registration are set and cleared
 * together.
 */
#include "services/Vexa_AppHelper.h"

#include <algorithm>
#include <cctype>

#include "platform/cloud/Backend.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Format.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/core/Time.h"
#include "platform/device/Locale.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Preferences.h"
#include "platform/cloud/FileStorage.h"

namespace {

Vexa_AppHelper* g_instance = nullptr;

constexpr const char* kInstallDateFormat = "yyyy-MM-dd";  // culture-free, reads back anywhere
constexpr double kPauseRefetchSeconds = 180;

}  // namespace

Vexa_AppHelper& Vexa_AppHelper::Instance() {
    if (g_instance) return *g_instance;
    auto& engine = platform::Engine::Current();
    auto& object = engine.scenes().ActiveScene().CreateGameObject("Vexa_AppHelper");
    engine.scenes().DontDestroyOnLoad(object);
    auto& helper = object.AddComponent<Vexa_AppHelper>();
    g_instance = &helper;  // also set by Awake; the object may start inactive
    AppServices::Set(&helper);
    return helper;
}

Vexa_AppHelper* Vexa_AppHelper::InstanceOrNull() { return g_instance; }

// The queue exists from construction, so Update and webQueue() dereference m_web without a null
// check.
Vexa_AppHelper::Vexa_AppHelper()
    : m_web(std::make_unique<Vexa::WebRequestQueue>(Vexa::WebRequestQueue::Options{.caFile = ServerCaFile()})) {}

std::string Vexa_AppHelper::ServerCaFile() { return platform::Settings::Instance().GetString("server.ca_file"); }

Vexa_AppHelper::~Vexa_AppHelper() {
    *m_alive = false;
    // A later facade may have taken over the registration; an older one going away must not clear
    // it.
    if (g_instance == this) {
        g_instance = nullptr;
        AppServices::Set(nullptr);
    }
}

// Destroys the current queue, so references from webQueue() dangle afterwards. The new options
// replace the old ones whole, including the constructor's caFile.
void Vexa_AppHelper::SetWebQueueOptions(Vexa::WebRequestQueue::Options options) {
    m_web = std::make_unique<Vexa::WebRequestQueue>(options);
}

void Vexa_AppHelper::Awake() {
    // The last facade made is the instance.
    g_instance = this;
    AppServices::Set(this);
}

void Vexa_AppHelper::OnDestroy() {
    if (g_instance == this) {
        g_instance = nullptr;
        AppServices::Set(nullptr);
    }
}

void Vexa_AppHelper::Start() {
    m_isStart = true;
    // Needs Settings in place already; without them the country stays "GO" and IsEU_GDPR answers
    // false.
    if (IsMobilePlatform()) {
        const std::string country = platform::device::CountryCode();
        m_countryCode = country.empty() ? "GO" : country;
    }
    if (Callback_InitResult) {
        auto callback = std::move(Callback_InitResult);
        // A moved-from std::function has an unspecified state, so the member is emptied explicitly
        // before the call.
        Callback_InitResult = nullptr;
        callback();
    }
}

// Unscaled time keeps the queue running when the game's time scale is 0.
void Vexa_AppHelper::Update() { m_web->Update(platform::Time::unscaledDeltaTime()); }

void Vexa_AppHelper::InitHelper(bool devMode, std::function<void()> callback) {
    if (!Settings) Settings = Vexa_AppHelper_Setting::Load();
    m_devMode = devMode;
    if (Settings) {
        PP_AppID = Settings->PP_AppID;
        PP_Locale = Settings->PP_Locale;
    }

    // The stored id decides who is new: m_isNRU is set only when no id was found, and the new id
    // is saved at once.
    if (platform::Preferences::HasKey("KAVRO_DUID")) {
        m_evUuid = platform::Preferences::GetString("KAVRO_DUID", platform::NewGuidText());
    } else {
        m_evUuid = platform::NewGuidText();
        platform::Preferences::SetString("KAVRO_DUID", m_evUuid);
        platform::Preferences::Save();
        m_isNRU = true;
    }
    m_userId = m_evUuid;
    // An id ending in "9f3c" gives "User9f3c"; an id of four characters or fewer is used whole.
    m_nickname = "User" + (m_evUuid.size() > 4 ? m_evUuid.substr(m_evUuid.size() - 4) : m_evUuid);

    if (platform::Preferences::HasKey("INSTALL_DATE")) {
        ComputeInstallAge(nullptr);
    } else {
        m_dayFromInstall = 0;
        platform::Preferences::SetString("INSTALL_DATE", platform::DateTime::Today().ToString(kInstallDateFormat));
        platform::Preferences::Save();
        LUMO_LOG_ERROR(platform::Format("NRU : dayFromInstall : {0}", m_dayFromInstall));
    }

    // Upper case, as IsEU_GDPR compares. Until this is filled, that check finds no country.
    list_isoGDPR = {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB", "GR", "HR",
                    "HU", "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK"};

    // A second InitHelper before Start replaces the parked callback.
    if (!m_isStart)
        Callback_InitResult = std::move(callback);
    else if (callback)
        callback();
}

// Counts whole days: installed three days ago gives 3, and a stored date in the future, as after
// the clock was set back, gives 0. A null logPrefix logs nothing.
void Vexa_AppHelper::ComputeInstallAge(const char* logPrefix) {
    const std::string stored = platform::Preferences::GetString("INSTALL_DATE");
    auto date = platform::DateTime::TryParseExact(stored, kInstallDateFormat);
    // Accepts a date stored in another form than kInstallDateFormat.
    if (!date) date = platform::DateTime::TryParse(stored);
    // An unreadable date must not stop the start-up: count from today.
    m_dayFromInstall = date ? std::max(0, platform::DateTime::DaysBetween(date->Date(), platform::DateTime::Today()))
                            : 0;
    if (logPrefix) LUMO_LOG_ERROR(platform::Format("{0}{1}", logPrefix, m_dayFromInstall));
}

bool Vexa_AppHelper::IsEU_GDPR() const {
    if (m_countryCode == "GO") return false;
    std::string upper = m_countryCode;
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::find(list_isoGDPR.begin(), list_isoGDPR.end(), upper) != list_isoGDPR.end();
}

bool Vexa_AppHelper::IsAgree_Policy() const { return platform::Preferences::GetInt("GOSPOLICY", 0) > 0; }

bool Vexa_AppHelper::IsAndroid() const { return Settings && Settings->RunPlatform == "Android"; }

// Goes by the RunPlatform setting, matched case-sensitively, not by the build target; no settings
// means false.
bool Vexa_AppHelper::IsMobilePlatform() const {
    return Settings && (Settings->RunPlatform == "Android" || Settings->RunPlatform == "iOS");
}

void Vexa_AppHelper::OnApplicationPause(bool paused) {
    if (paused) {
        ClearLocalPushClickInfo();
        pauseTime = platform::Time::realtimeSinceStartup();
        return;
    }
    if (Settings && Settings->UseLocalPush && IsMobilePlatform() && onCancelAllLocalPush) onCancelAllLocalPush();
    // The day may have changed while the game was paused.
    if (platform::Preferences::HasKey("INSTALL_DATE")) ComputeInstallAge("PAUSE : dayFromInstall : ");
    // One-shot flag: this resume skips the clock check below, the next one does it again.
    if (isQuitAppRestartState) {
        isQuitAppRestartState = false;
        return;
    }
    // Paused at 1000 s, a resume at 1181 s refetches, while one at 1180 s keeps the clock.
    // Clearing first stops the old time from counting as server time during the fetch, and lets
    // the next resume try again if none arrives.
    if (!Time_PST.isServerTime() || platform::Time::realtimeSinceStartup() > pauseTime + kPauseRefetchSeconds) {
        Time_PST.ClearServerTime();
        LoadWorldTime();
    }
}
