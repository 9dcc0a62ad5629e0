/*
 * Tests points against a rectangle and finds its corners, using Plane2D to convert between world
 * and local space so that the box itself is always handled unrotated.
 */
#include "platform/input/BoxCollider2D.h"

#include <cmath>

#include "platform/input/Plane2D.h"

namespace platform {

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    Vector2 local;
    if (!Plane2D::Of(transform()).ToLocal(world, local)) return false;  // seen edge on
    // With size 2 by 1 and offset (0.5, 0), local x from -0.5 to 1.5 is inside. A negative size
    // covers the same area.
    const float halfW = std::fabs(size.x) * 0.5f, halfH = std::fabs(size.y) * 0.5f;
    constexpr float kEdge = 1e-5f;  // points on the edge count as inside
    return std::fabs(local.x - offset.x) <= halfW + kEdge && std::fabs(local.y - offset.y) <= halfH + kEdge;
}

void BoxCollider2D::GetWorldCorners(Vector2 out[4]) const {
    const Plane2D plane = Plane2D::Of(transform());
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    const Vector2 local[4] = {{offset.x - hw, offset.y - hh},
                              {offset.x + hw, offset.y - hh},
                              {offset.x + hw, offset.y + hh},
                              {offset.x - hw, offset.y + hh}};
    for (int i = 0; i < 4; ++i) out[i] = plane.ToWorld(local[i]);
}

}  // namespace platform
