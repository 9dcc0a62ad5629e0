#pragma once
// The steps that bring up the game scene on an engine outside the program:
// the stage tables read from the repository's assets, the data manager's data
// loaded, then the game scene registered, loaded and stepped until its start
// has settled. The tests' fixtures and the benchmarks share them.

#include <string>
#include <string_view>

#include "app/data/AppDataMgr.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/Resources.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"

namespace testing_support {

// The engine's logic state fresh and its stage lists read from the assets.
inline void UseRepositoryStages() {
    Lumo::Logic::LogicManager::Instance().Reset();
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

// Loads the data manager's data; false when it is not loaded within `maxFrames`.
inline bool LoadGameData(platform::Engine& engine, int maxFrames = 600) {
    AppDataMgr& data = AppDataMgr::Instance();
    data.InitGameData();
    return engine.RunUntil([&] { return data.LoadedData; }, maxFrames);
}

// Registers the game scene (its builders added beforehand), loads it and steps
// until its start has settled; false when it does not load or settle within
// `maxFrames`.
inline bool OpenGameScene(platform::Engine& engine, int maxFrames = 600) {
    engine.scenes().RegisterScene(std::string(kInGameSceneName), [](platform::Scene& scene) { BuildInGameScene(scene); });
    if (!engine.scenes().LoadScene(kInGameSceneName)) return false;
    return engine.RunUntil(
        [] {
            const InGameMgr* game = InGameMgr::Instance();
            return game && game->SceneLoadSettled();
        },
        maxFrames);
}

}  // namespace testing_support
