#pragma once
// Read-only game content by resource name from the assets folder:
// "TableData/card_table" is <assets>/TableData/card_table.json (or .txt, .bytes,
// or the bare name, tried in that order). A name that would reach outside the
// assets folder is refused and logged.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Resources {
public:
    // The text of a resource, without a leading UTF-8 byte-order mark.
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
    // The file a name stands for, when it exists inside the assets folder.
    static std::optional<std::filesystem::path> Locate(std::string_view name);

    // The assets folder: set explicitly, else env LUMO_ASSETS_DIR, else "assets"
    // beside the executable when present, else the source tree's assets folder.
    static void SetRoot(const std::filesystem::path& root);
    static std::filesystem::path Root();
    // Forgets a root set by SetRoot, so the default rule applies again.
    static void ResetRoot();
};

}  // namespace platform
