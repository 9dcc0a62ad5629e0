// lumo-tool-scenes: the lumo-tool commands that render the game's scenes
// headless. lumo-tool hands these commands on to this program with the same
// words, so it is rarely run by name.

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
int RunGameShot(Args args);     // tools/GameShotCommand.cpp
int RunScreensShot(Args args);  // tools/ScreensShotCommand.cpp
int RunChallengeShot(Args args);  // tools/ChallengeShotCommand.cpp
int RunExtraCardShot(Args args);  // tools/ExtraCardShotCommand.cpp
int RunBattleScreensShot(Args args);  // tools/BattleScreensShotCommand.cpp
int RunDebugPanelShot(Args args);  // tools/DebugPanelShotCommand.cpp
int RunThemeShot(Args args);      // tools/ThemeShotCommand.cpp
int RunBattleResultShot(Args args);  // tools/BattleResultShotCommand.cpp
int RunOptionShot(Args args);     // tools/OptionShotCommand.cpp
int RunPvpShot(Args args);        // tools/PvpShotCommand.cpp
int RunSurvivalShot(Args args);   // tools/SurvivalShotCommand.cpp
int RunAdsShot(Args args);        // tools/AdsShotCommand.cpp

void UseAssetStageLists() {
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

}  // namespace lumo_tool

int main(int argc, char** argv) {
    using namespace lumo_tool;
    struct Command {
        std::string_view name;
        int (*run)(Args args);
    };
    // The usage lines live in lumo-tool's table.
    constexpr Command kCommands[] = {
        {"screenshot", RunScreenshot},
        {"gameshot", RunGameShot},
        {"screens", RunScreensShot},
        {"challenges", RunChallengeShot},
        {"extracards", RunExtraCardShot},
        {"battlescreens", RunBattleScreensShot},
        {"debugpanel", RunDebugPanelShot},
        {"themes", RunThemeShot},
        {"battleresults", RunBattleResultShot},
        {"options", RunOptionShot},
        {"pvp", RunPvpShot},
        {"survival", RunSurvivalShot},
        {"ads", RunAdsShot},
    };
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    for (const auto& command : kCommands) {
        if (!words.empty() && command.name == words[0]) return command.run(Args(words).subspan(1));
    }
    std::fprintf(stderr, "lumo-tool-scenes: expects one of screenshot, gameshot, screens, challenges, extracards, debugpanel, themes, battlescreens, battleresults, options, pvp, survival, ads; see lumo-tool --help\n");
    return 2;
}
