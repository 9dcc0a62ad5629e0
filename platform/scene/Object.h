#pragma once
// Scene-wide object operations in the engine's usual vocabulary: make, copy,
// destroy, keep across loads, and find by type. They act on
// Engine::Current() (copies and destruction on the object's own engine).

#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"

namespace platform {

// A new object in the active scene (or as the last child of parent).
template <class TTransform = Transform>
GameObject& CreateGameObject(std::string name, Transform* parent = nullptr) {
    return Engine::Current().scenes().ActiveScene().CreateGameObject<TTransform>(std::move(name), parent);
}

// Destroyed at the end of the frame, children too.
void Destroy(GameObject& object);
void DestroyImmediate(GameObject& object);
void DontDestroyOnLoad(GameObject& object);

// A deep copy of original (its children and copyable components), named
// "<name>(Clone)", with the same active flag. With a parent it keeps the
// original's local pose under that parent; without, it becomes a root of the
// active scene at the original's world pose. Awake and OnEnable of the copy run
// after every component has remapped its references. map, when given,
// receives the original-to-copy correspondence.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                        ObjectMap* map = nullptr);
// The same, answering the copy's counterpart of a component of the original
// (null when that component cannot be copied).
template <class T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>, "Instantiate copies objects or components");
    ObjectMap map;
    Instantiate(original.gameObject(), parent, &map);
    T* copy = map.Map(const_cast<T*>(&original));
    return copy == &original ? nullptr : copy;
}

// Components of objects active in hierarchy (or every object when asked), in
// creation order.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    static_assert(std::is_base_of_v<Component, T>, "FindObjectOfType finds components");
    for (Component* c : Engine::Current().components()) {
        if (c == nullptr) continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (auto* match = dynamic_cast<T*>(c)) return match;
    }
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    static_assert(std::is_base_of_v<Component, T>, "FindObjectsOfType finds components");
    std::vector<T*> found;
    for (Component* c : Engine::Current().components()) {
        if (c == nullptr) continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (auto* match = dynamic_cast<T*>(c)) found.push_back(match);
    }
    return found;
}

}  // namespace platform
