// The solvers on the shipped layouts.
// - FindSolution (the AI opponents' solver) on each battle layout, over the
//   battle list's own seeds, and over all four layouts: the median and 99th
//   percentile time of one search and the share of searches whose path
//   clears the board (AI seed = iteration number, so mostly other AI seeds
//   than the 1..20 the list was filtered on).
// - The exact solver on the classic layout (three peaks, 28 slots, 24 stock
//   cards) over fresh seeds, as the seed tool meets them: deals and states per
//   second on one thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SolutionFinder.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Log.h"
#include "platform/storage/Resources.h"

namespace {

using Json = nlohmann::json;

bool UseAssets() {
    auto& loader = Lumo::Data::StageListLoader::Instance();
    loader.SetTextSource([](std::string_view name) { return platform::Resources::LoadText(name); });
    // Searches stopped at the node cap log a line each; keep the output readable.
    platform::log::SetSink([](platform::log::Level, std::string_view) {});
    return static_cast<bool>(loader.Load(Lumo::GAME_MODE::BATTLE)) && static_cast<bool>(loader.Load(Lumo::GAME_MODE::WINNING));
}

// Deal documents of a battle layout, one per seed of its difficulty lists.
void AddBattleDeals(int stage, std::vector<Json>& deals) {
    const auto list = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE).list;
    const auto& layout = list->m_listStage[static_cast<size_t>(stage - 1)];
    for (int d = 1; d <= 6; ++d) {
        const auto& seeds = *layout.DifficultSeeds(d);
        for (size_t i = 0; i < seeds.size() && i < 40; ++i) {
            Lumo::Logic::LogicManager::Instance().RequestInit(Lumo::GAME_MODE::BATTLE, stage, d, seeds[i].m_seed,
                                                              [&](const Json& document) { deals.push_back(document); });
        }
    }
}

void SearchDeals(benchmark::State& state, const std::vector<Json>& deals) {
    const AiThinkTimes times{{{1, 1.0f, 3.0f}}};
    std::vector<double> micros;
    size_t next = 0;
    int cleared = 0;
    for (auto _ : state) {
        const Json& deal = deals[next++ % deals.size()];
        const auto start = std::chrono::steady_clock::now();
        SolutionFinder finder(deal, times);
        benchmark::DoNotOptimize(finder.FindSolution(1, static_cast<int32_t>(next)));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        cleared += finder.PathClearsBoard() ? 1 : 0;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["cleared_pct"] = 100.0 * cleared / static_cast<double>(micros.size());
}

void BM_FindSolutionBattle(benchmark::State& state) {
    if (!UseAssets()) {
        state.SkipWithError("the stage lists did not load");
        return;
    }
    std::vector<Json> deals;
    AddBattleDeals(static_cast<int>(state.range(0)), deals);
    SearchDeals(state, deals);
}
BENCHMARK(BM_FindSolutionBattle)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(240);

// The four layouts in turn, one deal each: battles draw their layout uniformly.
void BM_FindSolutionBattleAll(benchmark::State& state) {
    if (!UseAssets()) {
        state.SkipWithError("the stage lists did not load");
        return;
    }
    std::array<std::vector<Json>, 4> byStage;
    for (int stage = 1; stage <= 4; ++stage) AddBattleDeals(stage, byStage[static_cast<size_t>(stage - 1)]);
    std::vector<Json> deals;
    for (size_t i = 0; i < byStage[0].size(); ++i) {
        for (const auto& stageDeals : byStage) {
            if (i < stageDeals.size()) deals.push_back(stageDeals[i]);
        }
    }
    SearchDeals(state, deals);
}
BENCHMARK(BM_FindSolutionBattleAll)->Unit(benchmark::kMillisecond)->Iterations(960);

void BM_ExactSolverClassic(benchmark::State& state) {
    if (!UseAssets()) {
        state.SkipWithError("the stage lists did not load");
        return;
    }
    std::vector<Lumo::Logic::DealBoard> boards;
    for (int seed = 1; seed <= 500; ++seed) {
        Lumo::Logic::BaseStage stage(Lumo::GAME_MODE::WINNING, 1);
        stage.Init(1, seed, false);
        boards.push_back(*Lumo::Logic::DealBoard::FromStage(stage));
    }
    Lumo::Logic::ExactSolver solver;
    solver.Solve(boards[0]);  // the layout's tables are built once, before timing
    uint64_t states = 0;
    size_t next = 0;
    for (auto _ : state) states += solver.Solve(boards[next++ % boards.size()]).states;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["states_per_deal"] = static_cast<double>(states) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExactSolverClassic)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
