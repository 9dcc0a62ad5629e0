/*
 * Replays a solved stage path step by step as a coroutine, turning each step into a heal or a
 * damage on the AI's own record. Initialize must come before PlayAI, since the routine ends at
 * once without both records. Pauses and offline time build up in one debt, which later think times
 * pay off.
 */
#include "battle/DummyAIActor.h"

#include "app/AppServices.h"
#include "platform/core/Time.h"

using Battle::Survival::AIInfo;
using Battle::Survival::RoomData;

void DummyAIActor::Initialize(std::shared_ptr<AIInfo> info, std::shared_ptr<const RoomData> room, int32_t index,
                              ISurvivalHPGauge* gauge) {
    aiInfo = info;
    roomData = std::move(room);
    aiIndex = index;
    aiPausedTime = 0;
    // The base calls the virtual Release first, so a replay still running from an earlier game is
    // stopped here.
    DummyActor::Initialize(std::move(info), true, gauge, false);
}

void DummyAIActor::PlayAI() {
    StopAI();
    taskAIPlay = StartTask(PlayAIRoutine());
}

void DummyAIActor::StopAI() {
    if (taskAIPlay.IsRunning()) StopTask(taskAIPlay);
    taskAIPlay.Reset();
}

void DummyAIActor::Release() {
    StopAI();
    DummyActor::Release();
}

void DummyAIActor::OnDead() {
    // Set before the base tells notifyDead, so a listener already finds the state "dead".
    if (aiInfo) aiInfo->state = "dead";
    StopAI();
    DummyActor::OnDead();
}

platform::Task DummyAIActor::PlayAIRoutine() {
    while (aiInfo && roomData) {
        const int32_t stageCount = static_cast<int32_t>(roomData->stages.size());
        if (IsDead() || aiInfo->indexStage < 0 || aiInfo->indexStage >= stageCount) co_return;
        if (aiIndex < 0 || aiIndex >= static_cast<int32_t>(roomData->aiDatas.size())) co_return;
        const auto stageIndex = static_cast<size_t>(aiInfo->indexStage);
        const RoomData::StageData& stage = roomData->stages[stageIndex];
        const auto& timings = roomData->aiDatas[static_cast<size_t>(aiIndex)].stageActions;
        const std::vector<float>* idle = stageIndex < timings.size() ? &timings[stageIndex].listIdleSec : nullptr;

        for (size_t i = 0; i < stage.solution.size(); ++i) {
            aiInfo->indexAction = static_cast<int32_t>(i);
            const float think = idle && i < idle->size() ? (*idle)[i] : 0.0f;
            // With 5 s owed and a think time of 2 s, the step plays on the next frame and 3 s stay
            // owed; with 1 s owed and 3 s to think, it waits 2 s and the debt is cleared.
            if (aiPausedTime > think) {
                aiPausedTime -= think;  // owed time covers this think time
                co_await platform::NextFrame();
            } else {
                const float wait = think - aiPausedTime;
                aiPausedTime = 0;
                co_await platform::WaitSeconds(wait);
            }
            // Offline the step waits; the time is owed to the later steps.
            while (!AppServices::Get().isInternetConnected()) {
                aiPausedTime += platform::Time::deltaTime();
                co_await platform::NextFrame();
            }
            if (stage.solution[i].type == static_cast<int32_t>(ActionType::PLAY_CARD_TOUCH)) OnPlayCardMatch();
            else OnStockTouch();
            if (IsDead()) co_return;
        }
        // With 4 stock cards left the heal is 4 + 5 = 9.
        ApplyHeal(static_cast<float>(stage.remainStock) + STAGE_CLEAR_BONUS);
        aiInfo->indexStage += 1;
        aiInfo->indexAction = -1;
        co_await platform::WaitSeconds(SEC_BETWEEN_STAGES);
    }
}
