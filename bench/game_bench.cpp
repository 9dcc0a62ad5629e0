// One frame of the game scene with a full board whose cards keep moving: the
// real scene (controller, board, card views, data manager loaded from the
// repository's assets) dealt a winning deal, then stepped with every card of
// the layout shaking and the stock fan sliding, so each frame advances an
// animation on every card, runs the controller's input and timers, and walks
// the draw pass. Headless: a renderer that draws nothing, or the offscreen
// software renderer that rasterises every sprite. The "hint and extra cards"
// cases play the stock dry and take a batch of five extra cards first, then
// keep a hint's ghost flying to the waste and the five cards arriving on the
// stock every frame, with the layout still shaking.

#include <benchmark/benchmark.h>

#include "bench/GameSceneBench.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "play/CardCtr.h"

namespace {

using scene_bench::kFrame;
constexpr const char* kFolderPrefix = "lumo-game-bench-";

// Loads the data and the scene on `engine`, deals winning deal 1 and waits
// until it can be played; false when any step never finishes.
bool DealBoard(platform::Engine& engine) {
    if (!scene_bench::LoadGameScene(engine)) return false;
    InGameMgr& game = *InGameMgr::Instance();
    game.NewWinningDeal(1);
    if (!engine.RunUntil([&] { return game.NowGameState() == InGameMgr::GameState::PLAYING; }, 1200)) return false;
    engine.RunFrames(60);
    return true;
}

// Keeps every card moving: layout cards shake, stock cards slide along the fan.
void KeepCardsMoving(InGameMgr& game) {
    for (CardCtr* card : game.listPlayCards)
        if (!card->IsTweening()) card->DoMissClick();
    const int stock = static_cast<int>(game.listStockCards.size());
    for (int i = 0; i < stock; ++i) {
        CardCtr* card = game.listStockCards[static_cast<size_t>(i)];
        if (!card->IsTweening()) card->DoMoveStockCascade(card->transform().localPosition().x < -0.01f ? 0 : i);
    }
}

// Draws the stock dry with taps on its top card, then takes a free batch of
// extra cards and waits for it to settle; false when it never does.
bool TakeExtraCards(platform::Engine& engine, InGameMgr& game) {
    while (!game.listStockCards.empty()) {
        const platform::Vector3 at =
            platform::Camera::main()->WorldToScreenPoint(game.listStockCards.front()->transform().position());
        const size_t before = game.listStockCards.size();
        platform::Input::InjectTap({at.x, at.y});
        engine.RunFrames(24);
        if (game.listStockCards.size() == before) return false;
    }
    game.AddExtraCards(false);
    return engine.RunUntil([&] { return !game.addExtraCardInProgress; }, 600) && game.listStockCards.size() == 5;
}

// Keeps a hint's ghost in the air and the five extra cards arriving.
void KeepHintAndArrivals(InGameMgr& game) {
    if (!game.isHintShowing) game.ShowHint();
    for (CardCtr* card : game.listStockCards)
        if (!card->IsTweening()) card->DoAddExtraCard();
}

enum class Motion { Shaking, HintAndExtraCards };

// One steady frame, a function of its own so that a profiler can count it
// alone (valgrind --tool=callgrind --toggle-collect='*SteadyFrame*').
[[gnu::noinline]] void SteadyFrame(InGameMgr& game, platform::Engine& engine, Motion motion) {
    if (motion == Motion::HintAndExtraCards) KeepHintAndArrivals(game);
    KeepCardsMoving(game);
    engine.Step(kFrame);
}

void RunFrames(benchmark::State& state, platform::Engine& engine, Motion motion = Motion::Shaking) {
    if (!DealBoard(engine)) {
        state.SkipWithError("the board was never dealt");
        return;
    }
    InGameMgr& game = *InGameMgr::Instance();
    if (motion == Motion::HintAndExtraCards && !TakeExtraCards(engine, game)) {
        state.SkipWithError("the extra cards never came");
        return;
    }
    const auto frame = [&] { SteadyFrame(game, engine, motion); };
    for (int i = 0; i < 30; ++i) frame();  // into the steady state
    int64_t ghostFrames = 0;
    for (auto _ : state) {
        frame();
        if (game.cardHint) ++ghostFrames;
    }
    if (motion == Motion::HintAndExtraCards)
        state.counters["ghost"] = static_cast<double>(ghostFrames) / static_cast<double>(state.iterations());
    state.counters["play"] = static_cast<double>(game.listPlayCards.size());
    state.counters["stock"] = static_cast<double>(game.listStockCards.size());
    state.counters["waste"] = static_cast<double>(game.listWasteCards.size());
}

void BM_GameFrame_NullRenderer(benchmark::State& state) {
    scene_bench::OnNullRenderer(state, kFolderPrefix, [](benchmark::State& st, platform::Engine& engine) {
        RunFrames(st, engine);
    });
}
BENCHMARK(BM_GameFrame_NullRenderer)->Unit(benchmark::kMicrosecond);

void BM_GameFrame_Offscreen(benchmark::State& state) {
    scene_bench::OnOffscreen(state, kFolderPrefix, [](benchmark::State& st, platform::Engine& engine) {
        RunFrames(st, engine);
    });
}
BENCHMARK(BM_GameFrame_Offscreen)->Unit(benchmark::kMicrosecond);

void BM_GameFrame_HintAndExtraCards_NullRenderer(benchmark::State& state) {
    scene_bench::OnNullRenderer(state, kFolderPrefix, [](benchmark::State& st, platform::Engine& engine) {
        RunFrames(st, engine, Motion::HintAndExtraCards);
    });
}
BENCHMARK(BM_GameFrame_HintAndExtraCards_NullRenderer)->Unit(benchmark::kMicrosecond);

void BM_GameFrame_HintAndExtraCards_Offscreen(benchmark::State& state) {
    scene_bench::OnOffscreen(state, kFolderPrefix, [](benchmark::State& st, platform::Engine& engine) {
        RunFrames(st, engine, Motion::HintAndExtraCards);
    });
}
BENCHMARK(BM_GameFrame_HintAndExtraCards_Offscreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
