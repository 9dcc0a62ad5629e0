/*
 * Keeps the process-wide screen state and derives what was not set explicitly: the orientation
 * from the size, the safe area from the whole screen. A chosen orientation overrides the derived
 * one until SetSize brings the other shape.
 */
#include "platform/input/Screen.h"

#include <algorithm>

namespace platform {

ScreenOrientation Screen::orientation() {
    if (s_chosen != ScreenOrientation::Unknown) return s_chosen;
    // A square screen counts as portrait.
    return s_width > s_height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

Rect Screen::safeArea() {
    if (s_hasSafeArea) return s_safeArea;
    return {0, 0, static_cast<float>(s_width), static_cast<float>(s_height)};
}

void Screen::SetSize(int width, int height) {
    s_width = std::max(1, width);
    // At least 1, so dividing by the height, as Camera::aspect does, stays defined.
    s_height = std::max(1, height);
    // A turn the size contradicts is over.
    if (s_chosen != ScreenOrientation::Unknown && IsLandscape(s_chosen) != (s_width > s_height))
        s_chosen = ScreenOrientation::Unknown;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown:
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight:
            s_chosen = orientation;
            return;
        default:
            s_chosen = ScreenOrientation::Unknown;
    }
}

void Screen::SetSafeArea(Rect area) {
    s_safeArea = area;
    s_hasSafeArea = true;
}

// The old rectangle stays stored but is not read while the flag is false.
void Screen::ClearSafeArea() { s_hasSafeArea = false; }

void Screen::Reset() {
    s_width = kDefaultWidth;
    s_height = kDefaultHeight;
    s_dpi = kDefaultDpi;
    s_chosen = ScreenOrientation::Unknown;
    s_hasSafeArea = false;
    s_safeArea = {};
}

}  // namespace platform
