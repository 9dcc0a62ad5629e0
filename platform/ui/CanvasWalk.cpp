/*
 * Recurses depth first through one canvas, passing the visitor each object, its active graphics,
 * then its children's.
 */
#include "platform/ui/CanvasWalk.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {

// Both early returns come before Enter, so every Enter has its Leave and a visitor can keep a
// stack.
void Walk(GameObject& object, const Canvas& batch, CanvasVisitor& visitor) {
    if (!object.activeInHierarchy()) return;
    // The batch itself is exempt, or one that overrides the sorting would reject its own object.
    const auto ownBatch = [&](const Canvas& c) { return &c != &batch && (!c.enabled() || c.overrideSorting); };
    if (object.FindComponent<Canvas>(ownBatch) != nullptr) return;
    visitor.Enter(object);
    // By index, so that a component added by a visit cannot break the walk.
    for (int i = 0; i < object.componentCount(); ++i)
        if (auto* g = dynamic_cast<Graphic*>(&object.GetComponentAt(i)); g && g->isActiveAndEnabled()) visitor.Visit(*g);
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i).gameObject(), batch, visitor);
    visitor.Leave(object);
}

}  // namespace

void WalkCanvas(Canvas& batch, CanvasVisitor& visitor) { Walk(batch.gameObject(), batch, visitor); }

}  // namespace platform
