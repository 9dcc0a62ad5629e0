/*
 * Runs one shot callback over a list of window shapes and turns the outcome into an exit code. The
 * arguments are checked and the output folder made before any shared state changes; then the stage
 * list's text source is set, and each shape gets its own data folder and preferences before its
 * callback runs. Bad usage gives 2, a failed shape 1, and help or full success 0.
 */
#include "tools/OrientationShots.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "engine/data/StageListLoader.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "tools/ScratchDataFolder.h"

namespace lumo_tool {

int ShootBothOrientations(Args args, std::string_view name, const ShootSet& shoot, std::string_view done) {
    return ShootShapes(args, name, shoot, done, {{"portrait", 540, 960}, {"landscape", 960, 540}});
}

int ShootShapes(Args args, std::string_view name, const ShootSet& shoot, std::string_view done,
                const std::vector<ShotShape>& shapes) {
    // Copied because %s needs a terminated string, which a string_view does not promise.
    const std::string tool(name);
    const auto fail = [&tool](const std::string& message) {
        std::fprintf(stderr, "lumo-tool %s: %s\nusage: lumo-tool %s OUT_DIR\n", tool.c_str(), message.c_str(), tool.c_str());
        return 2;
    };
    if (args.size() != 1) return fail("expects the output folder");
    if (args[0] == "--help" || args[0] == "-h") {
        std::printf("usage: lumo-tool %s OUT_DIR\n", tool.c_str());
        return 0;
    }
    // An option here is a typo, not a folder to make.
    if (args[0].starts_with('-')) return fail("unknown option " + std::string(args[0]));
    const std::filesystem::path outDir(args[0]);
    // With an error code, a failure becomes a usage message instead of an exception; a folder that
    // already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error) return fail("cannot make " + outDir.string());

    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view asset) { return platform::Resources::LoadText(asset); });

    ScratchDataFolder scratch("lumo-" + tool + "-");
    bool ok = true;
    for (const ShotShape& shot : shapes) {
        const std::filesystem::path folder = scratch.path() / shot.suffix;
        std::filesystem::create_directories(folder, error);
        // Both still point at the scratch root or the previous shape's folder, so landscape would
        // otherwise start with what portrait saved.
        platform::DataFolder::Set(folder);
        platform::Preferences::ResetForTests(folder);
        if (!shoot(outDir, shot.suffix, shot.width, shot.height)) {
            std::fprintf(stderr, "lumo-tool %s: the %s shots failed\n", tool.c_str(), shot.suffix);
            // The loop goes on, so one failed shape still leaves the others' files written.
            ok = false;
        }
    }
    if (ok) std::printf("%s: %.*s\n", outDir.string().c_str(), static_cast<int>(done.size()), done.data());
    return ok ? 0 : 1;
}

}  // namespace lumo_tool
