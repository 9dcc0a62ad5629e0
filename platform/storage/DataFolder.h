#pragma once
// The app's private data folder, where saves, preferences and logs live. It is
// "--data-dir DIR" from the command line, else env LUMO_DATA_DIR, else
// $XDG_DATA_HOME/lumo-solitaire, else ~/.local/share/lumo-solitaire.

#include <filesystem>
#include <optional>

namespace platform {

class DataFolder {
public:
    // The folder in use; resolved by the rule (without a command line) and
    // created on first use.
    static std::filesystem::path Path();
    // Uses this folder from now on, creating it.
    static void Set(const std::filesystem::path& path);
    // Applies the rule to a command line ("--data-dir DIR" or "--data-dir=DIR"),
    // uses and creates the folder, and answers it.
    static std::filesystem::path FromArgs(int argc, const char* const* argv);
    // The folder "--data-dir" names on a command line, when it names one.
    static std::optional<std::filesystem::path> ArgValue(int argc, const char* const* argv);
    // The rule without a command line (environment, then the home folder).
    static std::filesystem::path DefaultPath();
    // Forgets the folder in use so the next Path() resolves again (tests).
    static void Reset();
};

}  // namespace platform
