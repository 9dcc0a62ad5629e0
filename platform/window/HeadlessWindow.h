#pragma once
// The window's stand-in with no display: the same engine set-up (input, tweens,
// draw pass) over an offscreen software renderer of a fixed size and a silent
// sound device, stepped with a fixed time step. Screenshots and whole-scene
// tests run on it; the screen is sized to the renderer while it exists.

#include <filesystem>
#include <memory>

#include "platform/core/Math.h"

namespace platform {

class Engine;

namespace render {
class SdlRenderer;
}
namespace audio {
class SilentAudio;
}

class HeadlessWindow {
public:
    // Null (logged) when the offscreen renderer cannot be made.
    static std::unique_ptr<HeadlessWindow> Open(int width, int height);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    Engine& engine() { return *engine_; }
    render::SdlRenderer& renderer() { return *renderer_; }
    audio::SilentAudio& audio() { return *audio_; }

    // Steps `frames` frames of `delta` seconds; each ends with a drawn frame.
    void RunFrames(int frames, float delta = 1.0f / 60.0f);
    // A primary-button tap at a screen point for the next frame, then that frame.
    void Tap(Vector2 screen);
    // Writes the last drawn frame as a PNG; false (logged) on failure.
    bool SavePng(const std::filesystem::path& path);

private:
    HeadlessWindow() = default;

    std::unique_ptr<render::SdlRenderer> renderer_;
    std::unique_ptr<audio::SilentAudio> audio_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace platform
