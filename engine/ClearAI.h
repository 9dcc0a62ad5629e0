#pragma once
// Developer harness of the battle modes: deals a stage through the logic
// manager and lets the AI solver plan it. The caller maps the app's game
// mode to the engine's (the game's GameUtils does that) and hands in the
// battle configuration's think times.

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AiThinkTimes.h"
#include "engine/CardActionInfo.h"
#include "engine/Enums.h"

class ClearAI {
public:
    explicit ClearAI(AiThinkTimes thinkTimes) : thinkTimes(std::move(thinkTimes)) {}

    void Play(Lumo::GAME_MODE gameMode, int32_t difficult, int32_t level, int32_t seed);
    void OnResultForAIPlay(const nlohmann::json& json);

    // The path of the last solved deal (empty when the deal failed).
    const std::vector<AiCardActionInfo>& Solution() const { return solution; }

private:
    void LogSolution() const {}  // walks nothing: a hook for a debugger

    AiThinkTimes thinkTimes;
    nlohmann::json gameData;
    std::vector<AiCardActionInfo> solution;
};
