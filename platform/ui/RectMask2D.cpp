#include "platform/ui/RectMask2D.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool RectMask2D::PassesMasks(const GameObject& object, Vector2 screen) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (RectMask2D* mask : t->gameObject().GetComponents<RectMask2D>()) {
            if (!mask->enabled()) continue;
            const auto* rect = dynamic_cast<const RectTransform*>(t);
            if (rect != nullptr && !rect->ContainsWorldPoint(screen)) return false;
        }
    }
    return true;
}

}  // namespace platform
