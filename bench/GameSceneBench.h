#pragma once
// What the game-scene benchmarks share: the data manager and the game scene
// loaded from the repository's assets, each case in a scratch data folder, and
// the two renderers a case runs on (one that draws nothing, the offscreen
// software renderer).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/define/PlayerPrefsKey.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/window/EngineSetup.h"
#include "platform/window/HeadlessWindow.h"
#include "tests/support/GameSceneLoad.h"
#include "tools/ScratchDataFolder.h"

namespace scene_bench {

inline constexpr float kFrame = platform::Engine::kDefaultDelta;

// Loads the data (tutorial already played) and the game scene on `engine`
// and waits until the scene's start has settled; false when a step never
// finishes.
inline bool LoadGameScene(platform::Engine& engine) {
    testing_support::UseRepositoryStages();  // the benchmark may run this more than once
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
    return testing_support::LoadGameData(engine) && testing_support::OpenGameScene(engine);
}

// Runs `run(state, engine)` in a fresh scratch data folder on a 540 x 960 window
// engine whose renderer draws nothing.
template <class Run>
void OnNullRenderer(benchmark::State& state, std::string_view folderPrefix, Run run) {
    lumo_tool::ScratchDataFolder folder(folderPrefix);
    platform::render::NullRenderer renderer(540, 960);
    std::unique_ptr<platform::Engine> engine = platform::MakeWindowEngine(renderer);
    engine->MakeCurrent();
    run(state, *engine);
    engine.reset();
}

// The same on the offscreen software renderer, which rasterises every sprite.
template <class Run>
void OnOffscreen(benchmark::State& state, std::string_view folderPrefix, Run run) {
    lumo_tool::ScratchDataFolder folder(folderPrefix);
    std::unique_ptr<platform::HeadlessWindow> window = platform::HeadlessWindow::Open(540, 960);
    if (!window) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    window->engine().MakeCurrent();
    run(state, window->engine());
    window.reset();
}

}  // namespace scene_bench
