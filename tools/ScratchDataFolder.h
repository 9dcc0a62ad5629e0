#pragma once
// A data folder of the tool's own under the system's temporary folder, set
// as the game's data folder with fresh preferences while it lives, and
// removed afterwards: renders show a new player and never touch a real
// player's saves.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Guid.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"

namespace lumo_tool {

class ScratchDataFolder {
public:
    explicit ScratchDataFolder(std::string_view prefix)
        : path_(std::filesystem::temp_directory_path() / (std::string(prefix) + platform::NewGuidText())) {
        std::filesystem::create_directories(path_);
        platform::DataFolder::Set(path_);
        platform::Preferences::ResetForTests(path_);
    }
    ~ScratchDataFolder() {
        platform::DataFolder::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace lumo_tool
