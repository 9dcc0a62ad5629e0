#pragma once
// Turns rectangles of widgets into renderer calls. Widget space under an
// overlay canvas is screen pixels with y up; the renderer's output is pixels
// with y down, possibly of another size than the screen (a screenshot at a
// different size), so every point goes through here.

#include "platform/core/Math.h"
#include "platform/render/IRenderer.h"

namespace platform {

class RectTransform;

class UiPainter {
public:
    explicit UiPainter(render::IRenderer& renderer);

    render::IRenderer& renderer() const { return *renderer_; }
    // Output pixels per screen pixel.
    float scaleX() const { return sx_; }
    float scaleY() const { return sy_; }

    Vector2 ToOutput(Vector2 screen) const;
    // A rectangle in the transform's local units as an output quad (centre,
    // size, rotation, mirrored as the transform is).
    render::Quad QuadOf(const RectTransform& rect, Rect local) const;
    // The output-space bounding box of a local rectangle.
    Rect BoundsOf(const RectTransform& rect, Rect local) const;
    // One local unit is `pixels` output pixels on both axes, unrotated and
    // unmirrored: pre-rendered text can be drawn as is.
    bool IsPixelAligned(const RectTransform& rect, float pixels) const;
    Vector2 ToOutput(const RectTransform& rect, Vector2 local) const;

private:
    render::IRenderer* renderer_;
    float sx_ = 1, sy_ = 1;
};

}  // namespace platform
