#pragma once
// The one way the game reads a JSON document, from a file or from an asset's
// text: the size is checked before anything is read, the nesting before
// anything is parsed. Everything done with a tree afterwards (a copy, a merge,
// dump, a comparison) recurses over it, so a document built to exhaust the
// stack, or a file far larger than any the game writes, is refused here with
// its reason and the caller goes on with its defaults.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// No file the game reads or writes comes near this; the saves have the same bound.
inline constexpr std::uint64_t kJsonMaxBytes = 16ull << 20;
// The deepest document the game writes (a cloud database node) nests about
// forty levels.
inline constexpr int kJsonMaxDepth = 64;

struct JsonLimits {
    std::uint64_t maxBytes = kJsonMaxBytes;
    int maxDepth = kJsonMaxDepth;
    bool comments = false;  // "//" and "/* */" allowed (the term files)
};

enum class JsonFault { None, Missing, Unreadable, TooLarge, TooDeep, NotJson };

template <class J>
struct JsonRead {
    J value;             // discarded unless the read succeeded
    JsonFault fault = JsonFault::None;
    std::string reason;  // what was wrong, never the file's content (it may hold secrets)
    explicit operator bool() const { return fault == JsonFault::None; }
};

// Whether the text nests arrays and objects at most maxDepth deep, read
// without recursion; brackets inside strings do not count.
bool JsonNestingWithin(std::string_view text, int maxDepth);

// The whole file when it is at most maxBytes long, its size taken before any
// byte is read. Missing: JsonFault::Missing; otherwise the fault and reason.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::uint64_t maxBytes, JsonFault& fault,
                                        std::string& reason);

namespace json_detail {
std::string TooLargeReason(std::uint64_t size, std::uint64_t maxBytes);
std::string TooDeepReason(int maxDepth);
}  // namespace json_detail

// The document in text, or the fault that refused it.
template <class J = nlohmann::json>
JsonRead<J> ParseJsonText(std::string_view text, const JsonLimits& limits = {}) {
    JsonRead<J> read;
    read.value = J(J::value_t::discarded);
    if (text.size() > limits.maxBytes) {
        read.fault = JsonFault::TooLarge;
        read.reason = json_detail::TooLargeReason(text.size(), limits.maxBytes);
        return read;
    }
    if (!JsonNestingWithin(text, limits.maxDepth)) {
        read.fault = JsonFault::TooDeep;
        read.reason = json_detail::TooDeepReason(limits.maxDepth);
        return read;
    }
    try {
        read.value = J::parse(text, nullptr, true, limits.comments);
    } catch (const typename J::parse_error& e) {
        read.value = J(J::value_t::discarded);
        read.fault = JsonFault::NotJson;
        read.reason = "does not parse (byte " + std::to_string(e.byte) + ")";
    } catch (const typename J::out_of_range&) {
        // A number beyond any double ("1e999") is refused by the parser with this one.
        read.value = J(J::value_t::discarded);
        read.fault = JsonFault::NotJson;
        read.reason = "does not parse (a number too large to hold)";
    }
    return read;
}

// The document in a file; a missing file answers JsonFault::Missing.
template <class J = nlohmann::json>
JsonRead<J> ReadJsonFile(const std::filesystem::path& path, const JsonLimits& limits = {}) {
    JsonRead<J> read;
    const auto text = ReadTextFile(path, limits.maxBytes, read.fault, read.reason);
    if (!text) {
        read.value = J(J::value_t::discarded);
        return read;
    }
    return ParseJsonText<J>(*text, limits);
}

}  // namespace platform
