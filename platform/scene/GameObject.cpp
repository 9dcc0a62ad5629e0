#include "platform/scene/GameObject.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace platform {

GameObject::GameObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform)
    : engine_(&engine), name_(std::move(name)), transform_(std::move(transform)) {
    if (!transform_) transform_ = std::make_unique<Transform>();
    transform_->gameObject_ = this;
}

GameObject::~GameObject() {
    alive_.reset();
    // Children go first, while the parent they point to is still whole.
    transform_->children_.clear();
    for (auto& c : components_) engine_->Forget(*c);
    components_.clear();
    engine_->ForgetPendingDestroy(*this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->NoteChange();  // a waiting task may test whether it shows
    RefreshActive();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    c.transform_ = transform_.get();
    components_.push_back(std::move(component));
    engine_->Register(c);
    if (activeInHierarchy_) c.NotifyActive();
}

GameObject* GameObject::ParentObject() const {
    Transform* parent = transform_->parent();
    return parent ? &parent->gameObject() : nullptr;
}

bool GameObject::ComputeActiveInHierarchy() const {
    if (destroying_ || !activeSelf_) return false;
    if (GameObject* parent = ParentObject()) return parent->activeInHierarchy_;
    return scene_ != nullptr && scene_->isLoaded();
}

void GameObject::CollectActivityChanges(std::vector<GameObject*>& changed) {
    bool now = ComputeActiveInHierarchy();
    if (now == activeInHierarchy_) return;  // the subtree below follows this object
    activeInHierarchy_ = now;
    changed.push_back(this);
    for (auto& child : transform_->children_) child->CollectActivityChanges(changed);
}

void GameObject::RefreshActive() {
    // Every flag of the subtree is set before any callback runs, so an
    // OnEnable sees its children already active.
    std::vector<GameObject*> changed;
    CollectActivityChanges(changed);
    if (changed.empty()) return;
    bool activated = changed.front()->activeInHierarchy_;
    for (GameObject* o : changed) {
        // Index loop: a callback may add components to the object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (activated) c.NotifyActive();
            else c.NotifyInactive();
        }
    }
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : transform_->children_) child->SetSceneRecursive(scene);
}

}  // namespace platform
