/*
 * Records token-based attribution events and ad-revenue reports as JSON lines and in memory. Start
 * keeps the configuration and records the environment; of the settings, only that one reaches the
 * file. TrackEvent and TrackAdRevenue go through the same Record helper and do not depend on Start
 * having succeeded.
 */
#include "platform/analytics/TokenAttribution.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"

namespace platform::analytics {
namespace {

std::unique_ptr<TokenAttribution>& Slot() {
    static std::unique_ptr<TokenAttribution> instance;
    return instance;
}

}  // namespace

TokenAttribution& TokenAttribution::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<TokenAttribution>(DataFolder::Path());
    return *slot;
}

// The next Instance() starts with no records and a default configuration.
void TokenAttribution::Reset() { Slot().reset(); }

TokenAttribution::TokenAttribution(const std::filesystem::path& dataFolder) : file_(dataFolder / kFileName) {}

std::string_view TokenAttribution::EnvironmentName(Environment environment) {
    // Any value other than Production reads as "sandbox".
    return environment == Environment::Production ? "production" : "sandbox";
}

bool TokenAttribution::Start(std::string_view appToken, const Config& config) {
    if (appToken.empty()) {
        LUMO_LOG_ERROR("attribution: no app token; the token service stays off");
        return false;
    }
    // Replaced only once the token check has passed, so a refused Start keeps the previous
    // configuration and started state.
    config_ = config;
    started_ = true;
    Record("start", "start", {EventParam::String("environment", EnvironmentName(config.environment))});
    return true;
}

void TokenAttribution::TrackEvent(std::string_view eventToken) {
    if (eventToken.empty()) {
        LUMO_LOG_ERROR("attribution: event without a token dropped");
        return;
    }
    // The token itself becomes the record's name, and the parameter list stays empty.
    Record("event", std::string(eventToken), {});
}

void TokenAttribution::TrackAdRevenue(const AdRevenue& report) {
    // The source serves as the record's name, so it is not repeated among the parameters. Revenue
    // stays a double, while the other four are text and are written even when empty.
    Record("ad_revenue", report.source,
           {EventParam::Double("revenue", report.revenue), EventParam::String("currency", report.currency),
            EventParam::String("ad_network", report.adNetwork), EventParam::String("ad_unit", report.adUnit),
            EventParam::String("placement", report.placement)});
}

void TokenAttribution::Record(std::string kind, std::string name, std::vector<EventParam> params) {
    // The initialisers follow EventRecord's field order: service, kind, name, params, time.
    EventRecord record{kService, std::move(kind), std::move(name), std::move(params), IsoUtcNow()};
    file_.Append(record.ToJson());
    records_.push_back(std::move(record));
}

}  // namespace platform::analytics
