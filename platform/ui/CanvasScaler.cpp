/*
 * Turns a screen size into a canvas scale, either fixed or fitted to the reference resolution, and
 * holds it above zero.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace platform {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    constexpr float kMinimum = 1e-4f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, kMinimum);
    // Zero or negative sizes would also break the division and the logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float wide = screen.x / referenceResolution.x;
    const float high = screen.y / referenceResolution.y;
    float scale = 1.0f;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Ratios 2 and 0.5 at match 0.5 have logs 1 and -1, mean 0, so scale 1; a plain
            // average would give 1.25.
            scale = std::pow(2.0f, Lerp(std::log2(wide), std::log2(high), match));
            break;
        }
        case ScreenMatchMode::Expand: scale = std::min(wide, high); break;
        case ScreenMatchMode::Shrink: scale = std::max(wide, high); break;
    }
    return std::max(scale, kMinimum);
}

}  // namespace platform
