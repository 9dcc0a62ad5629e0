#pragma once
// The value of one database node at one moment, as a read or a value-changed
// event hands it over. A node without data is a snapshot that does not exist.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::cloud {

class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string path, nlohmann::json value);

    // The node's path ("pvpmatch/m1/roomData") and its last key ("roomData").
    const std::string& Path() const { return m_path; }
    std::string Key() const;

    bool Exists() const { return !m_value.is_null(); }
    const nlohmann::json& Value() const { return m_value; }
    // The value as JSON text; empty text when the node has no data.
    std::string GetRawJsonValue() const;

    bool HasChild(std::string_view relativePath) const;
    // The snapshot of a node below this one ("players/u1").
    DataSnapshot Child(std::string_view relativePath) const;

private:
    std::string m_path;
    nlohmann::json m_value;
};

}  // namespace platform::cloud
