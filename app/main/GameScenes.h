#pragma once
// Every scene of the game, registered in one place, and what the program
// sets up before the first one loads: the settings, the stage lists' source,
// the sound device and the services facade.

#include <string_view>

#include "play/InGameScene.h"

namespace platform {
class Engine;
namespace audio {
class AudioDevice;
}
namespace render {
class SdlRenderer;
}
}  // namespace platform

namespace Lumo {

class GameScenes {
public:
    static constexpr std::string_view kTitleScene = "TitleScene";
    static constexpr std::string_view kGameScene = kInGameSceneName;
    static constexpr std::string_view kSamplesScene = "SamplesScene";

    // Loads the settings (assets/settings.default.json under settings.json
    // of the data folder), points the stage lists at the assets, sends the
    // game's sound to `audio` (may be null; must outlive the engine's scenes)
    // and installs the services facade on `engine`.
    static void Prepare(platform::Engine& engine, platform::audio::AudioDevice* audio);
    // Registers every scene; the samples scene only in developer mode.
    static void Register(platform::Engine& engine);
    // Developer mode (the setting "developer_mode").
    static bool DeveloperMode();
    // In developer mode only: the developer panel (F12) over `renderer`.
    static void InstallDebugPanel(platform::Engine& engine, platform::render::SdlRenderer& renderer);
};

}  // namespace Lumo
