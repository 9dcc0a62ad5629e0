// Survival: the owner's room data (three battle deals dealt and solved, nine
// AIs' think times), and one frame of a ten-participant game (the drain on
// every actor, the AI replays stepped, the ranking sorted).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "battle/DummyAIActor.h"
#include "battle/DummyActor.h"
#include "battle/SurvivalDrain.h"
#include "battle/SurvivalHud.h"
#include "battle/SurvivalMode.h"
#include "engine/data/StageListLoader.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Resources.h"

namespace {

class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return true; }
    bool DevMode() const override { return false; }
};

struct QuietGauge : ISurvivalHPGauge {
    void Initialize(bool, bool) override {}
    void SetValue(float rate) override { value = rate; }
    float value = 0;
};

void UseStages() {
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

// The creation task stepped frame by frame until the record is complete.
void BM_CreateRoomData(benchmark::State& state) {
    UseStages();
    OnlineServices services;
    AppServices::Set(&services);
    platform::Engine engine;
    AppDataMgr::Instance().battleConfig.Common.aiDifficult = {{1, 1.0f, 3.0f}, {5, 0.5f, 1.5f}};
    auto& mode = engine.scenes().ActiveScene().CreateGameObject("MatchManager").AddComponent<SurvivalMode>();
    mode.Initialize(nullptr);
    for (auto _ : state) {
        mode.StartSurvival({});  // no functions: the local AI game makes its own record
        while (!(mode.roomData && mode.roomData->initialized)) engine.RunFrames(1);
        benchmark::DoNotOptimize(mode.roomData->stages.size());
        mode.TimeOutLose();
        engine.RunFrames(1);
        platform::Dispatch::Clear();
    }
    AppServices::Set(nullptr);
}
BENCHMARK(BM_CreateRoomData)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of play: ten actors (the player, two people, seven AIs replaying
// their paths), the drain applied to each, the ranking sorted.
void BM_FrameWithTenActors(benchmark::State& state) {
    OnlineServices services;
    AppServices::Set(&services);
    platform::Engine engine;
    platform::Scene& scene = engine.scenes().ActiveScene();
    auto& mode = scene.CreateGameObject("MatchManager").AddComponent<SurvivalMode>();
    mode.Initialize(nullptr);
    mode.info = std::make_shared<Battle::Survival::SurvivalInfo>();
    mode.info->isVersusAI = true;

    auto room = std::make_shared<Battle::Survival::RoomData>();
    room->initialized = true;
    for (int s = 0; s < 3; ++s) {
        Battle::Survival::RoomData::StageData stage;
        for (int i = 0; i < 60; ++i) stage.solution.push_back({i % 3 == 0 ? 1 : 2, 1, 1});
        room->stages.push_back(stage);
    }
    for (int a = 0; a < 7; ++a) {
        Battle::Survival::RoomData::AIData ai(a, 3);
        for (int s = 0; s < 3; ++s) ai.stageActions.push_back({s, std::vector<float>(60, 0.5f + 0.1f * a)});
        room->aiDatas.push_back(ai);
    }
    std::vector<QuietGauge> gauges(10);
    std::vector<DummyActor*> actors;
    for (int p = 0; p < 3; ++p) {
        auto& actor = scene.CreateGameObject("person").AddComponent<DummyActor>();
        actor.survivalMode = &mode;
        actor.Initialize(std::make_shared<Battle::Survival::UserInfo>(), false, &gauges[static_cast<size_t>(p)], p == 0);
        actors.push_back(&actor);
    }
    for (int a = 0; a < 7; ++a) {
        auto& ai = scene.CreateGameObject("ai").AddComponent<DummyAIActor>();
        ai.survivalMode = &mode;
        ai.Initialize(std::make_shared<Battle::Survival::AIInfo>(a), room, a, &gauges[static_cast<size_t>(3 + a)]);
        ai.PlayAI();
        actors.push_back(&ai);
    }
    SurvivalDrain drain;
    drain.Start({{1e9f, 0.0001f}});
    std::vector<DummyActor*> ranking = actors;
    std::vector<DummyAIActor*> ais;
    for (DummyActor* actor : actors)
        if (auto* ai = dynamic_cast<DummyAIActor*>(actor)) ais.push_back(ai);
    int frame = 0;
    for (auto _ : state) {
        // A game lasts a few minutes: every 60 s of frames the replays start over.
        if (++frame % 3600 == 0) {
            for (DummyActor* actor : actors) actor->userInfo->hp = 50;
            for (DummyAIActor* ai : ais) {
                ai->aiInfo->indexStage = 0;
                if (!ai->taskAIPlay.IsRunning()) ai->PlayAI();
            }
        }
        engine.RunFrames(1);
        const float amount = drain.Step(1.0f / 60, true);
        for (DummyActor* actor : actors) actor->ApplyDoT(amount);
        std::sort(ranking.begin(), ranking.end(),
                  [](DummyActor* a, DummyActor* b) { return a->userInfo->hp > b->userInfo->hp; });
        benchmark::DoNotOptimize(ranking.front());
    }
    AppServices::Set(nullptr);
}
BENCHMARK(BM_FrameWithTenActors)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
