// lumo-tool: command-line jobs on the game's engine and content. The engine
// commands run here; the commands that render scenes are handed on to
// lumo-tool-scenes beside this program, which links the window, audio and
// font libraries that a deal does without.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

// One row of the command table, which drives both the usage listing and the dispatch in main, so a
// row added to kCommands turns up in both.
struct ToolCommand {
    std::string_view name;
    std::string_view usage;
    int (*run)(Args args);  // nullptr: a command of lumo-tool-scenes
};

// Add a subcommand here: its name, one usage line, and its function.
constexpr ToolCommand kCommands[] = {
    {"deal", "deal MODE STAGE DIFFICULTY SEED|FIRST..LAST|--seeds FILE   print the deal document; a range or file prints one JSON line per seed (MODE: 0-5 or WINNING, LEVEL, ...)", RunDeal},
    {"solve", "solve MODE STAGE DIFFICULTY SEED|FIRST..LAST|--seeds FILE [AISEED]   print the AI solver's path and the exact solver's verdict; a range or file prints one JSON line per seed", RunSolve},
    {"seeds", "seeds [--threads N] [--plays N] [--no-regenerate]   compute seed lists and win rates (battle seeds the AI clears), regenerate the stage lists; seeds --ai-share [--ai-seeds FIRST..LAST]: how often the AI clears the shipped battle seeds", RunSeeds},
    {"screenshot", "screenshot OUT.png [--screen title|consent|message] [--size WxH] [--frames N]   render a screen offscreen to a PNG", nullptr},
    {"gameshot", "gameshot OUT.png [--size WxH] [--level N] [--seed N] [--moves N] [--mid play|draw [--mid-frames N]]   render a winning deal in play offscreen to a PNG (with --mid, a card in mid-move)", nullptr},
    {"screens", "screens OUT_DIR   render the HUD, game menu, result screen, its leaderboard panel and tier-up panel in both orientations", nullptr},
    {"challenges", "challenges OUT_DIR   render the level and daily challenge screens in both orientations", nullptr},
    {"options", "options OUT_DIR   render the options panel, statistics, language, how-to-play, scoring and best-score screens in both orientations", nullptr},
    {"ads", "ads OUT_DIR   render the interstitial, the cross promotion and the other-games page in both orientations", nullptr},
    {"extracards", "extracards OUT_DIR   render a hint in flight, the extra-card button, the offer panel and the extra cards arriving in both orientations", nullptr},
    {"battlescreens", "battlescreens OUT_DIR   render the battle lobby, the matching overlay, the start notices and the battle-over banner in both orientations", nullptr},
    {"debugpanel", "debugpanel OUT_DIR   render the developer panel over a deal in play in both orientations", nullptr},
    {"themes", "themes OUT_DIR   render the theme shop's four tabs in both orientations and its first tab at 700x700", nullptr},
    {"battleresults", "battleresults OUT_DIR   render the battle result, the battle rankings and the season result in both orientations", nullptr},
    {"pvp", "pvp OUT_DIR   render a PvP game against the AI with the opponent board and the clock's alarm in both orientations", nullptr},
    {"survival", "survival OUT_DIR   render the Survival matching overlay, the HUD with a drop-out toast, the offline mark and the rank banner in both orientations", nullptr},
};

// The caller picks the stream: help that was asked for goes to stdout, help after a mistake goes
// to stderr and stays out of piped output.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: lumo-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& command : kCommands) {
        // A string_view carries its length and promises no closing null, so the text is printed
        // with an explicit precision, which printf expects as an int.
        std::fprintf(out, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    }
    std::fprintf(out, "\nAssets are read from $LUMO_ASSETS_DIR, else the assets folder beside the program, else the source tree's.\n");
}

// Replaces this process with lumo-tool-scenes from this program's folder,
// passing the command line on unchanged. Returns only when that fails.
int RunScenesProgram(char** argv) {
    // With an error_code the call reports a failed read instead of throwing, and the next
    // statement can fall back to argv[0].
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // For example, /opt/lumo/lumo-tool gives /opt/lumo/lumo-tool-scenes. In the fallback an
    // argv[0] without a slash has an empty parent, leaving the bare name, which execv looks up in
    // the current directory because it does not search PATH.
    const std::filesystem::path program = (error ? std::filesystem::path(argv[0]) : self).parent_path() / "lumo-tool-scenes";
    std::string path = program.string();
    // The vector holds raw pointers, the first into path's own buffer, so path must stay alive and
    // unchanged until execv has been called.
    std::vector<char*> words{path.data()};
    // argv ends with a null pointer, which stops the loop. Copying starts after the program name,
    // so the command word stays at index 1, where lumo-tool-scenes looks it up again.
    for (char** word = argv + 1; *word; ++word) words.push_back(*word);
    // execv finds the end of the argument list by this null entry.
    words.push_back(nullptr);
    execv(path.c_str(), words.data());
    std::fprintf(stderr, "lumo-tool: cannot run %s for this command: %s\n", path.c_str(), std::strerror(errno));
    return 2;
}

}  // namespace

// The loader is given a function from list name to text, not the text itself. The lambda captures
// nothing, so it has no lifetime to look after.
void UseAssetStageLists() {
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

}  // namespace lumo_tool

int main(int argc, char** argv) {
    using namespace lumo_tool;
    // The views point into argv, which lasts as long as the process. The program name is dropped,
    // so words[0] is the command.
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    // The empty test must come first, since words[0] does not exist without arguments. No command
    // at all counts as a mistake and exits with 2; a request for help exits with 0.
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(words.empty() ? stderr : stdout);
        return words.empty() ? 2 : 0;
    }
    for (const auto& command : kCommands) {
        if (command.name != words[0]) continue;
        // A handler gets the words after its name: "deal 0 3 1 42" passes four. A scene command
        // has no function here and needs the original argv, because execv takes null-terminated C
        // strings.
        return command.run ? command.run(Args(words).subspan(1)) : RunScenesProgram(argv);
    }
    std::fprintf(stderr, "lumo-tool: unknown command \"%.*s\"\n\n", static_cast<int>(words[0].size()), words[0].data());
    PrintUsage(stderr);
    return 2;
}
