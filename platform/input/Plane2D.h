#pragma once
// An object's local x-y plane as the orthographic view sees it: where its
// local origin and its local x and y unit steps land in world x, y. Rotations
// about any axis and scales up the hierarchy are all in it, so a card turned
// half about y looks (and hit-tests) half as wide.

#include "platform/core/Math.h"

namespace platform {

class Transform;

struct Plane2D {
    Vector2 origin;
    Vector2 axisX{1, 0};
    Vector2 axisY{0, 1};

    static Plane2D Of(const Transform& transform);

    Vector2 ToWorld(Vector2 local) const { return origin + axisX * local.x + axisY * local.y; }
    // False when the plane is seen edge on (no local point for the world point).
    bool ToLocal(Vector2 world, Vector2& local) const;
    // Counter-clockwise angle of the local x axis on the view, degrees.
    float AngleDegrees() const;
    // The local plane is seen mirrored (an odd number of negative scales).
    bool Mirrored() const { return axisX.x * axisY.y - axisY.x * axisX.y < 0; }
};

}  // namespace platform
