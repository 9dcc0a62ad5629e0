/*
 * Keeps a typed key-value map in memory, shared by the whole process behind one mutex, and stores
 * it as one JSON file. Reads and changes go through Ready, which takes the lock and loads the file
 * on first use. Setters only alter the map and raise the dirty flag; the disk is written when
 * Save, Flush or FlushNow rebuilds the whole document from the map. Helpers ending in Locked
 * expect the caller to hold the mutex, which is not recursive, so nothing running under it may
 * call a public method here.
 */
#include "platform/storage/Preferences.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <variant>

namespace fs = std::filesystem;
using nlohmann::json;

namespace platform {
namespace {

// One value keeps its type; a Get of another type answers the caller's default.
using Value = std::variant<int, float, std::string>;

// The file stores each key as {"t": "i"|"f"|"s", "v": value}. Floats that JSON
// cannot hold (NaN, infinities) are stored as the texts "nan", "inf", "-inf".
constexpr const char* kTypeInt = "i";
constexpr const char* kTypeFloat = "f";
constexpr const char* kTypeString = "s";

struct State {
    std::mutex mutex;
    std::optional<fs::path> folder;  // empty: the data folder, resolved at load time
    // The transparent comparator lets find take a string_view without building a std::string for
    // each look-up.
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    bool dirty = false;
    // A write that failed (a full disk, a read-only folder) is tried again after
    // a wait that doubles up to a minute, or at once when another file of the
    // game was written since, or when asked (quit, pause).
    int failedWrites = 0;
    float retryAt = 0;                 // Time::realtimeSinceStartup
    std::uint64_t successesAtFailure = 0;
};

constexpr float kFirstRetrySeconds = 1;
constexpr float kLongestRetrySeconds = 60;

State& Prefs() {
    static State state;
    return state;
}

// Call with the mutex held, since Load can replace the folder.
fs::path FileIn(const State& state) {
    return (state.folder ? *state.folder : DataFolder::Path()) / Preferences::kFileName;
}

// The JSON library would write a NaN or an infinity as null, which ValueFromJson would then
// reject, losing the entry on the next load.
json FloatToJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

// Any JSON number is accepted, so a stored 2 reads back as 2.0f.
std::optional<float> FloatFromJson(const json& v) {
    if (v.is_number()) return v.get<float>();
    if (!v.is_string()) return std::nullopt;
    const auto& text = v.get_ref<const std::string&>();
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

// Answers none when the shape, tag or range does not fit, and LoadLocked then drops that one entry
// and keeps the rest. The contains checks must come first, because operator[] on a const json
// requires the key to exist.
std::optional<Value> ValueFromJson(const json& entry) {
    if (!entry.is_object() || !entry.contains("t") || !entry.contains("v") || !entry["t"].is_string())
        return std::nullopt;
    const auto& type = entry["t"].get_ref<const std::string&>();
    const json& v = entry["v"];
    if (type == kTypeInt) {
        if (!v.is_number_integer()) return std::nullopt;
        constexpr auto kMin = std::numeric_limits<int>::min();
        constexpr auto kMax = std::numeric_limits<int>::max();
        // The parser holds non-negative integers as unsigned. They are compared unsigned because a
        // huge one read as int64 would wrap: 18446744073709551615 would become -1 and pass the
        // range check below.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(kMax) ? std::nullopt : std::optional<Value>(static_cast<int>(u));
        }
        auto wide = v.get<std::int64_t>();
        // Negative numbers arrive here: -5 is kept, -3000000000 does not fit an int and is
        // refused.
        if (wide < kMin || wide > kMax) return std::nullopt;
        return Value(static_cast<int>(wide));
    }
    if (type == kTypeFloat) {
        auto f = FloatFromJson(v);
        return f ? std::optional<Value>(Value(*f)) : std::nullopt;
    }
    if (type == kTypeString && v.is_string()) return Value(v.get<std::string>());
    return std::nullopt;
}

json ValueToJson(const Value& value) {
    if (auto* i = std::get_if<int>(&value)) return {{"t", kTypeInt}, {"v", *i}};
    if (auto* f = std::get_if<float>(&value)) return {{"t", kTypeFloat}, {"v", FloatToJson(*f)}};
    return {{"t", kTypeString}, {"v", std::get<std::string>(value)}};
}

void SetAside(const fs::path& file, std::string_view why) {
    LUMO_LOG_ERROR("Preferences: '" + file.string() + "' " + std::string(why) + "; using defaults");
    storage::KeepAside(file, ".corrupt");
}

// Reads the file into state.values; a file that exists but cannot be used is
// kept aside so the next Save does not destroy what it held.
void LoadLocked(State& state) {
    // The state is reset before the file is touched, so every early return below leaves an empty,
    // loaded and unchanged set. An unusable file is therefore not read again on each call.
    state.values.clear();
    state.loaded = true;
    state.dirty = false;
    state.failedWrites = 0;
    const fs::path file = FileIn(state);
    std::error_code ec;
    // The link itself is examined, so a dangling symbolic link counts as present. A file that does
    // not exist is the normal first run and logs nothing.
    if (!fs::exists(fs::symlink_status(file, ec))) return;
    // Bounded as the saves are: a file far larger than any the game writes is
    // kept aside unread, and no nesting reaches the stack.
    const auto read = ReadJsonFile(file);
    if (read.fault == JsonFault::Missing) return;
    if (!read) return SetAside(file, read.reason);
    const json& doc = read.value;
    if (!doc.is_object()) return SetAside(file, "is not a JSON object");
    for (const auto& [key, entry] : doc.items()) {
        if (auto value = ValueFromJson(entry)) {
            state.values.emplace(key, std::move(*value));
        } else {
            LUMO_LOG_ERROR("Preferences: ignored malformed entry '" + key + "' in '" + file.string() + "'");
        }
    }
}

// Every public call holds the lock and sees loaded values.
std::unique_lock<std::mutex> Ready(State& state) {
    // The lock is taken before loaded is tested, so two threads arriving first cannot both load.
    // The caller must keep the returned lock in a variable; discarding it would release the mutex
    // at once.
    std::unique_lock lock(state.mutex);
    if (!state.loaded) LoadLocked(state);
    return lock;
}

template <typename T>
T GetTyped(std::string_view key, T defaultValue) {
    State& state = Prefs();
    auto lock = Ready(state);
    auto it = state.values.find(key);
    if (it == state.values.end()) return defaultValue;
    // T must be one of the types in Value. The result is copied out while the lock is held, so it
    // stays valid when another thread changes the key.
    if (auto* typed = std::get_if<T>(&it->second)) return *typed;
    return defaultValue;
}

void SetValue(std::string_view key, Value value) {
    State& state = Prefs();
    auto lock = Ready(state);
    auto it = state.values.find(key);
    if (it == state.values.end()) {
        state.values.emplace(std::string(key), std::move(value));
    } else {
        // Assigning the variant can also change the key's type: after SetInt on a key that held a
        // string, GetString answers its default.
        it->second = std::move(value);
    }
    state.dirty = true;
}

bool SaveLocked(State& state) {
    // The document is built from the map alone, so entries ignored as malformed during the load
    // are not carried into the new file.
    json doc = json::object();
    for (const auto& [key, value] : state.values) doc[key] = ValueToJson(value);
    // Invalid UTF-8 in a stored string becomes U+FFFD rather than failing the save.
    std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
    text += '\n';
    if (!storage::WriteFileAtomic(FileIn(state), text)) {
        // The wait is 2 to the power of earlier failures in a row: 1, 2, 4, 8, 16, 32 seconds,
        // then 64 cut to 60. Capping the exponent at 6 keeps it bounded however long the failures
        // last, and the counter is raised afterwards so that the first failure waits 1 second.
        const float wait = std::min(kLongestRetrySeconds, kFirstRetrySeconds * std::ldexp(1.0f, std::min(state.failedWrites, 6)));
        ++state.failedWrites;
        state.retryAt = Time::realtimeSinceStartup() + wait;
        state.successesAtFailure = storage::WriteCounts().successes;
        return false;
    }
    state.dirty = false;
    state.failedWrites = 0;
    return true;
}

bool BackingOff(const State& state) {
    if (state.failedWrites == 0) return false;
    // A changed success count means some write has worked since the failure, so the remaining wait
    // is dropped.
    if (storage::WriteCounts().successes != state.successesAtFailure) return false;
    return Time::realtimeSinceStartup() < state.retryAt;
}

}  // namespace

int Preferences::GetInt(std::string_view key, int defaultValue) { return GetTyped<int>(key, defaultValue); }
void Preferences::SetInt(std::string_view key, int value) { SetValue(key, value); }

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    return GetTyped<float>(key, defaultValue);
}
void Preferences::SetFloat(std::string_view key, float value) { SetValue(key, value); }

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    return GetTyped<std::string>(key, std::string(defaultValue));
}
// The explicit std::string is needed because a string_view does not convert to Value implicitly;
// it also gives the map its own copy.
void Preferences::SetString(std::string_view key, std::string_view value) { SetValue(key, std::string(value)); }

bool Preferences::HasKey(std::string_view key) {
    State& state = Prefs();
    auto lock = Ready(state);
    return state.values.find(key) != state.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    State& state = Prefs();
    auto lock = Ready(state);
    auto it = state.values.find(key);
    // Deleting an absent key leaves dirty alone, so it causes no write.
    if (it == state.values.end()) return;
    state.values.erase(it);
    state.dirty = true;
}

void Preferences::DeleteAll() {
    State& state = Prefs();
    auto lock = Ready(state);
    if (state.values.empty()) return;
    // The file stays as it is until the next save, which writes an empty object.
    state.values.clear();
    state.dirty = true;
}

bool Preferences::Save() {
    State& state = Prefs();
    auto lock = Ready(state);
    // Neither dirty nor the retry wait is consulted: each call writes.
    return SaveLocked(state);
}

bool Preferences::Flush() {
    State& state = Prefs();
    auto lock = Ready(state);
    // Tested before the wait, so true also means there was nothing to save; false means changes
    // are still pending.
    if (!state.dirty) return true;
    if (BackingOff(state)) return false;
    return SaveLocked(state);
}

bool Preferences::FlushNow() {
    State& state = Prefs();
    auto lock = Ready(state);
    return !state.dirty || SaveLocked(state);
}

void Preferences::Load(const fs::path& dataFolder) {
    State& state = Prefs();
    // Locks directly, because Ready could first read the previous folder's file. Changes not yet
    // saved are dropped, so flush them beforehand if they matter.
    std::lock_guard lock(state.mutex);
    state.folder = dataFolder;
    LoadLocked(state);
}

void Preferences::ResetForTests(const fs::path& dataFolder) {
    State& state = Prefs();
    std::lock_guard lock(state.mutex);
    state.folder = dataFolder;
    state.values.clear();
    // Leaves the reading to the next call that goes through Ready.
    state.loaded = false;
    state.dirty = false;
    state.failedWrites = 0;
}

fs::path Preferences::FilePath() {
    State& state = Prefs();
    // Bypasses Ready, so asking for the path does not load the file.
    std::lock_guard lock(state.mutex);
    return FileIn(state);
}

}  // namespace platform
