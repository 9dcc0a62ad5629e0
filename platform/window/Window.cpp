#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/SdlInput.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/window/AdOverlay.h"
#include "platform/window/EngineSetup.h"

namespace platform {

namespace {

constexpr int kMaxWindowSide = 16384;

bool ParseSide(std::string_view text, int& out) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    if (value < 1 || value > kMaxWindowSide) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseWindowSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseSide(text.substr(0, x), w) || !ParseSide(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

WindowRect PlaceWindow(int width, int height, WindowRect area, WindowFrame frame) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int roomX = std::max(1, area.width - frame.left - frame.right);
    const int roomY = std::max(1, area.height - frame.top - frame.bottom);
    WindowRect place{0, 0, width, height};
    if (width > roomX || height > roomY) {
        // Whole points: the limiting side takes the room, the other its share.
        if (static_cast<long long>(width) * roomY > static_cast<long long>(height) * roomX) {
            place.width = roomX;
            place.height = std::max(1, static_cast<int>(static_cast<long long>(height) * roomX / width));
        } else {
            place.height = roomY;
            place.width = std::max(1, static_cast<int>(static_cast<long long>(width) * roomY / height));
        }
    }
    place.x = area.x + frame.left + (roomX - place.width) / 2;
    place.y = area.y + frame.top + (roomY - place.height) / 2;
    return place;
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LUMO_LOG_ERROR(std::string("Window: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // Mesa's software rasteriser spreads each frame over a thread per core;
    // a frame here is a few damaged areas and the picture's copy, which one
    // thread draws in time, while waking the others cost more than the
    // drawing (a quarter of a PvP game's CPU time went to their barriers). A
    // value set by whoever started the game wins; other drivers ignore it.
    setenv("LP_NUM_THREADS", "1", 0);
    std::unique_ptr<Window> self(new Window());
    self->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, settings.width), std::max(1, settings.height),
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!self->window_) {
        LUMO_LOG_ERROR(std::string("Window: cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    self->FitToDisplay(settings.width, settings.height);
    SDL_ShowWindow(self->window_);
    self->renderer_ = render::SdlRenderer::CreateForWindow(self->window_, settings.vsync);
    if (!self->renderer_) return nullptr;
    SDL_RendererInfo info{};
    // The software renderer reports vsync, but its present never waits for a
    // display (none at all under the dummy video driver): the loop then paces
    // itself, or it would step as fast as it can.
    if (SDL_GetRendererInfo(self->renderer_->native(), &info) == 0)
        self->vsync_ = settings.vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    self->audio_ = audio::OpenAudioDevice();

    self->ApplyOutputSize();
    self->engine_ = MakeWindowEngine(*self->renderer_);
    // A result posted from another thread wakes a loop at rest.
    Dispatch::SetWakeHook([] {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    });
    AdOverlay::Install(*self->engine_);
    return self;
}

Window::~Window() {
    Dispatch::SetWakeHook(nullptr);
    engine_.reset();
    renderer_.reset();
    audio_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Made hidden first, so the frame's size is known before the window is placed:
// a tall default window on a short display shrinks instead of starting off it.
void Window::FitToDisplay(int width, int height) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const WindowRect place = PlaceWindow(width, height, {area.x, area.y, area.w, area.h}, {left, top, right, bottom});
    if (place.width != width || place.height != height) {
        LUMO_LOG_INFO("Window: " + std::to_string(width) + "x" + std::to_string(height) + " is larger than the display's " +
                      std::to_string(area.w) + "x" + std::to_string(area.h) + ", starting at " +
                      std::to_string(place.width) + "x" + std::to_string(place.height));
        SDL_SetWindowSize(window_, place.width, place.height);
    }
    SDL_SetWindowPosition(window_, place.x, place.y);
}

// The screen is the renderer's output in pixels (larger than the window's
// points on a high-density display).
void Window::ApplyOutputSize() {
    Screen::SetSize(renderer_->width(), renderer_->height());
}

void Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            return;
        case SDL_USEREVENT:
            return;  // a wake-up only
        case SDL_RENDER_TARGETS_RESET:
            // The kept picture's contents are gone: the next frame is drawn whole.
            renderer_->Invalidate();
            return;
        case SDL_WINDOWEVENT:
            // Shown, exposed, resized, restored: the window's contents may be gone.
            renderer_->Invalidate();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: ApplyOutputSize(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: engine_->SendApplicationFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: engine_->SendApplicationFocus(false); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    engine_->SendApplicationPause(true);
                    Preferences::FlushNow();  // a paused program may never run again
                    break;
                case SDL_WINDOWEVENT_RESTORED: engine_->SendApplicationPause(false); break;
                default: break;
            }
            return;
        default: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            SdlInput::Feed(event, w, h);
        }
    }
}

bool Window::RunFrame() {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event event;
    bool handled = false;
    while (!quit_ && SDL_PollEvent(&event)) {
        handled = handled || event.type != SDL_USEREVENT;
        HandleEvent(event);
    }
    if (quit_) return false;

    const Uint64 now = SDL_GetPerformanceCounter();
    float delta = Engine::kDefaultDelta;
    if (lastCounter_ != 0)
        delta = static_cast<float>(static_cast<double>(now - lastCounter_) / SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // A frame after a rest spans the rest, so timed waits end on time; a
    // stall is still cut short.
    const float longest = kMaxFrameDelta + static_cast<float>(slept_);
    slept_ = 0;
    const float stepped = std::clamp(delta, 0.0f, longest);
    Time::PassUnsteppedRealtime(delta - stepped);  // the real clock (a battle's) keeps the whole stall
    engine_->Step(stepped);
    ++frames_;
    // What input set off may go on after the tasks stage (a click's handler
    // hides a panel in LateUpdate, say): tasks waiting on a condition are
    // tested once more in the next frame.
    if (handled) engine_->RequestFrame();
    if (!alwaysStep_ && !renderer_->presentedLastFrame()) {
        const double rest = engine_->SecondsUntilNextChange();
        // Less than a frame to the next change: no sleep beats a short one.
        if (rest > 1.0 / kFallbackFrameRate) {
            slept_ = Rest(std::min(rest, kMaxRestSeconds));
            return true;
        }
    }
    if (!vsync_ || !renderer_->presentedLastFrame()) WaitForNextFrame(frameStart);
    return true;
}

double Window::Rest(double seconds) {
    const Uint64 start = SDL_GetPerformanceCounter();
    // Whole milliseconds, rounded up, so the deadline has passed on waking.
    const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
    SDL_WaitEventTimeout(nullptr, ms);
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / SDL_GetPerformanceFrequency();
}

void Window::WaitForNextFrame(unsigned long long frameStart) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
    const double left = 1.0 / kFallbackFrameRate - spent;
    if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

void Window::Run() {
    while (RunFrame()) {
    }
    engine_->SendApplicationQuit();
    Preferences::FlushNow();
}

void Window::RequestQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void Window::InjectTap(Vector2 screen) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const float sx = Screen::width() > 0 ? static_cast<float>(w) / Screen::width() : 1.0f;
    const float sy = Screen::height() > 0 ? static_cast<float>(h) / Screen::height() : 1.0f;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(window_);
    press.button.which = 0;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = static_cast<int>(screen.x * sx);
    press.button.y = static_cast<int>((Screen::height() - screen.y) * sy);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
}

void Window::InjectKeyPress(KeyCode key) {
    const int32_t sym = SdlInput::SdlKeyOf(key);
    if (sym == 0) return;
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.windowID = SDL_GetWindowID(window_);
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = sym;
    press.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_Event release = press;
    release.type = SDL_KEYUP;
    release.key.state = SDL_RELEASED;
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
}

}  // namespace platform
