#pragma once
// The developer samples scene: the overlay layer with a button per sample of
// SampleCommonUi and the typewriter text. Registered only in developer mode.

#include <string_view>

namespace platform {
class Engine;
}

class SampleCommonUi;

class SamplesScene {
public:
    static constexpr std::string_view kName = "SamplesScene";

    // Registers the scene when developer mode is on; false (nothing
    // registered) otherwise.
    static bool RegisterIfDeveloper(platform::Engine& engine, bool developerMode);
    // Builds the scene's objects into the active scene.
    static SampleCommonUi& Build();
};
