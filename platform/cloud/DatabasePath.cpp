#include "platform/cloud/DatabasePath.h"

#include <algorithm>

namespace platform::cloud {

namespace {
constexpr size_t kMaxKeyBytes = 768;
}

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
            case '.': case '#': case '$': case '[': case ']': case '/': return false;
            default: break;
        }
    }
    return true;
}

std::optional<PathKeys> ParsePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    PathKeys keys;
    if (path.empty()) return keys;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view key = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsValidKey(key)) return std::nullopt;
        keys.emplace_back(key);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return keys;
}

std::string JoinPath(const PathKeys& keys) {
    std::string path;
    for (const auto& key : keys) {
        if (!path.empty()) path += '/';
        path += key;
    }
    return path;
}

bool IsPrefixOf(const PathKeys& prefix, const PathKeys& keys) {
    return prefix.size() <= keys.size() && std::equal(prefix.begin(), prefix.end(), keys.begin());
}

}  // namespace platform::cloud
