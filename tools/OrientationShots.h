#pragma once
// Screens rendered once per orientation for docs/screenshots: each set in a
// fresh data folder of its own (a new player), all under one scratch folder
// that is removed once every service has let go of it.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "tools/ToolCommand.h"

namespace lumo_tool {

// Renders one set into outDir with the file suffix ("portrait", "landscape")
// at width x height; false when a shot failed.
using ShootSet = std::function<bool(const std::filesystem::path& outDir, const char* suffix, int width, int height)>;

// The whole subcommand "NAME OUT_DIR": checks the words, makes the folder,
// shoots both orientations and prints `done` when every shot was written.
int ShootBothOrientations(Args args, std::string_view name, const ShootSet& shoot, std::string_view done);

// The same over other window shapes (the suffix names each).
struct ShotShape {
    const char* suffix;
    int width, height;
};
int ShootShapes(Args args, std::string_view name, const ShootSet& shoot, std::string_view done,
                const std::vector<ShotShape>& shapes);

}  // namespace lumo_tool
