// The server-corrected clock and the country look-up.

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Time.h"
#include "services/Vexa_AppHelper.h"
#include "services/BattleRankBoards.h"

namespace {

// A fixed shift with no daylight saving: 03:00 UTC becomes 19:00 of the previous day. The kind is
// set to Unspecified because the shifted value is no longer UTC and is not the device's local time
// either.
platform::DateTime UtcMinus8(platform::DateTime utc) {
    return platform::DateTime::SpecifyKind(utc.AddHours(-8), platform::DateTimeKind::Unspecified);
}

}  // namespace

// Until a server time is accepted this follows the device clock. Afterwards it adds the seconds
// elapsed since setSinceTime to the stored base and no longer reads the device clock: a base of
// 10:00:00 stored at reading 50 gives 10:00:15 at reading 65.
platform::DateTime Vexa_AppHelper::TimeData::now() const {
    if (!m_isServerTime) return UtcMinus8(platform::Clock::UtcNow());
    return check_server_time.AddSeconds(platform::Time::realtimeSinceStartup() - setSinceTime);
}

// Takes Unix seconds as text, fractions allowed. On false nothing has been stored, so an earlier
// correction stays in force.
bool Vexa_AppHelper::TimeData::SetServerTime(const std::string& text) {
    double seconds = 0;
    try {
        size_t used = 0;
        seconds = std::stod(text, &used);
        // stod stops at the first character it can't use, so "12abc" is caught by the length
        // check. It also accepts "nan" and "inf", which is why the finite check is needed. Empty
        // text makes it throw and ends in the catch.
        if (used != text.size() || !std::isfinite(seconds)) return false;
    } catch (const std::exception&) {
        return false;
    }
    const platform::DateTime server = platform::DateTime::FromUnixMillis(static_cast<int64_t>(seconds * 1000.0));
    const platform::DateTime device = platform::Clock::UtcNow();
    // Positive when the device is ahead. Both bounds are exclusive: 12 s ahead keeps the device
    // reading, exactly 30 s takes the server's.
    const double diff = static_cast<double>(device.Ticks() - server.Ticks()) / platform::DateTime::TicksPerSecond;
    // A device clock within 30 s of the server keeps its own reading.
    const platform::DateTime base = (diff > -30 && diff < 30) ? device : server;
    check_server_time = UtcMinus8(base);
    // Must be read together with the base above, as now() counts from this moment.
    setSinceTime = platform::Time::realtimeSinceStartup();
    m_isServerTime = true;
    return true;
}

void Vexa_AppHelper::LoadWorldTime() {
    if (!IsMobilePlatform() || !m_internet || !Settings || Settings->Url_WorldTime.empty()) return;
    std::weak_ptr<bool> alive = m_alive;
    // The alive check comes first because the reply may arrive after the facade is gone, when
    // touching Time_PST through this would be invalid.
    NetRequestUrl(Settings->Url_WorldTime, std::nullopt, [this, alive](bool ok, const nlohmann::json& value) {
        if (alive.expired() || !ok || !value.is_object() || !value.contains("unixtime")) return;
        const nlohmann::json& unix = value["unixtime"];
        // The field may be a JSON string or a number; dump() turns the number 1500 into "1500". A
        // null becomes "null", which SetServerTime rejects.
        Time_PST.SetServerTime(unix.is_string() ? unix.get<std::string>() : unix.dump());
    });
}

// Unlike LoadWorldTime this also runs off mobile. If the request fails or the reply has no
// "country", m_countryCode keeps its former value.
void Vexa_AppHelper::CheckCountryIP() {
    if (!m_internet || !Settings || Settings->Url_IpCountry.empty()) return;
    std::weak_ptr<bool> alive = m_alive;
    NetRequestUrl(Settings->Url_IpCountry, std::nullopt, [this, alive](bool ok, const nlohmann::json& value) {
        if (alive.expired() || !ok || !value.is_object() || !value.contains("country")) return;
        const nlohmann::json& country = value["country"];
        m_countryCode = country.is_string() ? country.get<std::string>() : country.dump();
    });
}

// The overloads forward to m_web without a null check, so it must be set up before the first
// request. LoadWorldTime and CheckCountryIP come through this one with no form data.
void Vexa_AppHelper::NetRequestUrl(std::string url, std::optional<Vexa::FormData> sendData, Vexa::NetCallback callBack) {
    m_web->NetRequestUrl(std::move(url), std::move(sendData), std::move(callBack));
}

void Vexa_AppHelper::NetRequestUrl(std::string url, std::optional<Vexa::HeaderData> headerData,
                                   std::optional<Vexa::FormData> sendData, Vexa::NetCallback callBack) {
    m_web->NetRequestUrl(std::move(url), std::move(headerData), std::move(sendData), std::move(callBack));
}

void Vexa_AppHelper::NetRequestUrl(Vexa::NetRequestUrlData data) { m_web->NetRequestUrl(std::move(data)); }

void Vexa_AppHelper::NetRequestRetry(bool allow) { m_web->NetRequestRetry(allow); }

void Vexa_AppHelper::OverWriteGuestBattleRank() { BattleRankBoards::Instance().OverWriteGuestBattleRank(); }
