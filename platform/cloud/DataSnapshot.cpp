/*
 * Answers questions about one captured JSON value; a child snapshot is cut from that value, so
 * later database writes do not show in it.
 */
#include "platform/cloud/DataSnapshot.h"

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"

namespace platform::cloud {

DataSnapshot::DataSnapshot(std::string path, nlohmann::json value)
    : m_path(std::move(path)), m_value(std::move(value)) {}

std::string DataSnapshot::Key() const {
    const size_t slash = m_path.rfind('/');
    // A path without a slash is its own key, so the root's empty path gives an empty key.
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string DataSnapshot::GetRawJsonValue() const { return Exists() ? m_value.dump() : std::string(); }

bool DataSnapshot::HasChild(std::string_view relativePath) const { return Child(relativePath).Exists(); }

DataSnapshot DataSnapshot::Child(std::string_view relativePath) const {
    const auto keys = ParsePath(relativePath);
    // A malformed path gives a snapshot that does not exist, so HasChild() answers false instead
    // of failing.
    if (!keys) return DataSnapshot();
    if (keys->empty()) return *this;
    const std::string childPath = m_path.empty() ? JoinPath(*keys) : m_path + "/" + JoinPath(*keys);
    return DataSnapshot(childPath, tree::ValueAt(m_value, *keys));
}

}  // namespace platform::cloud
