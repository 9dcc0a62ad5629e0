#pragma once
// The install-attribution service that takes named events with text values.
// Kept on this machine: every call is appended to "attribution.jsonl" in the
// data folder (service "named") and kept in memory. The developer key given
// to Start is only checked for presence, never stored or written.
//
// At Start the service answers the install's conversion data in a later
// frame: {"af_status":"Organic","is_first_launch":..,"install_time":..}, where
// the first launch is the first Start ever in this data folder (remembered in
// "attribution_install.json").

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics/EventRecord.h"
#include "platform/analytics/JsonLinesFile.h"

namespace platform::analytics {

class NamedEventAttribution {
public:
    static constexpr const char* kFileName = "attribution.jsonl";
    static constexpr const char* kInstallFileName = "attribution_install.json";
    static constexpr const char* kService = "named";

    // The service's callbacks, delivered on the main thread.
    struct Listener {
        std::function<void(const std::string& json)> onConversionDataSuccess;
        std::function<void(const std::string& error)> onConversionDataFail;
        std::function<void(const std::string& data)> onAppOpenAttribution;
        std::function<void(const std::string& error)> onAppOpenAttributionFailure;
    };
    using Values = std::vector<std::pair<std::string, std::string>>;

    static NamedEventAttribution& Instance();
    static void Reset();

    explicit NamedEventAttribution(std::filesystem::path dataFolder);
    ~NamedEventAttribution();
    NamedEventAttribution(const NamedEventAttribution&) = delete;
    NamedEventAttribution& operator=(const NamedEventAttribution&) = delete;

    // False (and nothing starts) when the developer key is empty.
    bool Start(std::string_view devKey, std::string_view appId, Listener listener);
    bool started() const { return started_; }
    void SetCollectDeviceIds(bool imei, bool androidId);

    void SetCustomerUserId(std::string_view userId);
    const std::string& customerUserId() const { return customerUserId_; }
    // Values keep the caller's order.
    void LogEvent(std::string_view name, const Values& values);
    // The service's own log (informational line, ENABLE_LOG builds).
    void Log(std::string_view tag, std::string_view text);

    // Tests: hands this text to the listener as conversion data in a later frame.
    void DeliverConversionData(std::string json);

    const std::vector<EventRecord>& records() const { return records_; }
    std::vector<EventRecord> Events(std::string_view name) const;

private:
    void Record(std::string kind, std::string name, std::vector<EventParam> params);
    std::string InstallConversionData();

    std::filesystem::path folder_;
    JsonLinesFile file_;
    Listener listener_;
    std::string customerUserId_;
    std::vector<EventRecord> records_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool started_ = false;
};

}  // namespace platform::analytics
