#pragma once

namespace platform::tween {

// How a rotation reaches its end angles.
enum class RotateMode {
    Fast = 0,            // the shortest way, never more than 180 degrees per axis
    FastBeyond360 = 1,   // the full angle: 720 turns twice
};

}  // namespace platform::tween
