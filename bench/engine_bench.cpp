// RequestInit of a classic deal: the winning-deal list's first layout (three
// peaks, 28 slots, 24 stock cards), a new seed per deal, through the whole
// answer: deal, the deal document's text, the callback. A second figure adds
// reading the document back into a JSON value, as a caller wanting the DOM
// would.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/storage/Resources.h"

namespace {

// Deals winning deal 1 with a new seed each iteration; `size` tells how much
// each answer holds, so that the answer is used.
template <class Answer, class Size>
void DealEachIteration(benchmark::State& state, Size size) {
    auto& loader = Lumo::Data::StageListLoader::Instance();
    loader.SetTextSource([](std::string_view name) { return platform::Resources::LoadText(name); });
    if (!loader.Load(Lumo::GAME_MODE::WINNING)) {
        state.SkipWithError("Data/WinningStageList did not load");
        return;
    }
    auto& manager = Lumo::Logic::LogicManager::Instance();
    int32_t seed = 1;
    size_t cards = 0;
    for (auto _ : state) {
        manager.RequestInit(Lumo::GAME_MODE::WINNING, 1, 1, seed++,
                            [&](const Answer& answer) { cards += size(answer); });
    }
    benchmark::DoNotOptimize(cards);
}

void BM_RequestInitClassic(benchmark::State& state) {
    DealEachIteration<Lumo::Logic::DealAnswer>(state, [](const Lumo::Logic::DealAnswer& answer) {
        return answer.Text().size();
    });
}
BENCHMARK(BM_RequestInitClassic)->Unit(benchmark::kMicrosecond);

void BM_RequestInitClassicParsed(benchmark::State& state) {
    DealEachIteration<nlohmann::json>(state,
                                      [](const nlohmann::json& document) { return document["PlayCard"].size(); });
}
BENCHMARK(BM_RequestInitClassicParsed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
