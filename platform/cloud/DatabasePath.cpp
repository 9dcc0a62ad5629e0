/*
 * Turns path text into a list of keys and back, and decides which bytes a key may hold. ParsePath
 * cuts the text at slashes and puts each piece through IsValidKey, which ends with the UTF-8
 * check, so one bad key rejects the whole path. JoinPath checks nothing: its result parses back to
 * the same list only if the keys are valid.
 */
#include "platform/cloud/DatabasePath.h"

#include <algorithm>
#include <cstdint>

namespace platform::cloud {

namespace {
constexpr size_t kMaxKeyBytes = 768;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF. Stored JSON keeps only such
// text, so any other key would be read back as another one.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        uint32_t point = 0, least = 0;
        // The lead byte tells how many continuation bytes follow, and least is the smallest code
        // point that needs that length. The bytes C0 80 give point 0, below 0x80, and are refused
        // as overlong.
        if ((c & 0xE0) == 0xC0) more = 1, point = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) more = 2, point = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) more = 3, point = c & 0x07, least = 0x10000;
        else return false;
        // The remaining size counts the lead byte too, so it must exceed more; this keeps text[i +
        // k] in range.
        if (text.size() - i <= static_cast<size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
            case '.': case '#': case '$': case '[': case ']': case '/': return false;
            default: break;
        }
    }
    return IsUtf8(key);
}

std::optional<PathKeys> ParsePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Just one slash goes at each end: "//a" becomes "/a", whose first key is empty, so the path
    // is refused.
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
