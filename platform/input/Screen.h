#pragma once
// The screen the game draws on: its size in pixels, its orientation, the safe
// area (the part no notch or rounded corner hides) and its density. The window
// code sets these when the window opens or changes size; tests set them to
// the screen they simulate. One screen serves the whole process.
//
// The orientation follows the size: landscape left when the screen is wider
// than high, portrait otherwise. SetOrientation simulates a device held
// upside down or turned the other way; that choice lasts until the size
// changes to the other shape.

#include "platform/core/Math.h"

namespace platform {

// The platform's numbering.
enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
};

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kDefaultDpi = 96.0f;

    static int width() { return s_width; }
    static int height() { return s_height; }
    static ScreenOrientation orientation();
    // In screen pixels, origin bottom-left; the whole screen unless set.
    static Rect safeArea();
    static float dpi() { return s_dpi; }

    // Sizes below 1 pixel are raised to 1.
    static void SetSize(int width, int height);
    // Only the four real orientations are taken; Unknown clears the choice.
    static void SetOrientation(ScreenOrientation orientation);
    static void SetSafeArea(Rect area);
    static void ClearSafeArea();
    static void SetDpi(float dpi) { s_dpi = dpi > 0 ? dpi : kDefaultDpi; }
    // Back to the default screen (tests).
    static void Reset();

    static bool IsLandscape(ScreenOrientation o) {
        return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
    }

private:
    static inline int s_width = kDefaultWidth;
    static inline int s_height = kDefaultHeight;
    static inline float s_dpi = kDefaultDpi;
    static inline ScreenOrientation s_chosen = ScreenOrientation::Unknown;
    static inline bool s_hasSafeArea = false;
    static inline Rect s_safeArea;
};

}  // namespace platform
