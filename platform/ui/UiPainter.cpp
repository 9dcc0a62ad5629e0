/*
 * Converts points and rectangles from a transform's local units to screen units through Plane2D,
 * then to output pixels by scaling and flipping y. The two ToOutput overloads are the point path;
 * QuadOf and BoundsOf build on it for whole rectangles. The scales are fixed at construction and
 * used by every conversion.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Plane2D.h"
#include "platform/input/Screen.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

UiPainter::UiPainter(render::IRenderer& renderer) : renderer_(&renderer) {
    // An output 1280 wide for a screen 640 wide gives sx_ = 2. The screen size must not be zero.
    sx_ = static_cast<float>(renderer.width()) / static_cast<float>(Screen::width());
    sy_ = static_cast<float>(renderer.height()) / static_cast<float>(Screen::height());
}

Vector2 UiPainter::ToOutput(Vector2 screen) const {
    // With output height 720 and sy_ 2, screen y 100 becomes 720 - 200 = 520.
    return {screen.x * sx_, static_cast<float>(renderer_->height()) - screen.y * sy_};
}

Vector2 UiPainter::ToOutput(const RectTransform& rect, Vector2 local) const {
    return ToOutput(Plane2D::Of(rect).ToWorld(local));
}

render::Quad UiPainter::QuadOf(const RectTransform& rect, Rect local) const {
    const Plane2D plane = Plane2D::Of(rect);
    render::Quad quad;
    quad.center = ToOutput(plane.ToWorld({local.x + local.width * 0.5f, local.y + local.height * 0.5f}));
    // Components are scaled before the length is taken, so a turned rectangle stretches correctly:
    // axisX (0, 1) with sy_ 3 has length 3, and a width of 10 becomes 30.
    const Vector2 ax{plane.axisX.x * sx_, plane.axisX.y * sy_};
    const Vector2 ay{plane.axisY.x * sx_, plane.axisY.y * sy_};
    quad.size = {Length(ax) * std::fabs(local.width), Length(ay) * std::fabs(local.height)};
    quad.rotation = plane.AngleDegrees();
    quad.flipY = plane.Mirrored();  // a mirror is a vertical flip of the turned picture
    return quad;
}

Rect UiPainter::BoundsOf(const RectTransform& rect, Rect local) const {
    const Plane2D plane = Plane2D::Of(rect);
    const Vector2 corners[4] = {{local.x, local.y},
                                {local.x + local.width, local.y},
                                {local.x + local.width, local.y + local.height},
                                {local.x, local.y + local.height}};
    // Inverted start values let the first corner set both ends. All four corners are needed
    // because rotation can make any of them the extreme.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector2& c : corners) {
        const Vector2 p = ToOutput(plane.ToWorld(c));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool UiPainter::IsPixelAligned(const RectTransform& rect, float pixels) const {
    const Plane2D plane = Plane2D::Of(rect);
    constexpr float kTolerance = 1e-3f;
    // The tolerance is relative above 1 and absolute below: 0.002 for 2 pixels, 0.001 for 0.5.
    // Signs count, so a mirrored axis fails.
    auto near = [&](float a, float b) { return std::fabs(a - b) <= kTolerance * std::max(1.0f, std::fabs(b)); };
    return near(plane.axisX.x * sx_, pixels) && near(plane.axisY.y * sy_, pixels) &&
           std::fabs(plane.axisX.y) <= kTolerance && std::fabs(plane.axisY.x) <= kTolerance;
}

}  // namespace platform
