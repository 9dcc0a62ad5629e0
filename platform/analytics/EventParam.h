#pragma once
// One named, typed value of a recorded event. The type is kept as the caller
// chose it, since 32-bit, 64-bit and floating values are different things to
// whoever reads the records.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace platform::analytics {

struct EventParam {
    using Value = std::variant<int32_t, int64_t, double, std::string, bool>;

    std::string key;
    Value value;

    static EventParam Int(std::string_view key, int32_t v) { return {std::string(key), v}; }
    static EventParam Long(std::string_view key, int64_t v) { return {std::string(key), v}; }
    static EventParam Double(std::string_view key, double v) { return {std::string(key), v}; }
    static EventParam String(std::string_view key, std::string_view v) {
        return {std::string(key), std::string(v)};
    }
    static EventParam Bool(std::string_view key, bool v) { return {std::string(key), v}; }

    // "int", "long", "double", "string" or "bool": the "t" of the JSON line.
    std::string_view TypeName() const;

    bool operator==(const EventParam&) const = default;
};

}  // namespace platform::analytics
