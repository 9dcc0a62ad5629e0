/*
 * Keeps one process-wide data folder and hands it out under a lock. Path() resolves the folder
 * from the environment when none is remembered, while Set() replaces it; both create it on disk at
 * that moment. FromArgs() feeds Set() from the command line, so it has to run before the first
 * Path() call, or earlier callers will have been given the default folder.
 */
#include "platform/storage/DataFolder.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<fs::path> g_path;

constexpr std::string_view kArg = "--data-dir";
constexpr const char* kAppFolder = "lumo-solitaire";

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A failure is logged but not returned, so the path stays in use even when the folder could not be
// made. A folder that already exists is no error.
void Create(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) LUMO_LOG_ERROR("DataFolder: cannot create '" + path.string() + "': " + ec.message());
}

}  // namespace

std::optional<fs::path> DataFolder::ArgValue(int argc, const char* const* argv) {
    std::optional<fs::path> found;
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string_view arg = argv[i];
        if (arg == kArg) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                LUMO_LOG_ERROR("DataFolder: --data-dir needs a folder");
                continue;
            }
            // Steps past the value so that it is not examined as an option itself.
            found = argv[++i];
        } else if (arg.starts_with(kArg) && arg.size() > kArg.size() && arg[kArg.size()] == '=') {
            // For "--data-dir=/tmp/x" the '=' is at index 10 and the value starts at 11;
            // "--data-dirs" matches neither branch.
            std::string_view value = arg.substr(kArg.size() + 1);
            if (value.empty()) {
                LUMO_LOG_ERROR("DataFolder: --data-dir needs a folder");
                continue;
            }
            found = fs::path(value);
        }
    }
    return found;  // the last one given wins, as with most command lines
}

fs::path DataFolder::DefaultPath() {
    if (const char* dir = NonEmptyEnv("LUMO_DATA_DIR")) return dir;
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return fs::path(xdg) / kAppFolder;
    if (const char* home = NonEmptyEnv("HOME")) return fs::path(home) / ".local" / "share" / kAppFolder;
    // No home folder at all (a bare service account): the temporary folder keeps the game running.
    LUMO_LOG_ERROR("DataFolder: neither LUMO_DATA_DIR, XDG_DATA_HOME nor HOME is set; using the temporary folder");
    std::error_code ec;
    return fs::temp_directory_path(ec) / kAppFolder;
}

fs::path DataFolder::Path() {
    std::lock_guard lock(g_mutex);
    // Resolved with the lock held, so simultaneous first callers get the same folder.
    // DefaultPath() and Create() must not lock g_mutex, which is not recursive.
    if (!g_path) {
        g_path = DefaultPath();
        Create(*g_path);
    }
    return *g_path;
}

void DataFolder::Set(const fs::path& path) {
    std::lock_guard lock(g_mutex);
    g_path = path;
    Create(path);
}

fs::path DataFolder::FromArgs(int argc, const char* const* argv) {
    auto given = ArgValue(argc, argv);
    fs::path path = given ? *given : DefaultPath();
    Set(path);
    return path;
}

void DataFolder::Reset() {
    std::lock_guard lock(g_mutex);
    g_path.reset();
}

}  // namespace platform
