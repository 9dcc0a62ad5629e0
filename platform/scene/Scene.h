#pragma once
// A scene: the root objects of one loaded level. Scenes are made and replaced
// by the SceneManager; a scene's objects are destroyed with it.
//
// While a scene is being built by its factory it is not yet loaded: objects
// created in it stay inactive in hierarchy, so the builder can wire fields
// before any Awake runs. Once the factory returns, every object's components
// get Awake and OnEnable in hierarchy order, and Start before the first frame's
// Update.

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Transform.h"

namespace platform {

class Engine;
class GameObject;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    // A new active object with a TTransform (Transform or a derived type). As a
    // root of this scene, or as the last child of parent (then it joins the
    // parent's scene).
    template <class TTransform = Transform>
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr) {
        return AddGameObject(std::move(name), std::make_unique<TTransform>(), parent);
    }
    GameObject& AddGameObject(std::string name, std::unique_ptr<Transform> transform,
                              Transform* parent = nullptr);

    int rootCount() const { return static_cast<int>(roots_.size()); }
    GameObject& GetRoot(int index) const { return *roots_[static_cast<std::size_t>(index)]; }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Transform;
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;

    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool loaded_ = false;
};

}  // namespace platform
