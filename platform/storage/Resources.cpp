#include "platform/storage/Resources.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<fs::path> g_root;  // set explicitly or resolved once by the default rule

// Extensions a resource name may omit, in the order they are tried.
constexpr std::string_view kExtensions[] = {".json", ".txt", ".bytes", ""};

bool Refused(std::string_view name, std::string_view why) {
    std::string text = "Resources: refused name '";
    for (char c : name) text += c == '\0' ? '?' : c;
    text += "': ";
    text += why;
    LUMO_LOG_ERROR(text);
    return false;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path DefaultRoot() {
    if (const char* env = std::getenv("LUMO_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path beside = ExecutableFolder() / "assets";
    if (!ExecutableFolder().empty() && fs::is_directory(beside, ec)) return beside;
    return LUMO_DEFAULT_ASSETS_DIR;
}

// Names are relative paths with forward slashes that stay below the root;
// everything else is refused before the file system is touched.
bool IsWellFormed(std::string_view name) {
    if (name.empty()) return Refused(name, "empty");
    if (name.find('\0') != std::string_view::npos) return Refused(name, "contains NUL");
    if (name.find('\\') != std::string_view::npos) return Refused(name, "contains a backslash");
    if (name.front() == '/') return Refused(name, "absolute");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return Refused(name, "contains '..'");
        start = end + 1;
    }
    return true;
}

bool IsInside(const fs::path& candidate, const fs::path& root) {
    auto rootEnd = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end()).first;
    return rootEnd == root.end();
}

std::optional<std::string> LoadRaw(std::string_view name) {
    auto path = Resources::Locate(name);
    if (!path) {
        LUMO_LOG_WARNING("Resources: no resource '" + std::string(name) + "'");
        return std::nullopt;
    }
    return storage::ReadFile(*path);
}

}  // namespace

std::optional<fs::path> Resources::Locate(std::string_view name) {
    if (!IsWellFormed(name)) return std::nullopt;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(Root(), ec);
    if (ec) return std::nullopt;
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();  // "assets/"
    for (std::string_view extension : kExtensions) {
        fs::path candidate = root / (std::string(name) + std::string(extension));
        if (!fs::is_regular_file(candidate, ec)) continue;
        // Symbolic links are followed before the comparison, so a link that
        // points out of the assets folder is refused like a "../" name.
        fs::path real = fs::weakly_canonical(candidate, ec);
        if (ec || !IsInside(real, root)) {
            Refused(name, "resolves outside the assets folder");
            return std::nullopt;
        }
        return real;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    // A text asset is read whole and mostly parsed as JSON: it is held to the
    // bound of every JSON document the game reads.
    auto path = Locate(name);
    if (!path) {
        LUMO_LOG_WARNING("Resources: no resource '" + std::string(name) + "'");
        return std::nullopt;
    }
    JsonFault fault = JsonFault::None;
    std::string reason;
    auto text = ReadTextFile(*path, kJsonMaxBytes, fault, reason);
    if (!text) LUMO_LOG_ERROR("Resources: '" + path->string() + "' " + reason);
    if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name) {
    auto raw = LoadRaw(name);
    if (!raw) return std::nullopt;
    return std::vector<std::uint8_t>(raw->begin(), raw->end());
}

void Resources::SetRoot(const fs::path& root) {
    std::lock_guard lock(g_mutex);
    g_root = root;
}

fs::path Resources::Root() {
    std::lock_guard lock(g_mutex);
    if (!g_root) g_root = DefaultRoot();
    return *g_root;
}

void Resources::ResetRoot() {
    std::lock_guard lock(g_mutex);
    g_root.reset();
}

}  // namespace platform
