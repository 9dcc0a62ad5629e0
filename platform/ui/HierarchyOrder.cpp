/*
 * Turns a place in the hierarchy into a list of numbers, so two objects are ordered by comparing
 * lists; a parent's list is a prefix of its child's and so sorts first.
 */
#include "platform/ui/HierarchyOrder.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

std::vector<int> HierarchyPath(const Transform& transform) {
    std::vector<int> path;
    AppendHierarchyPath(transform, path);
    return path;
}

void AppendHierarchyPath(const Transform& transform, std::vector<int>& out) {
    const std::size_t first = out.size();
    const Transform* t = &transform;
    for (; t->parent() != nullptr; t = t->parent()) out.push_back(t->GetSiblingIndex());
    out.push_back(t->GetSiblingIndex());
    const GameObject& root = t->gameObject();
    const SceneManager& scenes = root.engine().scenes();
    const int sceneNumber = root.scene() == &scenes.ActiveScene() ? 0 : root.scene() == &scenes.KeptScene() ? 1 : 2;
    out.push_back(sceneNumber);
    // The walk went from leaf to root, so just the appended part is turned round: child 0 of the
    // active scene's root 2 gives {0, 2, 0}.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

bool HierarchyBefore(const Transform& a, const Transform& b) {
    return HierarchyPath(a) < HierarchyPath(b);
}

}  // namespace platform
