#pragma once
// What the engine commands read of the battle configuration in the built-in
// "config" asset, and the AI's search as a battle runs it.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/AiThinkTimes.h"

namespace lumo_tool {

// The asset's "Battle" object; null when the asset or the object is missing.
nlohmann::json ConfiguredBattle();

// The think-time rows of the battle configuration, if it has any.
AiThinkTimes ConfiguredThinkTimes();

// Plans the AI's path on a deal document with the given AI seed, as a battle
// does with its clock seed; true when the path clears the board within the
// node cap.
bool AiPathClears(const nlohmann::json& document, const AiThinkTimes& times, int32_t difficulty, int32_t aiSeed);

}  // namespace lumo_tool
