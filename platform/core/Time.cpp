/*
 * Advances the static clocks once per frame, keeping scaled, unscaled and real time as separate
 * sums.
 */
#include "platform/core/Time.h"

namespace platform {

void Time::BeginFrame(float unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    s_unscaledDeltaTime = unscaledDelta;
    // Uses the scale current now; a later SetTimeScale takes effect from the next frame.
    s_deltaTime = unscaledDelta * s_timeScale;
    s_unscaledTime += unscaledDelta;
    s_realtime += unscaledDelta;
    s_time += s_deltaTime;
    ++s_frameCount;
}

void Time::PassUnsteppedRealtime(float seconds) {
    if (seconds > 0) s_realtime += seconds;
}

void Time::Reset() {
    s_deltaTime = s_unscaledDeltaTime = s_time = s_unscaledTime = s_realtime = 0;
    s_frameCount = 0;
    s_timeScale = 1;
}

}  // namespace platform
