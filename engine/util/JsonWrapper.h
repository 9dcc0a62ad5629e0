#pragma once
// Typed reads out of parsed JSON that never fail: a missing document, key or
// value, or a value of another kind, gives the caller's default (or none).
// A null node stands for "none".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class JsonWrapper {
public:
    using Json = nlohmann::json;

    // The kinds of node the readers tell apart. An integer is Int when it fits
    // in 32 bits and Long otherwise; a number with a fraction or exponent is Double.
    enum class Kind { None, Object, Array, String, Int, Long, Double, Boolean };
    static Kind KindOf(const Json& node);

    // The parsed node; null for empty text or text that does not parse.
    static Json ToJsonData(std::string_view json);

    static bool HasKey(const Json& json, std::string_view key);

    static std::string GetString(const Json& json, std::string_view key, std::string_view dv);
    static int32_t GetInt(const Json& json, std::string_view key, int32_t dv);
    static int64_t GetLong(const Json& json, std::string_view key, int64_t dv);
    static uint64_t GetULong(const Json& json, std::string_view key, uint64_t dv);
    static double GetDouble(const Json& json, std::string_view key, double dv);
    static bool GetBoolean(const Json& json, std::string_view key, bool dv);
    // The value under key when it is an array (an object); nullptr otherwise.
    static const Json* GetArray(const Json& json, std::string_view key);
    static const Json* GetObject(const Json& json, std::string_view key);
    // The array under key, or json itself when key is empty, as 64-bit integers.
    static std::optional<std::vector<int64_t>> GetLongArray(const Json& json, std::string_view key);
    static int64_t GetLongElement(const Json& json, int index, int64_t dv);

    // Reads of the node itself.
    static int32_t GetInt(const Json& json, int32_t dv);
    static int64_t GetLong(const Json& json, int64_t dv);
    static uint64_t GetULong(const Json& json, uint64_t dv);

private:
    // The value under key of an object node; nullptr when there is none.
    static const Json* Find(const Json& json, std::string_view key);
};
