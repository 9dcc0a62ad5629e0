/*
 * Play requests a deal from the logic manager; the callback keeps the document, runs the solver on
 * it and stores the path.
 */
#include "engine/ClearAI.h"

#include "engine/SolutionFinder.h"
#include "engine/logic/LogicManager.h"
#include "engine/util/JsonWrapper.h"
#include "platform/core/Log.h"

void ClearAI::Play(Lumo::GAME_MODE gameMode, int32_t difficult, int32_t level, int32_t seed) {
    // The callback captures this object's bare pointer, so the object must still exist when it
    // runs.
    Lumo::Logic::LogicManager::Instance().RequestInit(
        gameMode, level, difficult, seed, [this](const nlohmann::json& json) { OnResultForAIPlay(json); }, false);
}

void ClearAI::OnResultForAIPlay(const nlohmann::json& json) {
    LUMO_LOG_ERROR("[AI] JSON : " + json.dump());
    gameData = json;
    solution.clear();
    if (JsonWrapper::GetInt(gameData, "ret", -1) != 0) {
        LUMO_LOG_ERROR("[AI] 로직 구성을 위한 맵 정보 가져오기 실패");
        return;
    }
    SolutionFinder finder(gameData, thinkTimes);
    solution = finder.FindSolution(1, 0);
    LogSolution();
}
