#pragma once
// What the player did this frame: keys, the primary pointer (mouse button 0
// or the first touch), the mouse wheel and typed text. Events arrive between
// frames (from the window's SDL2 events, or injected by tests) and are
// latched into a snapshot at the start of the frame's input stage; every read
// during the frame sees that snapshot.
//
// Positions are screen pixels with the origin at the bottom-left corner and y
// up, the convention the camera and the canvases use. A press and a release
// injected before the same frame (a tap) both show in that frame: the button
// reads pressed and released this frame and not held.
//
// Each engine has its own input (two game instances in one test don't share
// taps); the static calls act on the current engine's. The latch runs as the
// first hook of the engine's input stage, installed on first use.

#include <string>

#include "platform/core/Math.h"

namespace platform {

class Engine;

// Key numbers follow the usual desktop numbering.
enum class KeyCode {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,   // also the back key of phones
    Space = 32,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    End = 279,
    F12 = 293,
};

class Input {
public:
    static constexpr int kButtonCount = 3;

    // Keys: went down / is down / was released, this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // Pointer buttons (0 primary, 1 secondary, 2 middle).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Where the pointer is (its last position this frame), screen pixels, z 0.
    static Vector3 mousePosition();
    // Where the primary button went down / came up this frame (the position
    // when it did not).
    static Vector2 pressPosition();
    static Vector2 releasePosition();
    // Wheel movement this frame: y > 0 away from the player, in notches.
    static Vector2 mouseScrollDelta();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // Events for the next frame.
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    static void InjectKeyPress(KeyCode key);  // down and up
    static void InjectPointerMove(Vector2 screen);
    static void InjectPointerDown(Vector2 screen, int button = 0);
    static void InjectPointerUp(Vector2 screen, int button = 0);
    static void InjectTap(Vector2 screen);     // primary down and up at one point
    static void InjectWheel(Vector2 delta);
    static void InjectText(std::string_view utf8);

    // Gives `engine` its input and the latch hook; installing twice keeps the
    // first. Returns the hook's id.
    static int Install(Engine& engine);
    // Latches the pending events of the current input into the snapshot (the
    // hook does this; tests without an engine call it themselves).
    static void Latch();
    // Drops the pending events and the snapshot of the current input.
    static void Clear();
    // Hides this frame's pointer presses, releases and wheel (pointer) and its
    // key presses, releases and text (keys) from everything that reads the
    // input after the call: an overlay that took them for itself.
    static void Withhold(bool pointer, bool keys);
};

}  // namespace platform
