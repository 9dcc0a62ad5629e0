/*
 * Reads typed values out of a parsed JSON tree without throwing on missing or mismatched data. The
 * keyed getters look the node up through Find, then switch on KindOf, so the conversions each one
 * allows are the cases of its switch and the rest fall to the default. KindOf sorts integers by
 * size and not by how the library stores them, and IntegerValue relies on that sorting. Find,
 * GetArray and GetObject return pointers into the caller's tree, which must outlive them and stay
 * unchanged while they are used.
 */
#include "engine/util/JsonWrapper.h"

#include <limits>

#include "engine/util/StringUtil.h"
#include "platform/core/Format.h"

namespace {

using Json = JsonWrapper::Json;
using Kind = JsonWrapper::Kind;

// Int and Long nodes as a 64-bit number (the caller has checked the kind).
int64_t IntegerValue(const Json& node) {
    // The parser stores non-negative integers as unsigned and negative ones as signed, so both
    // forms occur. The cast cannot overflow, because KindOf calls an unsigned value above the
    // signed 64-bit maximum Double, not Long.
    return node.is_number_unsigned() ? static_cast<int64_t>(node.get<uint64_t>()) : node.get<int64_t>();
}

}  // namespace

Kind JsonWrapper::KindOf(const Json& node) {
    switch (node.type()) {
        case Json::value_t::object: return Kind::Object;
        case Json::value_t::array: return Kind::Array;
        case Json::value_t::string: return Kind::String;
        case Json::value_t::boolean: return Kind::Boolean;
        case Json::value_t::number_float: return Kind::Double;
        case Json::value_t::number_integer: {
            const auto v = node.get<int64_t>();
            // The range decides, not the storage: -2147483648 is Int and -2147483649 is Long.
            const bool fits = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
            return fits ? Kind::Int : Kind::Long;
        }
        case Json::value_t::number_unsigned: {
            const auto v = node.get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Kind::Int;
            // Beyond a signed 64-bit number the reader can only hold it as a double.
            return v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? Kind::Long : Kind::Double;
        }
        // JSON null ends up here, so a key holding null reads as the default in the typed getters.
        default: return Kind::None;
    }
}

Json JsonWrapper::ToJsonData(std::string_view json) {
    if (json.empty()) return nullptr;
    // The false turns exceptions off; a syntax error then gives a discarded node, which is swapped
    // for null below.
    Json parsed = Json::parse(json, nullptr, false);
    if (parsed.is_discarded()) return nullptr;
    return parsed;
}

const Json* JsonWrapper::Find(const Json& json, std::string_view key) {
    // The object test comes first because find works by key only on objects; it also lets a null
    // document pass through as having no keys.
    if (!json.is_object() || key.empty()) return nullptr;
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

// True for a key whose value is null, even though the getters then give their default.
bool JsonWrapper::HasKey(const Json& json, std::string_view key) {
    return Find(json, key) != nullptr;
}

// Scalars of other kinds are turned into text: 12 gives "12", and true gives "True" with a
// capital. Null, objects and arrays give dv.
std::string JsonWrapper::GetString(const Json& json, std::string_view key, std::string_view dv) {
    const Json* node = Find(json, key);
    if (!node) return std::string(dv);
    switch (KindOf(*node)) {
        case Kind::String: return node->get<std::string>();
        case Kind::Int:
        case Kind::Long: return std::to_string(IntegerValue(*node));
        case Kind::Double: return platform::FormatValue(node->get<double>());
        case Kind::Boolean: return node->get<bool>() ? "True" : "False";
        default: return std::string(dv);
    }
}

// A Long gives dv and is not cut down to 32 bits, so 3000000000 reads as the default. Text is
// parsed with 0 passed along, while the overload without a key passes dv, so the two are not
// interchangeable for strings.
int32_t JsonWrapper::GetInt(const Json& json, std::string_view key, int32_t dv) {
    const Json* node = Find(json, key);
    if (!node) return dv;
    switch (KindOf(*node)) {
        case Kind::Int: return static_cast<int32_t>(IntegerValue(*node));
        case Kind::String: return StringUtil::ParseInt(node->get_ref<const std::string&>(), 0);
        default: return dv;
    }
}

int64_t JsonWrapper::GetLong(const Json& json, std::string_view key, int64_t dv) {
    const Json* node = Find(json, key);
    if (!node) return dv;
    switch (KindOf(*node)) {
        case Kind::Int:
        case Kind::Long: return IntegerValue(*node);
        case Kind::String: return StringUtil::ParseLong(node->get_ref<const std::string&>(), 0);
        default: return dv;
    }
}

// A negative integer wraps around: -1 becomes 18446744073709551615. A number above
// 9223372036854775807 has kind Double and gives dv; only as a string does it reach ParseULong.
uint64_t JsonWrapper::GetULong(const Json& json, std::string_view key, uint64_t dv) {
    const Json* node = Find(json, key);
    if (!node) return dv;
    switch (KindOf(*node)) {
        case Kind::Int:
        case Kind::Long: return static_cast<uint64_t>(IntegerValue(*node));
        case Kind::String: return StringUtil::ParseULong(node->get_ref<const std::string&>(), dv);
        default: return dv;
    }
}

double JsonWrapper::GetDouble(const Json& json, std::string_view key, double dv) {
    const Json* node = Find(json, key);
    if (!node) return dv;
    switch (KindOf(*node)) {
        case Kind::Double: return node->get<double>();
        case Kind::Int:
        // Integers beyond 2^53 may be rounded, since a double cannot hold all of them.
        case Kind::Long: return static_cast<double>(IntegerValue(*node));
        case Kind::String: return StringUtil::ParseDouble(node->get_ref<const std::string&>(), dv);
        default: return dv;
    }
}

// Numbers are not taken as truth values: 1 and 0 both give dv.
bool JsonWrapper::GetBoolean(const Json& json, std::string_view key, bool dv) {
    const Json* node = Find(json, key);
    if (!node) return dv;
    switch (KindOf(*node)) {
        case Kind::Boolean: return node->get<bool>();
        case Kind::String: return StringUtil::ParseBoolean(node->get_ref<const std::string&>(), dv);
        default: return dv;
    }
}

const Json* JsonWrapper::GetArray(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    return node && node->is_array() ? node : nullptr;
}

const Json* JsonWrapper::GetObject(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    return node && node->is_object() ? node : nullptr;
}

// No array gives nullopt, while an empty array gives an empty vector, so callers can tell the two
// apart.
std::optional<std::vector<int64_t>> JsonWrapper::GetLongArray(const Json& json, std::string_view key) {
    const Json* array = key.empty() ? (json.is_array() ? &json : nullptr) : GetArray(json, key);
    if (!array) return std::nullopt;
    std::vector<int64_t> values;
    values.reserve(array->size());
    for (const Json& element : *array) {
        switch (KindOf(element)) {
            case Kind::Int:
            case Kind::Long: values.push_back(IntegerValue(element)); break;
            case Kind::String: values.push_back(StringUtil::ParseLong(element.get_ref<const std::string&>(), 0)); break;
            // An element of another kind still takes a place as 0, which keeps positions in line
            // with the array: [5,null,7] gives 5, 0, 7.
            default: values.push_back(0); break;
        }
    }
    return values;
}

int64_t JsonWrapper::GetLongElement(const Json& json, int index, int64_t dv) {
    // The negative test has to precede the cast, which would turn -1 into a huge index.
    if (!json.is_array() || index < 0 || static_cast<size_t>(index) >= json.size()) return dv;
    return GetLong(json[static_cast<size_t>(index)], dv);
}

int32_t JsonWrapper::GetInt(const Json& json, int32_t dv) {
    switch (KindOf(json)) {
        case Kind::Int: return static_cast<int32_t>(IntegerValue(json));
        case Kind::String: return StringUtil::ParseInt(json.get_ref<const std::string&>(), dv);
        default: return dv;
    }
}

int64_t JsonWrapper::GetLong(const Json& json, int64_t dv) {
    switch (KindOf(json)) {
        case Kind::Int:
        case Kind::Long: return IntegerValue(json);
        case Kind::String: return StringUtil::ParseLong(json.get_ref<const std::string&>(), dv);
        default: return dv;
    }
}

// The default survives the trip through the signed type and back unchanged. Strings go through
// ParseLong here, whereas the keyed overload uses ParseULong.
uint64_t JsonWrapper::GetULong(const Json& json, uint64_t dv) {
    return static_cast<uint64_t>(GetLong(json, static_cast<int64_t>(dv)));
}
