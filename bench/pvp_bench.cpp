// One frame of a PvP game in the real game scene, headless: the player's board
// with its cards kept moving (as in the game-frame benchmark) and the
// opponent board replaying one action of the opponent's stream every frame.
// A stand-in match feeds the stream: a legal play when the opponent board has
// one, else a stock draw, else the undo of the last draw, so the replay never
// runs dry. The clock is held at 60 s so the game never ends.
// The steady frame: the game's screens built (the HUD with its clock), both
// boards at rest and the clock running (its text new every frame), the heap
// allocations per frame counted. It runs last, as the screens, once added,
// are built in every later game scene.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "bench/GameSceneBench.h"
#include "play/CardCtr.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.Battle.h"
#include "support/CountingAllocator.h"
#include "ui/ClassicScreens.h"

namespace {

using scene_bench::kFrame;
constexpr const char* kFolderPrefix = "lumo-pvp-bench-";

class Online : public AppServices {
public:
    bool isInternetConnected() const override { return true; }
};

class BenchMatch : public IPvpMatch {
public:
    std::shared_ptr<Battle::PvP::Info> PvpInfo() override { return info; }
    void OnGameClearByPlayer() override {}
    void OnGameOverByTimeout() override {}
    void OnAppPauseTimeout() override {}
    void QuitPvp() override {}
    void PvpSyncToServer(const AiCardActionInfo&) override {}
    void PrepareRematch(const std::string&, std::function<void()>) override {}
    std::shared_ptr<Battle::PvP::Info> info = std::make_shared<Battle::PvP::Info>();
};

// Loads the data and the scene, starts a PvP game against a person on the
// first battle stage; false when a step never finishes.
bool StartPvpGame(platform::Engine& engine, BenchMatch& match) {
    if (!scene_bench::LoadGameScene(engine)) return false;
    auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
    if (!loaded.list || loaded.list->m_listStage.empty()) return false;
    auto& room = match.info->pvpSync.roomData;
    room.stage = loaded.list->m_listStage.front().m_stage;
    room.seed = loaded.list->m_listStage.front().GetRandomSeedByDifficult(1);
    room.difficult = 1;
    room.otherData.uid = "other";
    match.info->pvpSync.otherActions.emplace();
    InGameMgr::SetPvpMatch(&match);
    InGameMgr& game = *InGameMgr::Instance();
    game.PlayPVP();
    if (!engine.RunUntil([&] { return game.NowGameState() == InGameMgr::GameState::PLAYING; }, 1200)) return false;
    engine.RunFrames(60);
    return true;
}

// The opponent's next action as a person would make it on the board as it stands.
AiCardActionInfo NextOpponentAction(const GameBoard& board, int lastType) {
    AiCardActionInfo action;
    for (const CardCtr* card : board.info.playCards) {
        if (board.info.wasteCards.empty() || board.IsCovered(*card)) continue;
        if (!GameBoard::IsMatch(*board.info.wasteCards.front()->data, *card->data)) continue;
        action.type = 2;
        action.cardID = card->data->id;
        return action;
    }
    action.type = (lastType == 1 || board.info.stockCards.empty()) && board.info.wasteCards.size() > 1 ? 3 : 1;
    return action;
}

void KeepPlayerCardsMoving(InGameMgr& game) {
    for (CardCtr* card : game.listPlayCards)
        if (!card->IsTweening()) card->DoMissClick();
}

[[gnu::noinline]] void SteadyPvpFrame(InGameMgr& game, platform::Engine& engine, BenchMatch& match, int& lastType) {
    auto& actions = match.info->pvpSync.otherActions->actions;
    if (game.indexHandledAction >= static_cast<int>(actions.size())) {
        actions.push_back(NextOpponentAction(*game.pvpGameBoard, lastType));
        lastType = actions.back().type;
    }
    AppDataMgr::Instance().Data_Playing->pvpRemainSec = InGameMgr::kPvpGameSeconds;
    KeepPlayerCardsMoving(game);
    engine.Step(kFrame);
}

void RunPvpFrames(benchmark::State& state, platform::Engine& engine) {
    Online online;
    AppServices::Set(&online);
    BenchMatch match;
    if (!StartPvpGame(engine, match)) {
        state.SkipWithError("the PvP game never started");
        return;
    }
    AppServices::Set(&online);  // the start's analytics installed the facade in its place
    InGameMgr& game = *InGameMgr::Instance();
    int lastType = 0;
    for (int i = 0; i < 30; ++i) SteadyPvpFrame(game, engine, match, lastType);
    const int handledBefore = game.indexHandledAction;
    for (auto _ : state) SteadyPvpFrame(game, engine, match, lastType);
    state.counters["replayed_per_frame"] =
        static_cast<double>(game.indexHandledAction - handledBefore) / static_cast<double>(state.iterations());
    state.counters["opponent_play"] = static_cast<double>(game.pvpGameBoard->GetRemainPlayCardCount());
    state.counters["play"] = static_cast<double>(game.listPlayCards.size());
    InGameMgr::SetPvpMatch(nullptr);
    AppServices::Set(nullptr);
}

// Both boards at rest while the clock runs from 59 s to 11 s and round again
// (above its alarm); the first ten seconds of it show every digit once.
void RunSteadyPvpFrames(benchmark::State& state, platform::Engine& engine) {
    RegisterClassicScreens();
    Online online;
    AppServices::Set(&online);
    BenchMatch match;
    if (!StartPvpGame(engine, match)) {
        state.SkipWithError("the PvP game never started");
        return;
    }
    AppServices::Set(&online);
    InGameMgr& game = *InGameMgr::Instance();
    if (!game.Ui_MainMenu) {
        state.SkipWithError("the game's screens were not built");
        InGameMgr::SetPvpMatch(nullptr);
        AppServices::Set(nullptr);
        return;
    }
    float& remain = AppDataMgr::Instance().Data_Playing->pvpRemainSec;
    // A frame's worth off the clock (the clock's own step counts the
    // benchmark's far shorter real time), so its text changes every frame.
    auto frame = [&] {
        remain = remain < 11.0f ? 59.0f : remain - kFrame;
        engine.Step(kFrame);
    };
    remain = 59.0f;
    for (int i = 0; i < 720; ++i) frame();
    const int handledBefore = game.indexHandledAction;
#ifndef LUMO_ALLOCATOR_OWNED
    const long before = counting_allocator::allocations.load();
#endif
    for (auto _ : state) frame();
#ifndef LUMO_ALLOCATOR_OWNED
    state.counters["allocations_per_frame"] = static_cast<double>(counting_allocator::allocations.load() - before) /
                                              static_cast<double>(state.iterations());
#endif
    state.counters["replayed_per_frame"] =
        static_cast<double>(game.indexHandledAction - handledBefore) / static_cast<double>(state.iterations());
    InGameMgr::SetPvpMatch(nullptr);
    AppServices::Set(nullptr);
}

void BM_PvpFrame_NullRenderer(benchmark::State& state) { scene_bench::OnNullRenderer(state, kFolderPrefix, RunPvpFrames); }
BENCHMARK(BM_PvpFrame_NullRenderer)->Unit(benchmark::kMicrosecond);

void BM_PvpFrame_Offscreen(benchmark::State& state) { scene_bench::OnOffscreen(state, kFolderPrefix, RunPvpFrames); }
BENCHMARK(BM_PvpFrame_Offscreen)->Unit(benchmark::kMicrosecond);

void BM_PvpSteadyFrame_NullRenderer(benchmark::State& state) {
    scene_bench::OnNullRenderer(state, kFolderPrefix, RunSteadyPvpFrames);
}
BENCHMARK(BM_PvpSteadyFrame_NullRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
