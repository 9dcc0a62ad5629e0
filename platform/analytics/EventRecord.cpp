/*
 * Turns a record into its JSON form, looks up its parameters and supplies the timestamp text that
 * the recording services store in it.
 */
#include "platform/analytics/EventRecord.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"

namespace platform::analytics {

const EventParam* EventRecord::Find(std::string_view key) const {
    // A linear search, so with duplicate keys the first wins. The pointer refers into params and
    // lasts only while that vector is unchanged.
    for (const auto& param : params)
        if (param.key == key) return &param;
    return nullptr;
}

nlohmann::json EventRecord::ToJson() const {
    nlohmann::json line = nlohmann::json::object();
    if (!service.empty()) line["service"] = service;
    line["kind"] = kind;
    line["name"] = name;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& param : params) {
        nlohmann::json value;
        // Assigning the active alternative itself keeps its JSON type: a bool becomes true or
        // false, not 1 or 0.
        std::visit([&value](const auto& v) { value = v; }, param.value);
        list.push_back({{"k", param.key}, {"t", param.TypeName()}, {"v", std::move(value)}});
    }
    line["params"] = std::move(list);
    line["time"] = time;
    return line;
}

std::string IsoUtcNow() {
    const DateTime now = DateTime::FromUnixMillis(Clock::UtcNowUnixMillis());
    char text[32];
    // Zero padding gives fixed-width fields, so 10 milliseconds prints as ".010".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second(), now.Millisecond());
    return text;
}

}  // namespace platform::analytics
