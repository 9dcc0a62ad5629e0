// Install attribution: the named-event service (events with text values,
// the customer user id, the install's conversion data) and the token service
// (events by token, ad revenue).

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/analytics/NamedEventAttribution.h"
#include "platform/analytics/TokenAttribution.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/Vexa_AppHelper.h"

namespace {

using platform::analytics::NamedEventAttribution;
using platform::analytics::TokenAttribution;

// Set from the conversion data on the first launch, in this order.
constexpr const char* kConversionProperties[] = {"af_status", "media_source", "campaign", "install_time",
                                                 "is_fb",     "ad_id",        "campaign_id", "adset",
                                                 "adset_id",  "cost_cents_USD"};

std::string Lower(std::string text) {
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Strings are returned without JSON quotes; other values use their JSON form, so true becomes
// "true" and 12 becomes "12". The replace handler substitutes invalid UTF-8, where the default
// would throw.
std::string TextForm(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Underscored(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

}  // namespace

void Vexa_AppHelper::AppsFlyer_SendInfo(const std::string& devKey, const std::string& iosAppID,
                                        const std::string& packageName) {
    (void)iosAppID;  // the service does not use it
    if (!IsMobilePlatform()) return;
    auto& service = NamedEventAttribution::Instance();
    // The service keeps these callbacks and may call them after the helper is gone. Each lambda
    // holds a weak reference and tests it before touching this; capturing the shared pointer
    // itself would keep it from ever expiring.
    std::weak_ptr<bool> alive = m_alive;
    NamedEventAttribution::Listener listener;
    listener.onConversionDataSuccess = [this, alive](const std::string& json) {
        if (!alive.expired()) onConversionDataSuccess(json);
    };
    listener.onConversionDataFail = [this, alive](const std::string& error) {
        if (!alive.expired()) onConversionDataFail(error);
    };
    listener.onAppOpenAttribution = [this, alive](const std::string& data) {
        if (!alive.expired()) onAppOpenAttribution(data);
    };
    listener.onAppOpenAttributionFailure = [this, alive](const std::string& error) {
        if (!alive.expired()) onAppOpenAttributionFailure(error);
    };
    // The device-id choice and the user id are set before Start, so they are in place when the
    // service begins its work.
    service.SetCollectDeviceIds(false, false);
    service.SetCustomerUserId(m_evUuid);
    service.Start(devKey, packageName, std::move(listener));
}

void Vexa_AppHelper::Adjust_SendInfo() {
    TokenAttribution::Config config;
    // The comparison ignores case, so "Production" also matches. Missing settings or any other
    // text select Sandbox, which keeps an unconfigured build out of the production data.
    config.environment = Settings && Lower(Settings->environment) == "production"
                             ? TokenAttribution::Environment::Production
                             : TokenAttribution::Environment::Sandbox;
    config.logLevel = TokenAttribution::LogLevel::Info;
    config.sendInBackground = false;
    config.eventBuffering = false;
    config.openDeferredDeeplink = false;
    LUMO_LOG_ERROR(std::string("Settings.environment : ") +
                   std::string(TokenAttribution::EnvironmentName(config.environment)));
    TokenAttribution::Instance().Start(Settings ? Settings->AdjustAppToken : std::string(), config);
}

// Sends whatever afSendEv holds at the time, so a caller has to clear and refill that shared list
// first.
void Vexa_AppHelper::SendNamedEvent(const std::string& name) {
    NamedEventAttribution::Instance().LogEvent(name, afSendEv);
}

void Vexa_AppHelper::LogEventAF(const std::string& name) {
    // Without this, the values of the previous event would go out with this one.
    afSendEv.clear();
    SendNamedEvent(name);
}

void Vexa_AppHelper::LogEventAF(const std::string& name, const std::vector<std::string>& pairs) {
    // The list is rebuilt for each event. Names get underscores, values stay as given, and {"a",
    // "1", "b"} leaves just the pair a and 1.
    afSendEv.clear();
    // A name left without its value (an odd list) is not sent.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) afSendEv.emplace_back(Underscored(pairs[i]), pairs[i + 1]);
    SendNamedEvent(name);
}

void Vexa_AppHelper::LogEventAdJust(const std::string& token) { TokenAttribution::Instance().TrackEvent(token); }

// Event tokens name events to the service; they are identifiers, not keys.
std::string Vexa_AppHelper::GetLevelMilestoneToken(int level) const {
    // Only 10, 20, 30, 40 and 50 have a token. Level 30 reads the setting
    // attribution.events.level_30, while 25 gives an empty string.
    if (level < 10 || level > 50 || level % 10 != 0) return {};
    return platform::Settings::Instance().GetString(platform::Format("attribution.events.level_{0}", level));
}

std::string Vexa_AppHelper::GetRewardedViewToken() const {
    // The reward handler tests the result and sends no event when it is empty.
    return platform::Settings::Instance().GetString("attribution.events.reward");
}

void Vexa_AppHelper::onConversionDataSuccess(const std::string& json) {
    // The false argument turns parse exceptions off; bad input yields a discarded value, tested
    // next.
    const nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        // Unusable data also clears what an earlier call stored.
        m_afConvDataDic.reset();
        return;
    }
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : data.items()) values[key] = TextForm(value);
    m_afConvDataDic = std::move(values);

    const auto firstLaunch = m_afConvDataDic->find("is_first_launch");
    // TextForm and Lower together let both the JSON value true and the text "True" count as a
    // first launch. On later launches the data is stored but no property is set.
    if (firstLaunch == m_afConvDataDic->end() || Lower(firstLaunch->second) != "true") return;
    const auto valueOf = [this](const char* name) {
        const auto it = m_afConvDataDic->find(name);
        // A missing entry becomes "NA" because an empty text would be skipped by
        // FA_SetUserProperty.
        return it == m_afConvDataDic->end() ? std::string("NA") : it->second;
    };
    // These pass through the analytics readiness test, so properties set before it is ready are
    // lost.
    for (const char* name : kConversionProperties) LogSetUserProperty(name, valueOf(name));
}

void Vexa_AppHelper::onConversionDataFail(const std::string& error) {
    // A failure is only logged; conversion data stored earlier stays in place.
    NamedEventAttribution::Instance().Log("onConversionDataFail", error);
}

void Vexa_AppHelper::onAppOpenAttribution(const std::string& data) {
    NamedEventAttribution::Instance().Log("onAppOpenAttribution", data);
}

void Vexa_AppHelper::onAppOpenAttributionFailure(const std::string& error) {
    NamedEventAttribution::Instance().Log("onAppOpenAttributionFailure", error);
}
