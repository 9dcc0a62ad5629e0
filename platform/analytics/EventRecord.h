#pragma once
// What the analytics and attribution stand-ins keep of each call: in memory
// for tests, and as one JSON line in their file in the data folder:
//   {"service":..., "kind":..., "name":..., "params":[{"k":..,"t":..,"v":..}], "time":...}
// "service" appears only for the attribution services; "time" is ISO-8601
// UTC with milliseconds.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/analytics/EventParam.h"

namespace platform::analytics {

struct EventRecord {
    std::string service;  // empty for analytics
    std::string kind;     // "event", "user_id", "user_property", ...
    std::string name;
    std::vector<EventParam> params;  // in the caller's order
    std::string time;

    // The first parameter with this key, or null.
    const EventParam* Find(std::string_view key) const;
    nlohmann::json ToJson() const;
};

// "2024-03-05T07:08:09.010Z" for the clock's current instant (test clock included).
std::string IsoUtcNow();

}  // namespace platform::analytics
