#pragma once
// Database paths: keys joined by "/". A key is non-empty, at most 768 bytes,
// is well-formed UTF-8 and holds none of . # $ [ ] / nor control characters,
// so a path built from outside text (a user id, a match id) can never name
// another node than the one it seems to.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cloud {

using PathKeys = std::vector<std::string>;

bool IsValidKey(std::string_view key);

// "a/b/c" -> {"a","b","c"}; a leading or trailing "/" is ignored, "" and "/"
// are the root (no keys). Nothing when a key is empty or invalid.
std::optional<PathKeys> ParsePath(std::string_view path);

std::string JoinPath(const PathKeys& keys);

// True when `prefix` names `keys` or one of its ancestors.
bool IsPrefixOf(const PathKeys& prefix, const PathKeys& keys);

}  // namespace platform::cloud
