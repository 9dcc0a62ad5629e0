#pragma once
// How a canvas's reference units map to screen pixels. Beside the Canvas on
// the canvas object; the canvas reads it every time it refreshes.
//  - ConstantPixelSize: one unit is scaleFactor pixels.
//  - ScaleWithScreenSize: the reference resolution is fitted to the screen.
//    MatchWidthOrHeight blends the width ratio (0) and the height ratio (1)
//    in log space, so 0.5 on a screen twice as wide and as high as the
//    reference scales by 2; Expand takes the smaller ratio (the whole
//    reference stays visible), Shrink the larger.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class CanvasScaler : public ComponentOf<CanvasScaler> {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    CanvasScaler() = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                   // ConstantPixelSize
    Vector2 referenceResolution{800, 600};      // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;            // 0 width .. 1 height
    // Sprite pixels per canvas unit at a sprite's own pixels per unit.
    float referencePixelsPerUnit = 100.0f;

    // The canvas scale for a screen of this size in pixels (never below a tiny positive value).
    float ComputeScaleFactor(Vector2 screenSize) const;
};

}  // namespace platform
