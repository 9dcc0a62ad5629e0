#pragma once
// Point hit tests against the 2D colliders of the current engine.

#include <vector>

#include "platform/core/Math.h"
#include "platform/input/LayerMask.h"

namespace platform {

class BoxCollider2D;

class Physics2D {
public:
    // Every enabled collider on a layer of the mask that contains the point
    // (each with its object, collider->gameObject()), nearest the camera first
    // (smaller world z), colliders at one depth in creation order.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 point,
                                                       int layerMask = LayerMask::kDefaultRaycastLayers);
    // The first of those, or null.
    static BoxCollider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::kDefaultRaycastLayers);
};

}  // namespace platform
