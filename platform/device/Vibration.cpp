/*
 * Turns vibration requests into log lines; the calls share no state, so cancelling has no earlier
 * request to act on.
 */
#include "platform/device/Vibration.h"

#include <string>

#include "platform/core/Log.h"

namespace platform::device {

// The log macro can compile to nothing, which would leave the parameters unused and raise warnings
// without the attribute.
void Vibrate([[maybe_unused]] int milliseconds, [[maybe_unused]] int amplitude) {
    LUMO_LOG_INFO("device: vibrate " + std::to_string(milliseconds) + " ms, amplitude " +
                  std::to_string(amplitude));
}

void VibratePattern([[maybe_unused]] const std::vector<int64_t>& pattern, [[maybe_unused]] int repeat) {
    LUMO_LOG_INFO("device: vibration pattern of " + std::to_string(pattern.size()) + " steps, repeat " +
                  std::to_string(repeat));
}

void CancelVibration() { LUMO_LOG_INFO("device: vibration cancelled"); }

}  // namespace platform::device
