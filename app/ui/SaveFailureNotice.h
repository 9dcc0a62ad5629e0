#pragma once
// Tells the player, once a run, that progress cannot be saved: a file of the
// game failed to be written (a full disk, a read-only data folder), so what is
// played now may be lost at quit. Checked at the end of each frame; the box
// waits while another message box is up, so it never replaces one.

#include <cstdint>

class SaveFailureNotice {
public:
    // Shows the message box when a write failed since the run began and the
    // player has not been told yet.
    static void Check();
    // A new run: nothing told, failures counted from now.
    static void Reset();

    static constexpr const char* kTermKey = "KEY_CODE_SAVE_FAILED";
};
