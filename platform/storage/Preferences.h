#pragma once
// Small player options and flags by key: 32-bit integers, floats and strings,
// kept apart by type (GetInt on a key that holds a float answers the default).
// They live in "prefs.json" in the data folder, loaded on first use and written
// atomically by Save; Flush saves only when something changed (the game calls
// it each frame that changed one, the window FlushNow on pause and quit). A file that does not parse is kept aside as
// "prefs.json.corrupt" and the defaults are used.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class Preferences {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every value now; false (logged) when the file could not be written,
    // and the changes stay pending for the next Save or Flush.
    static bool Save();
    // Saves when something changed since the last load or save. After a failed
    // write it waits (1 s, doubling up to a minute; at once when another file
    // was written since) and answers false meanwhile, so a full disk is not
    // written every frame.
    static bool Flush();
    // Saves when something changed, without waiting (quit, pause).
    static bool FlushNow();

    // Reads the preferences of a data folder now, replacing what is in memory.
    static void Load(const std::filesystem::path& dataFolder);
    // Forgets everything in memory, unsaved changes included, and reads the
    // folder's file lazily on next use, as a fresh run would.
    static void ResetForTests(const std::filesystem::path& dataFolder);

    // The file the preferences are kept in.
    static std::filesystem::path FilePath();
    static constexpr const char* kFileName = "prefs.json";
};

}  // namespace platform
