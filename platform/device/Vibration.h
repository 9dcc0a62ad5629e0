#pragma once
// The device's vibrator. A desktop has none: every call only leaves a line in
// builds with ENABLE_LOG, so the game's calls stay visible while testing.

#include <cstdint>
#include <vector>

namespace platform::device {

// One buzz of `milliseconds`; amplitude 1..255, or -1 for the device default.
void Vibrate(int milliseconds, int amplitude = -1);
// Alternating off/on durations in milliseconds; `repeat` is the index to loop
// from, or -1 to play once.
void VibratePattern(const std::vector<int64_t>& pattern, int repeat);
void CancelVibration();

}  // namespace platform::device
