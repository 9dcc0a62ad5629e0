/*
 * Reads the battle section and the AI's think-time rows from the built-in config asset, and runs
 * the AI path search on a deal. The search takes its think times as an argument, so a caller can
 * read them once and reuse them over many seeds.
 */
#include "tools/BattleSettings.h"

#include "engine/SolutionFinder.h"
#include "platform/storage/Resources.h"

namespace lumo_tool {

using Json = nlohmann::json;

Json ConfiguredBattle() {
    const auto text = platform::Resources::LoadText("config");
    if (!text) return nullptr;
    // With exceptions turned off, malformed text parses to a discarded value, which is no object
    // and so ends in null below.
    const Json config = Json::parse(*text, nullptr, false);
    if (!config.is_object() || !config.contains("Battle") || !config["Battle"].is_object()) return nullptr;
    return config["Battle"];
}

AiThinkTimes ConfiguredThinkTimes() {
    AiThinkTimes times;
    const Json battle = ConfiguredBattle();
    if (!battle.is_object() || !battle.contains("Common")) return times;
    const Json& common = battle["Common"];
    if (!common.is_object() || !common.contains("aiDifficult") || !common["aiDifficult"].is_array()) return times;
    for (const Json& row : common["aiDifficult"]) {
        if (!row.is_object()) continue;
        // A row lacking a key still counts, with zero in that place.
        times.aiDifficult.push_back({row.value("diff", 0), row.value("min", 0.0f), row.value("max", 0.0f)});
    }
    return times;
}

bool AiPathClears(const Json& document, const AiThinkTimes& times, int32_t difficulty, int32_t aiSeed) {
    SolutionFinder finder(document, times);
    finder.FindSolution(difficulty, aiSeed);
    return finder.PathClearsBoard();
}

}  // namespace lumo_tool
