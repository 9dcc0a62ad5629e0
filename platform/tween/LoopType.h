#pragma once

namespace platform::tween {

// How a tween with several loops plays each one after the first.
enum class LoopType {
    Restart = 0,       // jumps back to the start value
    Yoyo = 1,          // plays backwards on every second loop
    Incremental = 2,   // each loop continues from where the last ended
};

}  // namespace platform::tween
