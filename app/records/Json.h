#pragma once
// The JSON record reader and writer: field names are the keys, written in
// declaration order; a key that is absent keeps the field's default; keys that
// name no field are ignored. Numbers are JSON numbers, flags JSON booleans,
// enumerations their number, dates their ticks, lists JSON arrays and nested
// records JSON objects (null for an empty shared record).
//
// A value of the wrong kind (text where a number belongs, 3.5 in an integer
// field, an array where a record belongs) makes the whole read fail, so a
// caller can keep what it had.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/records/FieldTypes.h"
#include "platform/core/JsonFile.h"

namespace records {

using Json = nlohmann::ordered_json;

// Records nest a few levels (a list of lists, a record in a list in a record).
inline constexpr int kRecordNestingMax = 16;

namespace json_detail {

template <class T>
Json Write(const T& value);

template <class T>
Json WriteRecord(const T& record) {
    Json out = Json::object();
    VisitFields(record, [&](std::string_view name, const auto& member) {
        out[std::string(name)] = Write(member);
    });
    return out;
}

template <class T>
Json Write(const T& value) {
    if constexpr (Number<T> || Text<T>) {
        return Json(value);
    } else if constexpr (Date<T>) {
        return Json(value.Ticks());
    } else if constexpr (Enumeration<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (SharedRecord<T>) {
        return value ? WriteRecord(*value) : Json(nullptr);
    } else if constexpr (Record<T>) {
        return WriteRecord(value);
    } else if constexpr (List<T>) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(Write(element));
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
}

// Integers: JSON integers in range, or a JSON real with a whole value.
template <class I, class J>
bool ReadInteger(const J& j, I& out) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        const auto v = j.template get<int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_unsigned()) {
        const auto v = j.template get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.template get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v) return false;
        if (v < static_cast<double>(std::numeric_limits<I>::min()) ||
            v >= -static_cast<double>(std::numeric_limits<I>::min()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    return false;
}

template <class T, class J>
bool Read(const J& j, T& out);

template <class T, class J>
bool ReadRecord(const J& j, T& record) {
    if (j.is_null()) return true;  // an absent record keeps its defaults
    if (!j.is_object()) return false;
    bool ok = true;
    VisitFields(record, [&](std::string_view name, auto& member) {
        if (!ok) return;
        const auto it = j.find(name);
        if (it != j.end()) ok = Read(*it, member);
    });
    return ok;
}

template <class T, class J>
bool Read(const J& j, T& out) {
    if constexpr (std::same_as<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.template get<bool>();
        return true;
    } else if constexpr (std::same_as<T, int32_t> || std::same_as<T, int64_t>) {
        return ReadInteger(j, out);
    } else if constexpr (std::same_as<T, float>) {
        if (!j.is_number()) return false;
        out = static_cast<float>(j.template get<double>());
        return true;
    } else if constexpr (Text<T>) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.template get<std::string>();
        return true;
    } else if constexpr (Date<T>) {
        int64_t ticks = 0;
        if (!ReadInteger(j, ticks) || ticks < 0 || ticks > platform::DateTime::MaxTicks) return false;
        out = platform::DateTime(ticks);
        return true;
    } else if constexpr (Enumeration<T>) {
        std::underlying_type_t<T> v{};
        if (!ReadInteger(j, v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (SharedRecord<T>) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        auto fresh = std::make_shared<typename SharedOf<T>::Element>();
        if (!ReadRecord(j, *fresh)) return false;
        out = std::move(fresh);
        return true;
    } else if constexpr (Record<T>) {
        return ReadRecord(j, out);
    } else if constexpr (List<T>) {
        out.clear();
        if (j.is_null()) return true;
        if (!j.is_array()) return false;
        out.reserve(j.size());
        for (const auto& element : j) {
            typename VectorOf<T>::Element value{};
            if (!Read(element, value)) return false;
            out.push_back(std::move(value));
        }
        return true;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
}

}  // namespace json_detail

template <Record T>
Json ToJson(const T& record) {
    return json_detail::WriteRecord(record);
}

template <Record T>
std::string ToJsonText(const T& record) {
    return ToJson(record).dump();
}

// Reads j over the current values of record (absent keys keep them). On failure
// record may be partly written; read into a fresh record to keep the old one.
template <Record T, class J>
    requires nlohmann::detail::is_basic_json<J>::value
bool FromJson(const J& j, T& record) {
    return json_detail::ReadRecord(j, record);
}

// A new record read from JSON text over its defaults; nothing when the text is
// not JSON or a value has the wrong kind (the reason goes to *error).
template <Record T>
std::optional<T> ReadJsonText(std::string_view text, std::string* error = nullptr) {
    // Bounded before the parse, so a document built to exhaust the stack (the
    // writer, copies and comparisons recurse) is refused before anything
    // recurses over it.
    auto read = platform::ParseJsonText<Json>(text, {.maxDepth = kRecordNestingMax});
    if (!read) {
        if (error) *error = read.fault == platform::JsonFault::TooDeep ? "nested deeper than any record" : "not JSON";
        return std::nullopt;
    }
    const Json& j = read.value;
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    T record{};
    if (!json_detail::ReadRecord(j, record)) {
        if (error) *error = "a value has the wrong kind";
        return std::nullopt;
    }
    return record;
}

}  // namespace records
