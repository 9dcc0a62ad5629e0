/*
 * Reduces a transform to a 2D origin and two axis vectors by transforming three local points and
 * dropping z, then inverts that mapping for hit tests.
 */
#include "platform/input/Plane2D.h"

#include <cmath>

#include "platform/scene/Transform.h"

namespace platform {

Plane2D Plane2D::Of(const Transform& t) {
    Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    t.TransformPoints(points, 3);
    const Vector3 o = points[0], x = points[1], y = points[2];
    return {{o.x, o.y}, {x.x - o.x, x.y - o.y}, {y.x - o.x, y.y - o.y}};
}

bool Plane2D::ToLocal(Vector2 world, Vector2& local) const {
    const float det = axisX.x * axisY.y - axisY.x * axisX.y;
    // The determinant is the signed area of the local unit square as seen; near zero there is no
    // inverse, and local is left unwritten.
    if (std::fabs(det) < 1e-9f) return false;
    const Vector2 d = world - origin;
    local = {(d.x * axisY.y - d.y * axisY.x) / det, (axisX.x * d.y - axisX.y * d.x) / det};
    return true;
}

float Plane2D::AngleDegrees() const {
    if (axisX.y == 0 && axisX.x >= 0) return 0;  // unturned, the common case
    constexpr double kDegreesPerRadian = 57.29577951308232;
    return static_cast<float>(std::atan2(axisX.y, axisX.x) * kDegreesPerRadian);
}

}  // namespace platform
