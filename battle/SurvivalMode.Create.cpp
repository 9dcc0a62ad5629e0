// The room data: nine AIs of random difficulty, three distinct battle stages
// dealt and solved once each, and one think time per AI and step. Made by the
// owner (and by the local AI game); a stage or a frame's work at a time.

#include <algorithm>

#include "app/data/AppDataMgr.h"
#include "app/define/InitResult.h"
#include "app/records/Json.h"
#include "app/util/GameUtils.h"
#include "battle/SurvivalMode.h"
#include "engine/SolutionFinder.h"
#include "engine/data/DataStageList.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

using Battle::Survival::RoomData;

// The list is loaded on first use and kept, so the returned pointer stays usable across the waits
// of the creation. A failed load stores nothing, and the next call tries again.
const Lumo::Data::DataStageList* SurvivalMode::BattleStages() {
    if (!battleStageList) {
        auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
        if (!loaded) {
            LUMO_LOG_ERROR("[SurvivalMode] the battle stage list is unavailable: " + loaded.error);
            return nullptr;
        }
        battleStageList = std::move(loaded.list);
    }
    return battleStageList.get();
}

namespace {

int32_t StageDifficulty(int32_t seq) {
    if (!AppDataMgr::isExist()) return 6;
    for (const auto& row : AppDataMgr::Instance().battleConfig.survival.stageDifficult) {
        // Range leaves out its upper bound, hence the + 1: a row of 2 to 4 can give 2, 3 or 4.
        if (row.seq == seq) return platform::Random::Range(row.min, row.max + 1);
    }
    return 6;
}

AiThinkTimes ConfiguredThinkTimes() {
    AiThinkTimes times;
    if (AppDataMgr::isExist()) {
        for (const auto& row : AppDataMgr::Instance().battleConfig.Common.aiDifficult)
            times.aiDifficult.push_back({row.diff, row.min, row.max});
    }
    // Without configured rows the solver still gets one entry, with no think time.
    if (times.aiDifficult.empty()) times.aiDifficult.push_back({1, 0.0f, 0.0f});
    return times;
}

// Draws of a stage (repeats included) before the creation gives up.
constexpr int kMostStageDraws = 200;

// Counts stage numbers, not entries: 5, 7, 5 gives 2. The sort is needed because std::unique
// merges only neighbours. With fewer than three numbers the draw loop could not finish before its
// limit.
size_t DistinctStages(const Lumo::Data::DataStageList& list) {
    std::vector<int32_t> numbers;
    for (const auto& stage : list.m_listStage) numbers.push_back(stage.m_stage);
    std::sort(numbers.begin(), numbers.end());
    return static_cast<size_t>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
}

}  // namespace

platform::Task SurvivalMode::DoCreateSurvivalData(std::function<void(bool built)> OnComplete) {
    auto data = std::make_shared<RoomData>();
    // The member points at the record while it is still being filled, so its users must look at
    // initialized first.
    roomData = data;
    for (int32_t i = 0; i < RoomData::MAX_AI; ++i) data->aiDatas.emplace_back(i, platform::Random::Range(1, 6));

    const Lumo::Data::DataStageList* list = BattleStages();
    if (!list || DistinctStages(*list) < static_cast<size_t>(RoomData::STAGE_COUNT)) {
        LUMO_LOG_ERROR("[SurvivalMode] the battle stage list holds fewer than three stages");
        if (OnComplete) OnComplete(false);
        co_return;
    }
    std::vector<int32_t> chosen;
    int32_t counter = 0;
    int attempts = 0;
    while (static_cast<int32_t>(data->stages.size()) < RoomData::STAGE_COUNT) {
        if (++attempts > kMostStageDraws) {
            LUMO_LOG_ERROR("[SurvivalMode] no three battle stages could be dealt");
            if (OnComplete) OnComplete(false);
            co_return;
        }
        const auto& entry =
            list->m_listStage[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(list->m_listStage.size())))];
        // A repeated draw is skipped but has already counted as an attempt, which keeps the loop
        // finite.
        if (std::find(chosen.begin(), chosen.end(), entry.m_stage) != chosen.end()) continue;
        chosen.push_back(entry.m_stage);

        RoomData::StageData stage;
        stage.stage = entry.m_stage;
        // The counter starts at 0 and the configured rows at seq 1. It moves on only after a stage
        // is complete, so a failed deal does not use up a difficulty.
        stage.difficult = StageDifficulty(counter + 1);
        stage.seed = entry.GetRandomSeedByDifficult(stage.difficult);

        struct Answer {
            bool done = false;
            nlohmann::json deal;
        };
        // Shared with the callback, so an answer that arrives after this coroutine was stopped
        // still writes to live memory.
        auto answer = std::make_shared<Answer>();
        Lumo::Logic::LogicManager::Instance().RequestInit(
            Lumo::GAME_MODE::BATTLE, stage.stage, stage.difficult, stage.seed,
            [answer](const Lumo::Logic::DealAnswer& dealt) {
                answer->deal = nlohmann::json::parse(dealt.Text(), nullptr, false);
                answer->done = true;
            },
            false);
        const Answer* waiting = answer.get();
        co_await platform::WaitUntil([waiting] { return waiting->done; });
        const nlohmann::json& deal = answer->deal;
        // Text that is not JSON parses to a discarded value, and find on a value that is not an
        // object returns end(), so both cases reach the error branch without an exception.
        const auto ret = deal.find("ret");
        if (!deal.is_object() || ret == deal.end() || !ret->is_number_integer() || ret->get<int>() != 0) {
            LUMO_LOG_ERROR(platform::Format("[SurvivalMode] stage {0} could not be dealt", stage.stage));
            continue;  // stays chosen: it is not drawn again
        }
        if (auto seed = deal.find("Seed"); seed != deal.end() && seed->is_number_integer())
            stage.seed = seed->get<int32_t>();  // a seed of 0 is drawn by the deal

        SolutionFinder finder(deal, ConfiguredThinkTimes());
        for (const auto& step : finder.FindSolution(1, 0)) stage.solution.push_back(step);
        stage.remainStock = finder.GetRemainStockCount();
        // Dealing, solving and timing are spread over frames, so one frame does not carry the work
        // of a whole stage.
        co_await platform::NextFrame();

        for (auto& ai : data->aiDatas) {
            RoomData::AiStageActionData timing;
            // The counter equals the position this stage will get in data->stages, as IsValidShape
            // demands.
            timing.indexStage = counter;
            // One think time is drawn for each solution step and AI, which keeps both lists the
            // same length.
            for (size_t i = 0; i < stage.solution.size(); ++i) timing.listIdleSec.push_back(GameUtils::GetAiIdleTime(ai.difficult));
            ai.stageActions.push_back(std::move(timing));
        }
        data->stages.push_back(std::move(stage));
        ++counter;
        co_await platform::NextFrame();
    }
    // Set last: the waits and checks in the other steps of the mode take this flag as the sign
    // that all stages and timings are there.
    data->initialized = true;
    if (OnComplete) OnComplete(true);
}
