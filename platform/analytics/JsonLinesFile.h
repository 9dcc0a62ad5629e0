#pragma once
// An append-only file of JSON documents, one per line. Each line goes to the
// file in one write with O_APPEND, so lines of several writers never mix and
// a crash can at worst cut the last line short (readers skip a line that
// does not parse). Text that is not valid UTF-8 is written with replacement
// characters, so every line stays valid JSON.

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

namespace platform::analytics {

class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}

    // False when the line could not be written; the first failure is logged.
    bool Append(const nlohmann::json& document);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool failureLogged_ = false;
};

}  // namespace platform::analytics
