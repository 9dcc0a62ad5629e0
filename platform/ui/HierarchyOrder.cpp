#include "platform/ui/HierarchyOrder.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

std::vector<int> HierarchyPath(const Transform& transform) {
    std::vector<int> path;
    const Transform* t = &transform;
    for (; t->parent() != nullptr; t = t->parent()) path.push_back(t->GetSiblingIndex());
    path.push_back(t->GetSiblingIndex());
    const GameObject& root = t->gameObject();
    const SceneManager& scenes = root.engine().scenes();
    const int sceneNumber = root.scene() == &scenes.ActiveScene() ? 0 : root.scene() == &scenes.KeptScene() ? 1 : 2;
    path.push_back(sceneNumber);
    std::reverse(path.begin(), path.end());
    return path;
}

bool HierarchyBefore(const Transform& a, const Transform& b) {
    return HierarchyPath(a) < HierarchyPath(b);
}

}  // namespace platform
