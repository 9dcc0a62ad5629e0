#pragma once
// Alpha and pointer rules for a whole subtree. Groups multiply down the tree
// (alpha multiplies; interactable and blocksRaycasts must hold in every group)
// up to a group that ignores its parents' groups. A disabled group counts for
// nothing.
//  - alpha fades every graphic below;
//  - interactable false makes every selectable below refuse the pointer
//    (the graphics still catch it, so nothing behind is hit);
//  - blocksRaycasts false lets the pointer pass through to what is behind.

#include "platform/scene/Component.h"

namespace platform {

class GameObject;

class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    CanvasGroup() = default;

    float alpha = 1.0f;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the groups on the object and above it add up to.
    static State Resolve(const GameObject& object);
};

}  // namespace platform
