/*
 * Keeps one JSON tree merged from two files and answers typed reads of it by dotted key. Load
 * builds the new tree without holding the lock and then swaps it in whole, so a reader meets
 * either the old tree or the new one. Has and the getters go through Lookup, which asks the
 * environment on each call before it walks the tree. A getter then converts what was found and
 * falls back to the caller's default when the value is absent or has an unsuitable type.
 */
#include "platform/core/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

namespace platform {

using nlohmann::json;

// The tree's root is an object at all times: it starts as one, Reset restores one and Load accepts
// nothing else. Merge and Mask rely on this, because they iterate by key.
struct Settings::Impl {
    mutable std::mutex mutex;
    json values = json::object();
};

namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// can reach it. Access goes through g_instanceMutex.
std::unique_ptr<Settings>& InstanceSlot() {
    static std::unique_ptr<Settings> instance;
    return instance;
}
std::mutex g_instanceMutex;

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking the character as unsigned matters: tolower is undefined for the negative values a
    // signed char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The file's top-level object, or nothing (logged) when absent or unusable.
// Faults name only the file and byte, never its content: it may hold secrets.
std::optional<json> ReadObject(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    auto read = ReadJsonFile(file);
    // A missing file returns before the logging below, so running without an overrides file stays
    // quiet.
    if (read.fault == JsonFault::Missing) return std::nullopt;
    if (!read) {
        LUMO_LOG_ERROR("settings: " + file.string() + " " + read.reason + "; ignored");
        return std::nullopt;
    }
    if (read.value.is_object()) return std::move(read.value);
    LUMO_LOG_ERROR("settings: " + file.string() + " is not a JSON object; ignored");
    return std::nullopt;
}

// Over the bounded depth of a read file, recursion stays shallow.
void Merge(json& base, const json& over) {
    // With base {"a":{"x":1,"y":2}} and over {"a":{"y":3}} the result is {"a":{"x":1,"y":3}}.
    // Arrays are replaced whole, and a null in over is stored as null and does not remove the key.
    for (auto it = over.begin(); it != over.end(); ++it) {
        if (it->is_object() && base.contains(it.key()) && base[it.key()].is_object())
            Merge(base[it.key()], *it);
        else
            base[it.key()] = *it;
    }
}

// Walks one object level per dot-separated part; "a.b" finds "a" in the root, then "b" inside it.
// A member whose own name contains a dot cannot be reached. The result points into root, so it
// must be used or copied while the lock is still held.
const json* Find(const json& root, std::string_view key) {
    if (key.empty()) return nullptr;
    const json* node = &root;
    size_t start = 0;
    while (true) {
        const size_t dot = key.find('.', start);
        const std::string part(key.substr(start, dot == std::string_view::npos ? key.npos : dot - start));
        if (!node->is_object()) return nullptr;
        const auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

std::optional<std::string> FromEnvironment(std::string_view key) {
    std::string name = "LUMO_SETTING_";
    for (const char c : key) name += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A variable that is present but empty still counts as set and hides the file's value.
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// The value under `key` as JSON: the environment's text first, else the files'.
std::optional<json> Lookup(const json& root, std::string_view key) {
    // Environment values arrive as JSON strings, which is why the number and boolean getters also
    // accept text.
    if (auto env = FromEnvironment(key)) return json(*env);
    if (const json* node = Find(root, key)) return *node;
    return std::nullopt;
}

template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12" parses while "12px", " 12" and an empty text do
    // not. A number too large for T is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> AsLong(const json& value) {
    if (value.is_number_integer()) {
        // Values above INT64_MAX are stored as unsigned and would turn negative in the conversion
        // below.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return value.get<int64_t>();
    }
    // Text is the last form accepted; a JSON number written with a fraction, even 3.0, gives
    // nothing.
    if (value.is_string()) return ParseNumber<int64_t>(value.get<std::string>());
    return std::nullopt;
}

// A secret key hides its whole value, objects included.
void Mask(json& node) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (Settings::IsSecretKey(it.key()))
            *it = "***";
        else if (it->is_object())
            Mask(*it);
    }
}

}  // namespace

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Settings::~Settings() = default;

Settings& Settings::Instance() {
    std::lock_guard lock(g_instanceMutex);
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<Settings>();
    return *slot;
}

// Empties the instance and does not replace it, so references obtained from Instance() stay valid.
void Settings::Reset() {
    Settings& settings = Instance();
    std::lock_guard lock(settings.impl_->mutex);
    settings.impl_->values = json::object();
}

void Settings::Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overridesFile) {
    // Starts from an empty object, not from the current values, so a second Load drops whatever
    // the first one brought in.
    json merged = ReadObject(defaultsFile).value_or(json::object());
    if (auto overrides = ReadObject(overridesFile)) Merge(merged, *overrides);
    std::lock_guard lock(impl_->mutex);
    impl_->values = std::move(merged);
}

bool Settings::Has(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    // A key that holds null counts as present, although every getter returns its default for it.
    return Lookup(impl_->values, key).has_value();
}

std::string Settings::GetString(std::string_view key, std::string_view def) const {
    std::lock_guard lock(impl_->mutex);
    const auto value = Lookup(impl_->values, key);
    if (!value) return std::string(def);
    if (value->is_string()) return value->get<std::string>();
    // The number 5 becomes "5" and true becomes "true"; null, arrays and objects fall through to
    // the default.
    if (value->is_number() || value->is_boolean()) return value->dump();
    return std::string(def);
}

int Settings::GetInt(std::string_view key, int def) const {
    // The default passed on is one past the int range, so an absent or unusable value fails the
    // range test below just as an oversized one does, and both end at def.
    const int64_t value = GetLong(key, static_cast<int64_t>(INT32_MAX) + 1);
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : def;
}

int64_t Settings::GetLong(std::string_view key, int64_t def) const {
    std::lock_guard lock(impl_->mutex);
    const auto value = Lookup(impl_->values, key);
    if (!value) return def;
    return AsLong(*value).value_or(def);
}

double Settings::GetDouble(std::string_view key, double def) const {
    std::lock_guard lock(impl_->mutex);
    const auto value = Lookup(impl_->values, key);
    if (!value) return def;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return ParseNumber<double>(value->get<std::string>()).value_or(def);
    return def;
}

bool Settings::GetBool(std::string_view key, bool def) const {
    std::lock_guard lock(impl_->mutex);
    const auto value = Lookup(impl_->values, key);
    if (!value) return def;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_string()) {
        const std::string text = Lower(value->get<std::string>());
        if (text == "true") return true;
        if (text == "false") return false;
    }
    return def;
}

bool Settings::IsSecretKey(std::string_view key) {
    // Matches anywhere in the name and in any letter case, so "auth.Token.ttl" is secret, and so
    // is "monkey", which contains "key".
    const std::string lower = Lower(key);
    for (const char* word : {"secret", "key", "token", "password", "webhook"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string Settings::Dump() const {
    json copy;
    {
        std::lock_guard lock(impl_->mutex);
        copy = impl_->values;
    }
    // Masking and printing work on the copy, outside the lock, so readers are not held up.
    // Environment overrides are not part of the output.
    Mask(copy);
    return copy.dump();
}

}  // namespace platform
