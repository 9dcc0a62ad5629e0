#include "platform/cloud/Database.h"
#include "platform/core/JsonFile.h"

#include "platform/cloud/JsonTree.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace platform::cloud {

void Database::Load() {
    if (m_options.store) {
        auto stored = m_options.store->LoadAll(m_loadError);
        if (stored && stored->is_object()) m_root = tree::Normalised(std::move(*stored));
        if (m_root.is_null()) m_root = nlohmann::json::object();
        return;
    }
    if (m_options.file.empty()) return;
    // One game's own cloud file: the bound of every JSON file the game reads
    // is far above anything it writes there.
    std::string why;
    auto stored = ReadFileTree(m_options.file, m_options, kJsonMaxBytes, why);
    if (!stored) {
        if (why.empty()) return;  // first run: an empty tree
        LUMO_LOG_ERROR("cloud database: unreadable file " + m_options.file.string() + " (" + why + "), starting empty");
        storage::KeepAside(m_options.file);
        return;
    }
    m_root = stored->is_null() ? nlohmann::json::object() : std::move(*stored);
}

std::optional<nlohmann::json> Database::ReadFileTree(const std::filesystem::path& file, const Options& options,
                                                     std::uint64_t maxBytes, std::string& why) {
    why.clear();
    const tree::Limits stored = tree::StoredLimits(options.maxPathKeys, options.limits);
    // The nesting is checked before the parse, so nothing deeper is ever built.
    JsonLimits bounds;
    bounds.maxBytes = maxBytes;
    bounds.maxDepth = stored.maxDepth;
    auto read = ReadJsonFile(file, bounds);
    if (read.fault == JsonFault::Missing) return std::nullopt;
    if (!read) {
        why = read.reason;
        return std::nullopt;
    }
    nlohmann::json parsed = std::move(read.value);
    if (parsed.is_discarded() || !parsed.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    if (const std::string refused = tree::CheckValue(parsed, stored); !refused.empty()) {
        why = refused;
        return std::nullopt;
    }
    return tree::Normalised(std::move(parsed));
}

bool Database::Flush() {
    if (m_options.store || m_options.file.empty() || !m_dirty) return true;
    // A failed write is retried after the interval, not every frame.
    m_lastFlush = std::chrono::steady_clock::now();
    try {
        // Every stored string was checked as UTF-8; replace guards the file anyway.
        const std::string text = m_root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!storage::WriteFileAtomic(m_options.file, text)) return false;
    } catch (const std::exception& e) {
        LUMO_LOG_ERROR(std::string("cloud database: save failed: ") + e.what());
        return false;
    }
    m_dirty = false;
    return true;
}

// Many changes in a frame (or a second) make one write of the file.
void Database::ScheduleFlush() {
    if (m_options.file.empty() || m_flushPosted) return;
    m_flushPosted = true;
    Dispatch::Post([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired()) return;
        m_flushPosted = false;
        if (!m_dirty) return;
        const bool tooSoon = m_lastFlush && std::chrono::steady_clock::now() - *m_lastFlush < m_options.flushInterval;
        if (tooSoon || !Flush())
            ScheduleFlush();
    });
}

}  // namespace platform::cloud
