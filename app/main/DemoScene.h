#pragma once
// The demo scene the program shows until the title screen exists: a dealt
// board on the felt (DemoBoard), the title, a "new deal" button and a toast.
// The program and the screenshot tool both build it.

#include <string_view>

namespace platform {
class Engine;
class Scene;
namespace audio {
class AudioDevice;
}
}  // namespace platform

namespace Lumo {

class DemoScene {
public:
    static constexpr std::string_view kName = "Demo";

    // Registers the scene with the engine (and points the engine's stage lists
    // at the assets). `audio` plays its sounds; it may be null and must
    // outlive the engine's scenes.
    static void Register(platform::Engine& engine, platform::audio::AudioDevice* audio);
    // Builds the scene's objects into the active scene.
    static void Build(platform::audio::AudioDevice* audio);
};

}  // namespace Lumo
