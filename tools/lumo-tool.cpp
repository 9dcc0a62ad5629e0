// lumo-tool: command-line jobs on the game's engine and content.

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
int RunGameShot(Args args);  // tools/GameShotCommand.cpp
int RunScreensShot(Args args);  // tools/ScreensShotCommand.cpp
int RunChallengeShot(Args args);  // tools/ChallengeShotCommand.cpp
namespace {

struct ToolCommand {
    std::string_view name;
    std::string_view usage;
    int (*run)(Args args);
};

// Add a subcommand here: its name, one usage line, and its function.
constexpr ToolCommand kCommands[] = {
    {"deal", "deal MODE STAGE DIFFICULTY SEED   print the deal document (MODE: 0-5 or WINNING, LEVEL, ...)", RunDeal},
    {"solve", "solve MODE STAGE DIFFICULTY SEED [AISEED]   print the AI solver's path and the exact solver's verdict", RunSolve},
    {"seeds", "seeds [--threads N] [--plays N] [--no-regenerate]   compute seed lists and win rates, regenerate the stage lists", RunSeeds},
    {"screenshot", "screenshot OUT.png [--screen title|consent|message] [--size WxH] [--frames N]   render a screen offscreen to a PNG", RunScreenshot},
    {"gameshot", "gameshot OUT.png [--size WxH] [--level N] [--seed N] [--moves N] [--mid play|draw [--mid-frames N]]   render a winning deal in play offscreen to a PNG (with --mid, a card in mid-move)", RunGameShot},
    {"screens", "screens OUT_DIR   render the HUD, game menu, result screen and tier-up panel in both orientations", RunScreensShot},
    {"challenges", "challenges OUT_DIR   render the level and daily challenge screens in both orientations", RunChallengeShot},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: lumo-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& command : kCommands) {
        std::fprintf(out, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    }
    std::fprintf(out, "\nAssets are read from $LUMO_ASSETS_DIR, else the assets folder beside the program, else the source tree's.\n");
}

}  // namespace

void UseAssetStageLists() {
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

}  // namespace lumo_tool

int main(int argc, char** argv) {
    using namespace lumo_tool;
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(words.empty() ? stderr : stdout);
        return words.empty() ? 2 : 0;
    }
    for (const auto& command : kCommands) {
        if (command.name == words[0]) return command.run(Args(words).subspan(1));
    }
    std::fprintf(stderr, "lumo-tool: unknown command \"%.*s\"\n\n", static_cast<int>(words[0].size()), words[0].data());
    PrintUsage(stderr);
    return 2;
}
