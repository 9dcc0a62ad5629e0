// Deep copies of object trees (Instantiate).
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/scene/Scene.h"

namespace platform {

// Copies an object, its components and then its children, depth first, noting each original and
// its copy in `map` and each new component in `copies`. The tree comes back with no scene and no
// parent, so nothing in it wakes while it is still being built.
std::unique_ptr<GameObject> Engine::CopyTree(const GameObject& original, ObjectMap& map,
                                             std::vector<Component*>& copies) {
    auto copy = std::make_unique<GameObject>(*this, original.name_, original.transform_->Clone());
    map.Add(&original, copy.get());
    map.Add(original.transform_.get(), copy->transform_.get());
    copy->activeSelf_ = original.activeSelf_;
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    for (const auto& component : original.components_) {
        std::unique_ptr<Component> clone = component->Clone();
        if (!clone) {
            LUMO_LOG_ERROR("Instantiate: a component of '" + original.name_ +
                           "' cannot be copied and is left out");
            // Skipped before map.Add, so the map holds no counterpart for this component.
            continue;
        }
        // The raw pointers are taken before the move; ownership passes to the object but the
        // address stays the same.
        map.Add(component.get(), clone.get());
        copies.push_back(clone.get());
        copy->Attach(std::move(clone));  // detached, so not woken yet
    }
    for (const auto& child : original.transform_->children_) {
        std::unique_ptr<GameObject> childCopy = CopyTree(*child, map, copies);
        childCopy->transform_->parent_ = copy->transform_.get();
        copy->transform_->children_.push_back(std::move(childCopy));
    }
    return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent, ObjectMap* map) {
    ObjectMap ownMap;
    ObjectMap& m = map ? *map : ownMap;
    std::vector<Component*> copies;
    std::unique_ptr<GameObject> root = CopyTree(original, m, copies);
    root->name_ += "(Clone)";
    // Without a parent, the root's local values must equal the original's world values for it to
    // appear in the same place: local x 1 under an unrotated, unscaled parent at x 5 becomes 6.
    // With a parent, the copied local values stay and count from the new parent.
    if (parent == nullptr) {
        Transform& t = *root->transform_;
        t.localPosition_ = original.transform_->position();
        t.localEuler_ = original.transform_->eulerAngles();
        t.localScale_ = original.transform_->lossyScale();
    }
    // Every copy exists before any remaps, and every remap is done before any Awake.
    for (Component* c : copies) c->RemapReferences(m);

    // Taken before `root` is moved into its owner and becomes null.
    GameObject& ref = *root;
    Scene* scene;
    if (parent != nullptr) {
        root->transform_->parent_ = parent;
        scene = parent->gameObject().scene_;
        parent->children_.push_back(std::move(root));
    } else {
        scene = &scenes_.ActiveScene();
        scene->roots_.push_back(std::move(root));
    }
    // Parent, owner and scene are all set before RefreshActive, so code run on waking finds the
    // copy in its final place.
    ref.SetSceneRecursive(scene);
    ref.RefreshActive();
    return ref;
}

}  // namespace platform
