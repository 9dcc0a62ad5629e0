#include "app/main/GameScenes.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/audio/AudioOutput.h"
#include "app/title/TitleScene.h"
#include "app/ui/SamplesScene.h"
#include "app/ui/SaveFailureNotice.h"
#include "app/util/SpriteManager.h"
#include "battle/PvpMode.h"
#include "battle/SurvivalMode.h"
#include "engine/data/StageListLoader.h"
#include "platform/core/Settings.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/Window.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "services/Achievements.h"
#include "services/MyZavHandler.h"
#include "services/Vexa_AppHelper.h"
#include "ui/ClassicScreenHooks.h"
#include "ui/ClassicScreens.h"
#include "ui/battle/BattleResultScreens.h"
#include "ui/battle/SurvivalHudBuilder.h"
#include "ui/debug/DebugOptions.h"

namespace Lumo {

void GameScenes::Prepare(platform::Engine& engine, platform::audio::AudioDevice* audio) {
    platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                        platform::DataFolder::Path() / "settings.json");
    Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
    AudioOutput::SetDevice(audio);
    // The facade lives on a kept object of this engine and answers every
    // AppServices call from now on.
    engine.MakeCurrent();
    Vexa_AppHelper::Instance();
    // Grade badges and result images come from the renderer's atlases.
    SpriteManager::UseSpriteLibrary();
    ClassicScreenHooks::Get().CheckGameClear = [] { ZAV::Achievements::CheckGameClear(); };
    // The game menu's confirmed quit closes the window (after the board saved).
    InGameMgr::SetQuitHandler([] { platform::Window::RequestQuit(); });
    // Leaving from the exit interstitial ends the app at once.
    MyZavHandler::SetQuitApplication([] { platform::Window::RequestQuit(); });
    // A preference stored by any flow (the tutorial played, a mode opened, a
    // one-time event) is written, atomically, at the end of its frame, so the
    // next start sees it even when this run never quits cleanly. A write that
    // fails is told to the player once.
    SaveFailureNotice::Reset();
    engine.AddFrameHook(platform::FrameStage::Render, [] {
        platform::Preferences::Flush();
        SaveFailureNotice::Check();
    });
}

bool GameScenes::DeveloperMode() { return platform::Settings::Instance().GetBool("developer_mode", false); }

void GameScenes::InstallDebugPanel(platform::Engine& engine, platform::render::SdlRenderer& renderer) {
    DebugOptions::InstallPanel(engine, &renderer, DeveloperMode());
}

void GameScenes::Register(platform::Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.RegisterScene(std::string(kTitleScene), [](platform::Scene&) { TitleScene::Build(); });
    // The game scene: the board, then the screens of the layers above it.
    RegisterClassicScreens();
    // The battle manager's PvP match, added when the manager is first made.
    PvpMode::RegisterInstaller();
    SurvivalMode::Install();
    SurvivalHudBuilder::Register();
    RegisterBattleResultScreens();
    scenes.RegisterScene(std::string(kGameScene), [](platform::Scene& scene) { BuildInGameScene(scene); });
    SamplesScene::RegisterIfDeveloper(engine, DeveloperMode());
}

}  // namespace Lumo
