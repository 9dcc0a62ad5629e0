#pragma once
// Frame time, as every component reads it. The frame loop (or a headless test
// driver) advances it once per frame; everything else only reads.

namespace platform {

class Time {
public:
    static float deltaTime() { return s_deltaTime; }            // scaled, seconds
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    static float time() { return s_time; }                      // scaled seconds since start
    static float unscaledTime() { return s_unscaledTime; }
    // Real seconds since start: the unscaled frames, plus what the frame loop cut off a stall.
    static float realtimeSinceStartup() { return s_realtime; }
    static int frameCount() { return s_frameCount; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }

    // Called by the frame loop at the start of a frame with the frame's real duration.
    static void BeginFrame(float unscaledDelta);
    // Called by the frame loop for the part of a stall it did not step: the real clock
    // moves on by it, frame time does not.
    static void PassUnsteppedRealtime(float seconds);
    // Back to the state of a fresh run (tests).
    static void Reset();

private:
    static inline float s_deltaTime = 0;
    static inline float s_unscaledDeltaTime = 0;
    static inline float s_time = 0;
    static inline float s_unscaledTime = 0;
    static inline float s_realtime = 0;
    static inline int s_frameCount = 0;
    static inline float s_timeScale = 1;
};

}  // namespace platform
