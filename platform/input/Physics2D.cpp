/*
 * Finds the colliders under a point by filtering the current engine's registered ones by layer,
 * testing each that remains, and sorting the hits by depth. OverlapPoint takes the front of that
 * same list, so the two always agree on the nearest hit.
 */
#include "platform/input/Physics2D.h"

#include <algorithm>

#include "platform/input/BoxCollider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<BoxCollider2D*> hits;
    const unsigned mask = static_cast<unsigned>(layerMask);
    for (BoxCollider2D* collider : ComponentRegistry<BoxCollider2D>::Current()) {
        const int layer = collider->gameObject().layer();
        // The range is checked before the shift, which is undefined for a negative count or one of
        // 32 and more.
        if (layer < 0 || layer >= LayerMask::kLayerCount || !(mask & (1u << layer))) continue;
        if (collider->OverlapPoint(point)) hits.push_back(collider);
    }
    // Already in creation order; a stable sort keeps it within one depth.
    std::stable_sort(hits.begin(), hits.end(), [](const BoxCollider2D* a, const BoxCollider2D* b) {
        return a->transform().position().z < b->transform().position().z;
    });
    return hits;
}

BoxCollider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto hits = OverlapPointAll(point, layerMask);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace platform
