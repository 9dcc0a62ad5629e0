/*
 * Swaps the active scene for one built by a registered factory. LoadScene only records a name;
 * RunPendingLoad hands it to Load, at once between frames and otherwise when it is next called.
 * Load empties the old scene, lets the factory fill a scene still marked unloaded, then marks it
 * loaded and wakes its roots. The loading_ flag keeps loads from nesting.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>(engine, "")),
      kept_(std::make_unique<Scene>(engine, "DontDestroyOnLoad")) {
    active_->loaded_ = true;
    kept_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(std::string name, Factory factory) {
    factories_[std::move(name)] = std::move(factory);
}

bool SceneManager::HasScene(std::string_view name) const {
    return factories_.find(name) != factories_.end();
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        LUMO_LOG_ERROR("LoadScene: no scene is registered as '" + std::string(name) + "'");
        return false;
    }
    pendingLoad_ = std::string(name);
    if (!engine_.inFrame() && !loading_) RunPendingLoad();
    return true;
}

void SceneManager::RunPendingLoad() {
    // A load asked for while a scene is being built follows it.
    while (pendingLoad_ && !loading_) {
        // The slot is emptied before Load runs, so a name requested by the factory or by a
        // callback survives and is taken up by the next pass.
        std::string name = std::move(*pendingLoad_);
        pendingLoad_.reset();
        Load(name);
    }
}

void SceneManager::Load(const std::string& name) {
    loading_ = true;
    DestroyScene(*active_);
    active_ = std::make_unique<Scene>(engine_, name);
    Factory factory = factories_.find(name)->second;  // a copy: the factory may register scenes
    if (factory) factory(*active_);
    active_->loaded_ = true;
    // Index loop: an Awake may create further roots, which wake on their own.
    for (std::size_t i = 0; i < active_->roots_.size(); ++i) active_->roots_[i]->RefreshActive();
    loading_ = false;
}

void SceneManager::DestroyScene(Scene& scene) {
    while (!scene.roots_.empty()) engine_.DestroyNow(*scene.roots_.front());
}

void SceneManager::DestroyAll() {
    // Callbacks run while one scene is emptied may add roots to the other, so both are checked
    // again.
    while (!active_->roots_.empty() || !kept_->roots_.empty()) {
        DestroyScene(*active_);
        DestroyScene(*kept_);
    }
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent() != nullptr) {
        LUMO_LOG_ERROR("DontDestroyOnLoad: '" + object.name() + "' is not a root object; it is not kept");
        return;
    }
    if (object.scene_ == kept_.get() || object.scene_ == nullptr) return;
    // Detach first: the owning list is found through scene_, which SetSceneRecursive changes
    // below.
    std::unique_ptr<GameObject> owned = object.transform_->DetachFromOwner();
    kept_->roots_.push_back(std::move(owned));
    object.SetSceneRecursive(kept_.get());
    object.RefreshActive();
}

}  // namespace platform
