#pragma once
// The game's configuration values: the built-in defaults
// (assets/settings.default.json) overlaid by settings.json in the data
// folder, read by dotted key ("leaderboard.url" is {"leaderboard":{"url":..}}).
// An environment variable LUMO_SETTING_<KEY> (the key upper-cased, dots as
// underscores: LUMO_SETTING_LEADERBOARD_URL) overrides both, so secrets can
// stay out of files.
//
// Secrets (keys naming a secret, key, token, password or webhook) are never
// logged: Dump() masks them and load errors name only the file and position.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Settings {
public:
    static Settings& Instance();
    // Forgets everything loaded (tests).
    static void Reset();

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Loads the defaults, then deep-merges the overrides over them (objects
    // merge key by key; any other value replaces). A missing file counts as
    // empty; one that does not parse, or whose top level is not an object, is
    // logged and ignored.
    void Load(const std::filesystem::path& defaultsFile, const std::filesystem::path& overridesFile);

    bool Has(std::string_view key) const;
    // Strings as they are; numbers and booleans as their JSON text.
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    // Integral numbers that fit, or text holding one; otherwise `def`.
    int GetInt(std::string_view key, int def = 0) const;
    int64_t GetLong(std::string_view key, int64_t def = 0) const;
    double GetDouble(std::string_view key, double def = 0) const;
    // Booleans, or the texts "true"/"false" in any letter case; otherwise `def`.
    bool GetBool(std::string_view key, bool def = false) const;

    // True for keys whose values must never be shown.
    static bool IsSecretKey(std::string_view key);
    // The merged values as JSON text with every secret value replaced by "***".
    std::string Dump() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
