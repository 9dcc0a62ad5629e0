#pragma once
// Scenes by name. A scene is built by the factory registered under its name;
// loading one destroys the objects of the active scene (OnDisable, OnDestroy)
// and builds the new one in its place. Objects marked DontDestroyOnLoad live in
// a scene of their own and survive every load.
//
// LoadScene during a frame takes effect at the end of that frame; between
// frames at once. When several loads are asked for in one frame, the last wins.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Scene.h"

namespace platform {

class Engine;
class GameObject;

class SceneManager {
public:
    using Factory = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void RegisterScene(std::string name, Factory factory);
    bool HasScene(std::string_view name) const;
    // False (and logged) for a name that was never registered.
    bool LoadScene(std::string_view name);
    bool IsLoadPending() const { return pendingLoad_.has_value(); }

    // The scene new objects go to; before any load, an empty scene named "".
    Scene& ActiveScene() const { return *active_; }
    // The scene of the objects kept across loads.
    Scene& KeptScene() const { return *kept_; }

    // Moves a root object (with its children) to the kept scene. Only roots
    // can be kept; for any other object this logs and does nothing.
    void DontDestroyOnLoad(GameObject& object);

private:
    friend class Engine;

    void RunPendingLoad();
    void Load(const std::string& name);
    void DestroyScene(Scene& scene);
    void DestroyAll();

    Engine& engine_;
    std::map<std::string, Factory, std::less<>> factories_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::optional<std::string> pendingLoad_;
    bool loading_ = false;
};

}  // namespace platform
