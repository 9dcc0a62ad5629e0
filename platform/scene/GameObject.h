#pragma once
// An object of a scene: a name, an active flag, a Transform (its place in the
// hierarchy) and components. Objects are owned by their parent's transform, or
// by their scene when they are roots, and are made through
// Scene::CreateGameObject, platform::CreateGameObject or Instantiate.
//
// Active in hierarchy = active itself and every parent active (and the scene
// loaded). Becoming active in hierarchy runs Awake (first time only) and
// OnEnable of its enabled components, parents before children; becoming
// inactive runs OnDisable and stops the tasks its components started. Named
// timers are not touched by either.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace platform {

class Engine;
class Scene;

class GameObject {
public:
    GameObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform& transform() const { return *transform_; }
    // The scene it belongs to (its root's scene); null while being copied.
    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }

    // Expires when the object is destroyed; lets callbacks that may outlive an
    // object (tweens, delayed calls) tell that it is gone.
    std::weak_ptr<const bool> AliveToken() const { return alive_; }
    // Destroy was called and the object goes at the end of the frame.
    bool IsDestroying() const { return destroyPending_; }

    // Adds a component; on an object active in hierarchy its Awake and
    // OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from platform::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    // The first component of type T (or the transform, when T is a transform type).
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_base_of_v<Transform, T>) {
            return dynamic_cast<T*>(transform_.get());
        } else {
            for (const auto& c : components_)
                if (auto* found = dynamic_cast<T*>(c.get())) return found;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        return found;
    }
    // The components of type T one by one, building no list (for per-frame
    // walks); fn must not add or remove components of this object.
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (const auto& c : components_)
            if (auto* match = dynamic_cast<T*>(c.get())) fn(*match);
    }
    // The first component of type T for which pred holds, or null.
    template <class T, class Pred>
    T* FindComponent(Pred&& pred) const {
        for (const auto& c : components_)
            if (auto* match = dynamic_cast<T*>(c.get()); match && pred(*match)) return match;
        return nullptr;
    }
    // This object, then its descendants depth-first in sibling order; inactive
    // objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (int i = 0; i < transform_->childCount(); ++i)
            if (T* found = transform_->GetChild(i).gameObject().template GetComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object, then its parents up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->ParentObject())
            if (includeInactive || o->activeInHierarchy_)
                if (T* found = o->GetComponent<T>()) return found;
        return nullptr;
    }

    int componentCount() const { return static_cast<int>(components_.size()); }
    Component& GetComponentAt(int index) const { return *components_[static_cast<std::size_t>(index)]; }

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Engine;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        for (int i = 0; i < transform_->childCount(); ++i)
            transform_->GetChild(i).gameObject().CollectInChildren(found, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    GameObject* ParentObject() const;
    bool ComputeActiveInHierarchy() const;
    // Re-evaluates active in hierarchy for this subtree and runs the callbacks.
    void RefreshActive();
    void CollectActivityChanges(std::vector<GameObject*>& changed);
    void SetSceneRecursive(Scene* scene);

    Engine* engine_;
    std::string name_;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int tag_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;  // in the engine's end-of-frame list
    bool destroying_ = false;      // being torn down now
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->template GetComponent<T>();
}

}  // namespace platform
