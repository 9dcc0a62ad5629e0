#pragma once
// What the game-scene benchmarks share: the data manager and the game scene
// loaded from the repository's assets, each case in a scratch data folder, and
// the two renderers a case runs on (one that draws nothing, the offscreen
// software renderer).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/EngineSetup.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "tools/ScratchDataFolder.h"

namespace scene_bench {

inline constexpr float kFrame = platform::Engine::kDefaultDelta;

// Loads the data (tutorial already played) and the game scene on `engine`
// and waits until the scene's start has settled; false when a step never
// finishes.
inline bool LoadGameScene(platform::Engine& engine) {
    Lumo::Logic::LogicManager::Instance().Reset();  // the benchmark may run this more than once
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
    AppDataMgr& data = AppDataMgr::Instance();
    data.InitGameData();
    if (!engine.RunUntil([&] { return data.LoadedData; }, 600)) return false;
    engine.scenes().RegisterScene(std::string(kInGameSceneName), [](platform::Scene& scene) { BuildInGameScene(scene); });
    if (!engine.scenes().LoadScene(kInGameSceneName)) return false;
    return engine.RunUntil([] { return InGameMgr::Instance() && InGameMgr::Instance()->SceneLoadSettled(); }, 600);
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
