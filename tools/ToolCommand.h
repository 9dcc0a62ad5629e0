#pragma once
// The subcommands of lumo-tool. Each takes the words after its name and
// answers the process exit code; it writes its result to stdout and its
// complaints to stderr.

#include <optional>
#include <span>
#include <string_view>

#include "engine/Enums.h"

namespace lumo_tool {

using Args = std::span<const std::string_view>;

// deal MODE STAGE DIFFICULTY SEED: prints the deal document.
int RunDeal(Args args);
// solve MODE STAGE DIFFICULTY SEED [AISEED]: prints the AI solver's and the exact solver's paths.
int RunSolve(Args args);
// seeds [OPTIONS]: computes the stage lists' seeds and win rates and regenerates the assets.
// seeds --ai-share [OPTIONS]: measures how often the AI clears the shipped battle seeds.
int RunSeeds(Args args);
// screenshot OUT.png [--screen title|consent|message] [--size WxH] [--frames N]: renders a
// screen of the game offscreen to a PNG.
int RunScreenshot(Args args);

// A game mode by number (0-5) or by name (SIMUL, WINNING, ...) in any letter case.
std::optional<Lumo::GAME_MODE> ParseMode(std::string_view text);

// Sets the engine's stage-list source to the assets folder.
void UseAssetStageLists();

}  // namespace lumo_tool
