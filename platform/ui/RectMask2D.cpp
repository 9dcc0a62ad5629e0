/*
 * Climbs from the object to the root and fails at the first enabled mask whose rectangle misses
 * the point; a mask without a RectTransform clips nothing.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool RectMask2D::PassesMasks(const GameObject& object, Vector2 screen) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        const auto* rect = RectTransform::Of(t);
        const auto clips = [&](const RectMask2D& mask) {
            return mask.enabled() && rect != nullptr && !rect->ContainsWorldPoint(screen);
        };
        if (t->gameObject().FindComponent<RectMask2D>(clips) != nullptr) return false;
    }
    return true;
}

}  // namespace platform
