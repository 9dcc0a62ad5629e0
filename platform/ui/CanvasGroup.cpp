/*
 * Folds the enabled groups from an object up to the root into one alpha and two flags, worked out
 * afresh on each call.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace platform {

CanvasGroup::State CanvasGroup::Resolve(const GameObject& object) {
    State state;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        bool stop = false;
        t->gameObject().ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
            if (!group.enabled()) return;
            state.alpha *= std::clamp(group.alpha, 0.0f, 1.0f);
            state.interactable = state.interactable && group.interactable;
            state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
            // Only noted here, so other groups on the same object still count before the climb
            // ends.
            stop = stop || group.ignoreParentGroups;
        });
        if (stop) break;
    }
    return state;
}

}  // namespace platform
