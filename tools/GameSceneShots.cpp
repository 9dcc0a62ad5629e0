#include "tools/GameSceneShots.h"

#include <string>

#include "app/data/AppDataMgr.h"
#include "platform/scene/Engine.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "ui/ClassicScreens.h"

namespace lumo_tool {

bool RunUntil(platform::HeadlessWindow& window, const std::function<bool()>& done) {
    constexpr int kMaxFrames = 1200;
    for (int i = 0; i < kMaxFrames; ++i) {
        if (done()) return true;
        window.RunFrames(1);
    }
    return done();
}

bool LoadGameData(platform::HeadlessWindow& window) {
    AppDataMgr& data = AppDataMgr::Instance();
    data.InitGameData();
    return RunUntil(window, [&] { return data.LoadedData; });
}

bool OpenClassicGameScene(platform::HeadlessWindow& window, ClassicScreens* screens) {
    platform::Engine& engine = window.engine();
    ClearInGameSceneBuilders();
    AddInGameSceneBuilder([screens](platform::Scene& scene, InGameMgr& game) {
        ClassicScreens built = ClassicScreens::Build(scene, game);
        if (screens) *screens = built;
    });
    engine.scenes().RegisterScene(std::string(kInGameSceneName), [](platform::Scene& scene) { BuildInGameScene(scene); });
    engine.scenes().LoadScene(kInGameSceneName);
    return RunUntil(window, [] {
        InGameMgr* game = InGameMgr::Instance();
        return game && game->NowGameState() == InGameMgr::GameState::IDLE;
    });
}

}  // namespace lumo_tool
