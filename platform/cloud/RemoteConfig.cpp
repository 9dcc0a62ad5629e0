/*
 * Keeps three layers of text values: defaults, fetched and active. Fetch reads the published JSON
 * file into the fetched layer when the delivery queue runs it, and Activate moves that layer into
 * force, so readings stay the same between the two. The typed getters look a key up through Find
 * and convert its text on each call.
 */
#include "platform/cloud/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Resources.h"

namespace platform::cloud {

RemoteConfig::RemoteConfig(std::filesystem::path publishedFile) : m_publishedFile(std::move(publishedFile)) {}

void RemoteConfig::SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults) {
    m_defaults.clear();
    for (const auto& [key, value] : defaults) m_defaults[key] = value;
}

std::filesystem::path RemoteConfig::PublishedFile() const {
    // A path given to the constructor is used even when no file is there, with no fall back to the
    // other two places.
    if (!m_publishedFile.empty()) return m_publishedFile;
    std::filesystem::path local = DataFolder::Path() / kFileName;
    std::error_code error;
    // The error_code overload makes a failed check count as "no file" instead of throwing.
    if (std::filesystem::exists(local, error)) return local;
    return Resources::Root() / kFileName;
}

RemoteConfig::FetchResult RemoteConfig::ReadPublished() {
    if (m_fetchFails) return {FetchStatus::Failure, "fetch failed"};
    const std::filesystem::path file = PublishedFile();
    const auto read = ReadJsonFile(file);
    Values values;
    // A missing file leaves values empty but still fetched, so activating it clears the active
    // values and the defaults show again.
    if (read.fault != JsonFault::Missing) {
        if (!read || !read.value.is_object()) {
            const std::string why = read ? "not a JSON object" : read.reason;
            LUMO_LOG_ERROR("remote config: " + file.string() + " " + why + "; the defaults stay");
            return {FetchStatus::Failure, "published values unreadable: " + file.filename().string()};
        }
        for (const auto& [key, value] : read.value.items())
            values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    // Replaces a fetch not yet activated. The failure returns above leave such a fetch waiting.
    m_fetched = std::move(values);
    return {};
}

void RemoteConfig::Fetch(std::function<void(const FetchResult&)> done) {
    m_wire.Send([this, done = std::move(done)] {
        const FetchResult result = ReadPublished();
        if (done) done(result);
    });
}

bool RemoteConfig::Activate() {
    if (!m_fetched) return false;
    // The whole set is replaced, not merged: a key absent from the new values goes back to its
    // default.
    m_active = std::move(*m_fetched);
    m_fetched.reset();
    return true;
}

std::optional<std::string> RemoteConfig::Find(std::string_view key) const {
    if (auto it = m_active.find(key); it != m_active.end()) return it->second;
    if (auto it = m_defaults.find(key); it != m_defaults.end()) return it->second;
    return std::nullopt;
}

std::string RemoteConfig::GetString(std::string_view key) const { return Find(key).value_or(std::string()); }

bool RemoteConfig::GetBool(std::string_view key) const {
    std::string text = GetString(key);
    // The unsigned char parameter matters, since tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "1" || text == "true" || text == "t" || text == "yes" || text == "y" || text == "on";
}

int64_t RemoteConfig::GetLong(std::string_view key) const {
    const std::string text = GetString(key);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text: "12abc" parses as 12 but stops early, so the result is
    // 0. A leading space or plus sign and a number out of range also give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

double RemoteConfig::GetDouble(std::string_view key) const {
    const std::string text = GetString(key);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace platform::cloud
