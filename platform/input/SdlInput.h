#pragma once
// Turns the window's SDL2 events into Input events. The window code passes
// every event it polls; window coordinates (top-left origin, window points)
// become screen pixels (bottom-left origin) by the ratio of Screen's size to
// the window's. Touches drive the primary pointer; the mouse events SDL makes
// up from touches are ignored so a touch counts once.

#include <cstdint>

#include "platform/input/Input.h"

union SDL_Event;

namespace platform {

class SdlInput {
public:
    // windowWidth/Height: the window's size in the units of its mouse events.
    // True when the event was an input event.
    static bool Feed(const SDL_Event& event, int windowWidth, int windowHeight);
    // The SDL key code Feed turns into `key` (0 for a key it does not know).
    static int32_t SdlKeyOf(KeyCode key);
};

}  // namespace platform
