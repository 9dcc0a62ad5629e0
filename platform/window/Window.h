#pragma once
// The game in a desktop window: SDL2 video, one resizable window with its
// hardware renderer (vsync when the display offers it), the sound device, and
// the frame loop. Each frame polls the window's events into Input, steps the
// engine with the real time since the last frame and presents what the draw
// pass drew. A frame that drew what is already shown, after which nothing is
// due (Engine::SecondsUntilNextChange), ends in the event wait: the loop
// sleeps until input, a dispatched result, or the next task or timer
// deadline (at most kMaxRestSeconds), and the frame after it is stepped with
// the time slept. A frame that handled input is followed by one more. The renderer's output size is the Screen's, so a window made
// wider than high turns the game to landscape.
//
// Main thread only; one window per process (SDL's video is process-wide).

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class Engine;

namespace render {
class SdlRenderer;
}
namespace audio {
class AudioDevice;
}

struct WindowSettings {
    std::string title = "Lumo Solitaire";
    int width = Screen::kDefaultWidth;    // window points
    int height = Screen::kDefaultHeight;
    bool vsync = true;
};

// "WxH" in whole pixels, each side 1..16384; false (outputs untouched) otherwise.
bool ParseWindowSize(std::string_view text, int& width, int& height);

// Where a window of the asked size starts in a display's usable area (taskbars
// and panels left out), its frame (title bar and edges, in points) around it:
// never larger than the area, its shape kept when it must shrink, centred in it.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};
struct WindowFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};
WindowRect PlaceWindow(int width, int height, WindowRect area, WindowFrame frame = {});

class Window {
public:
    // Without vsync the loop sleeps to about this rate, so it never spins.
    static constexpr double kFallbackFrameRate = 60.0;
    // A frame longer than this (a stall, a dragged window) counts as this long,
    // so timers and tweens do not leap.
    static constexpr float kMaxFrameDelta = 0.25f;

    // Null (logged) when SDL's video, the window or its renderer fails.
    static std::unique_ptr<Window> Open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Engine& engine() { return *engine_; }
    render::SdlRenderer& renderer() { return *renderer_; }
    audio::AudioDevice& audio() { return *audio_; }
    // The renderer presents in step with the display.
    bool vsync() const { return vsync_; }

    // Runs frames until a quit request (the window closed, SDL_QUIT, a
    // termination signal, RequestQuit), then tells the components the
    // application quits.
    void Run();
    // One frame of Run: events, engine step, present. False once quit was asked.
    bool RunFrame();
    // Asks the loop to stop after the current frame (posts SDL_QUIT).
    static void RequestQuit();
    // Queues a press and release of the primary button at a screen point
    // (pixels from the bottom-left) as window events, so it reaches the game
    // the same way a click does.
    void InjectTap(Vector2 screen);
    // Queues a press and release of a key as window events, as a typed key.
    void InjectKeyPress(KeyCode key);

    // Frames stepped by Run or RunFrame.
    long long frames() const { return frames_; }
    // Every frame is stepped at the display's rate, at rest or not (a driver
    // that acts every frame, such as the self-test).
    void SetAlwaysStep(bool on) { alwaysStep_ = on; }
    // The longest sleep at rest: a bound for work polled by components'
    // updates rather than timed by the engine, and the slow net under tasks
    // waiting on a condition whose state changed unnoticed by the engine.
    static constexpr double kMaxRestSeconds = 1.0;

private:
    Window() = default;
    void HandleEvent(const SDL_Event& event);
    void ApplyOutputSize();
    void FitToDisplay(int width, int height);
    void WaitForNextFrame(unsigned long long frameStart);
    // Sleeps in the event wait up to `seconds`; the time actually slept.
    double Rest(double seconds);

    SDL_Window* window_ = nullptr;
    // Destroyed in reverse: the engine's objects go before the devices they use.
    std::unique_ptr<render::SdlRenderer> renderer_;
    std::unique_ptr<audio::AudioDevice> audio_;
    std::unique_ptr<Engine> engine_;
    bool vsync_ = false;
    bool quit_ = false;
    long long frames_ = 0;
    unsigned long long lastCounter_ = 0;
    bool alwaysStep_ = false;
    double slept_ = 0;  // seconds the last rest lasted; the next delta may span it
};

}  // namespace platform
