#pragma once
// The correspondence between a template's objects and their copies, handed to
// Component::RemapReferences by Instantiate. Anything outside the template maps
// to itself, so a reference to a shared object stays as it was.

#include <type_traits>
#include <unordered_map>

namespace platform {

class Component;
class GameObject;
class Transform;

class ObjectMap {
public:
    template <class T>
    T* Map(T* original) const {
        if (original == nullptr) return nullptr;
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<GameObject, Plain>) {
            return Find(objects_, static_cast<const GameObject*>(original));
        } else if constexpr (std::is_base_of_v<Transform, Plain>) {
            return dynamic_cast<T*>(Find(transforms_, static_cast<const Transform*>(original)));
        } else {
            static_assert(std::is_base_of_v<Component, Plain>,
                          "ObjectMap maps game objects, transforms and components");
            return dynamic_cast<T*>(Find(components_, static_cast<const Component*>(original)));
        }
    }
    // field = Map(field)
    template <class T>
    void Remap(T*& field) const { field = Map(field); }

    void Add(const GameObject* original, GameObject* copy) { objects_[original] = copy; }
    void Add(const Transform* original, Transform* copy) { transforms_[original] = copy; }
    void Add(const Component* original, Component* copy) { components_[original] = copy; }

private:
    template <class V, class K>
    static V* Find(const std::unordered_map<const K*, V*>& map, const K* original) {
        auto it = map.find(original);
        return it == map.end() ? const_cast<V*>(original) : it->second;
    }

    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const Transform*, Transform*> transforms_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace platform
