/*
 * Walks a tree from the root down, letting each parent settle its children's rectangles before
 * those children lay out their own.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

void Fit(const GameObject& object) {
    object.ForEachComponent<ContentSizeFitter>([](ContentSizeFitter& fitter) {
        if (fitter.enabled()) fitter.Fit();
    });
}

// Fits only the children, never node itself, which is why RebuildTree fits the root separately.
// The group runs after the fitters and may overwrite the sizes they set.
void Visit(RectTransform& node) {
    const GameObject& object = node.gameObject();
    for (int i = 0; i < node.childCount(); ++i) {
        const GameObject& child = node.GetChild(i).gameObject();
        if (child.activeInHierarchy()) Fit(child);
    }
    object.ForEachComponent<LayoutGroup>([](LayoutGroup& group) {
        if (!group.enabled()) return;
        // The width goes first because a child's height can depend on it.
        group.SetLayout(0);
        group.SetLayout(1);
    });
    for (int i = 0; i < node.childCount(); ++i) {
        auto* child = RectTransform::Of(&node.GetChild(i));
        if (child != nullptr && child->gameObject().activeInHierarchy()) Visit(*child);
    }
}

}  // namespace

void LayoutRebuilder::RebuildTree(RectTransform& root) {
    if (!root.gameObject().activeInHierarchy()) return;
    Fit(root.gameObject());
    Visit(root);
}

}  // namespace platform
