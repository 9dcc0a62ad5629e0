#pragma once
// The install-attribution service that takes events by token and ad-revenue
// reports. Kept on this machine: every call is appended to
// "attribution.jsonl" in the data folder (service "token") and kept in
// memory. The app token given to Start is only checked for presence, never
// stored or written; event tokens are the events' names and are recorded.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/EventRecord.h"
#include "platform/analytics/JsonLinesFile.h"

namespace platform::analytics {

class TokenAttribution {
public:
    static constexpr const char* kFileName = "attribution.jsonl";
    static constexpr const char* kService = "token";
    // The source name of revenue reported by the ads mediation SDK.
    static constexpr const char* kSourceAdMediation = "ad_mediation";

    enum class Environment { Sandbox, Production };
    enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

    struct Config {
        Environment environment = Environment::Sandbox;
        LogLevel logLevel = LogLevel::Info;
        bool sendInBackground = false;
        bool eventBuffering = false;
        bool openDeferredDeeplink = false;
    };

    struct AdRevenue {
        std::string source;
        double revenue = 0;
        std::string currency;
        std::string adNetwork;
        std::string adUnit;
        std::string placement;
    };

    static TokenAttribution& Instance();
    static void Reset();

    explicit TokenAttribution(const std::filesystem::path& dataFolder);

    // False (and nothing starts) when the app token is empty.
    bool Start(std::string_view appToken, const Config& config);
    bool started() const { return started_; }
    const Config& config() const { return config_; }

    void TrackEvent(std::string_view eventToken);
    void TrackAdRevenue(const AdRevenue& report);

    const std::vector<EventRecord>& records() const { return records_; }

    // "sandbox" or "production".
    static std::string_view EnvironmentName(Environment environment);

private:
    void Record(std::string kind, std::string name, std::vector<EventParam> params);

    JsonLinesFile file_;
    Config config_;
    std::vector<EventRecord> records_;
    bool started_ = false;
};

}  // namespace platform::analytics
