#pragma once
// The subcommands of lumo-tool. Each takes the words after its name and
// answers the process exit code; it writes its result to stdout and its
// complaints to stderr.

#include <span>
#include <string_view>

namespace lumo_tool {

using Args = std::span<const std::string_view>;

// deal MODE STAGE DIFFICULTY SEED: prints the deal document.
int RunDeal(Args args);
// solve MODE STAGE DIFFICULTY SEED [AISEED]: prints the AI solver's and the exact solver's paths.
int RunSolve(Args args);
// seeds [OPTIONS]: computes the stage lists' seeds and win rates and regenerates the assets.
int RunSeeds(Args args);
// screenshot OUT.png [--size WxH] [--frames N]: renders the demo scene offscreen to a PNG.
int RunScreenshot(Args args);

// Sets the engine's stage-list source to the assets folder.
void UseAssetStageLists();

}  // namespace lumo_tool
