#include "platform/scene/Scene.h"

#include "platform/scene/GameObject.h"

namespace platform {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

// The scene manager tears the objects down (with their callbacks) before a
// scene goes; whatever is left is only freed.
Scene::~Scene() { roots_.clear(); }

GameObject& Scene::AddGameObject(std::string name, std::unique_ptr<Transform> transform,
                                 Transform* parent) {
    auto object = std::make_unique<GameObject>(engine_, std::move(name), std::move(transform));
    GameObject& ref = *object;
    if (parent != nullptr) {
        ref.transform_->parent_ = parent;
        ref.scene_ = parent->gameObject().scene_;
        parent->children_.push_back(std::move(object));
    } else {
        ref.scene_ = this;
        roots_.push_back(std::move(object));
    }
    ref.RefreshActive();
    return ref;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& r : roots_) roots.push_back(r.get());
    return roots;
}

}  // namespace platform
