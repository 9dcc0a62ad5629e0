/*
 * Turns SDL events into Input injections, converting window and touch coordinates to bottom-left
 * screen pixels on the way. Feed returns true for an event it recognises as input and false for
 * one it leaves alone. Mouse and touch share the primary pointer, with one tracked finger at a
 * time kept in process-wide state across calls.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/input/Screen.h"

namespace platform {

namespace {

// Several SDL keys may share one KeyCode, such as Return and keypad Enter; None marks a key the
// game does not use.
KeyCode Translate(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_F12: return KeyCode::F12;
        default: return KeyCode::None;
    }
}

int Button(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The finger that drives the primary pointer; later fingers are ignored
// until it lifts.
bool g_fingerDown = false;
// Meaningful only while g_fingerDown is true, since 0 alone does not say that no finger is down.
SDL_FingerID g_finger = 0;

}  // namespace

// Inverts Translate by trying one SDL key per KeyCode, so Return gives SDLK_RETURN and not the
// keypad key. A KeyCode without a match, such as None, gives 0.
int32_t SdlInput::SdlKeyOf(KeyCode key) {
    for (SDL_Keycode sdl : {SDLK_ESCAPE, SDLK_SPACE, SDLK_RETURN, SDLK_BACKSPACE, SDLK_TAB, SDLK_DELETE, SDLK_UP,
                            SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_END, SDLK_F12})
        if (Translate(sdl) == key) return sdl;
    return 0;
}

bool SdlInput::Feed(const SDL_Event& event, int windowWidth, int windowHeight) {
    // The window may differ in size from the Screen, so mouse positions are scaled; an unknown
    // window size leaves them unscaled.
    const float sx = windowWidth > 0 ? static_cast<float>(Screen::width()) / windowWidth : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(Screen::height()) / windowHeight : 1.0f;
    auto fromWindow = [&](float x, float y) {
        // SDL counts y down from the top. With a 1080 by 1920 window and a 540 by 960 screen,
        // (100, 200) becomes (50, 960 - 100) = (50, 860).
        return Vector2{x * sx, static_cast<float>(Screen::height()) - y * sy};
    };
    auto fromTouch = [&](float nx, float ny) {
        // Touch coordinates are fractions of the window from 0 to 1, so they need no window size,
        // only the flip of y.
        return Vector2{nx * Screen::width(), (1.0f - ny) * Screen::height()};
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode key = Translate(event.key.keysym.sym);
            if (key == KeyCode::None) return false;
            if (event.type == SDL_KEYDOWN) {
                // A repeat is still reported as handled although nothing is injected.
                if (!event.key.repeat) Input::InjectKeyDown(key);
            } else {
                Input::InjectKeyUp(key);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // SDL can also send mouse events made from touches. Dropping them keeps one finger
            // from driving the pointer twice, here and for the buttons below.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            Input::InjectPointerMove(fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            const int button = Button(event.button.button);
            // Extra buttons have no Input number and are left to the caller.
            if (button < 0) return false;
            const Vector2 p = fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN) Input::InjectPointerDown(p, button);
            else Input::InjectPointerUp(p, button);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            float dx = static_cast<float>(event.wheel.x), dy = static_cast<float>(event.wheel.y);
            // A flipped wheel reports opposite signs; negating them gives one direction on every
            // system.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
            Input::InjectWheel({dx, dy});
            return true;
        }
        case SDL_FINGERDOWN:
            // A second finger is refused while the first is down, so it can neither press again
            // nor move the pointer.
            if (g_fingerDown) return false;
            g_fingerDown = true;
            g_finger = event.tfinger.fingerId;
            Input::InjectPointerDown(fromTouch(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            if (!g_fingerDown || event.tfinger.fingerId != g_finger) return false;
            Input::InjectPointerMove(fromTouch(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_FINGERUP:
            // Only the tracked finger's lift releases the button. Afterwards the next finger to
            // touch down takes over, while one already resting on the screen stays ignored.
            if (!g_fingerDown || event.tfinger.fingerId != g_finger) return false;
            g_fingerDown = false;
            Input::InjectPointerUp(fromTouch(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_TEXTINPUT:
            Input::InjectText(event.text.text);
            return true;
        default:
            return false;
    }
}

}  // namespace platform
