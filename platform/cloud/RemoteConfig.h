#pragma once
// Remote configuration: values by key, as text, with defaults set by the game.
// A fetch reads the published values (a JSON object in a file) after the
// latency, and Activate puts the last fetched values in force. A key reads
// its active value, else its default, else nothing (empty text, false, 0).
// Main thread only; the fetch completes through the dispatch queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cloud/DeliveryQueue.h"

namespace platform::cloud {

class RemoteConfig {
public:
    static constexpr const char* kFileName = "remote_config.json";

    enum class FetchStatus { Success, Failure };
    struct FetchResult {
        FetchStatus status = FetchStatus::Success;
        std::string error;
    };

    // `publishedFile`: the JSON object of published values. Empty: the data
    // folder's remote_config.json when it exists, else the one in the assets.
    explicit RemoteConfig(std::filesystem::path publishedFile = {});

    // Replaces the defaults.
    void SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults);

    // A missing file publishes nothing and succeeds; one that does not parse
    // as an object fails. Text values are taken as they are, other values as
    // their JSON text.
    void Fetch(std::function<void(const FetchResult&)> done);
    // True when fetched values were waiting and are now in force.
    bool Activate();

    std::string GetString(std::string_view key) const;
    // "1", "true", "t", "yes", "y", "on" (any case) are true.
    bool GetBool(std::string_view key) const;
    // 0 when the text is not a whole number.
    int64_t GetLong(std::string_view key) const;
    double GetDouble(std::string_view key) const;

    void SetLatencyFrames(int frames) { m_wire.SetLatencyFrames(frames); }
    void SetLatencySeconds(double seconds) { m_wire.SetLatencySeconds(seconds); }
    // Test fault: fetches fail while set.
    void SetFetchFails(bool fails) { m_fetchFails = fails; }

private:
    using Values = std::map<std::string, std::string, std::less<>>;
    std::optional<std::string> Find(std::string_view key) const;
    std::filesystem::path PublishedFile() const;
    FetchResult ReadPublished();

    std::filesystem::path m_publishedFile;
    Values m_defaults;
    Values m_active;
    std::optional<Values> m_fetched;
    bool m_fetchFails = false;
    DeliveryQueue m_wire;
};

}  // namespace platform::cloud
