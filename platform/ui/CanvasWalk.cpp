#include "platform/ui/CanvasWalk.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {

void Walk(GameObject& object, const Canvas& batch, CanvasVisitor& visitor) {
    if (!object.activeInHierarchy()) return;
    for (Canvas* c : object.GetComponents<Canvas>()) {
        if (c == &batch) continue;
        if (!c->enabled() || c->overrideSorting) return;
    }
    visitor.Enter(object);
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) visitor.Visit(*g);
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i).gameObject(), batch, visitor);
    visitor.Leave(object);
}

}  // namespace

void WalkCanvas(Canvas& batch, CanvasVisitor& visitor) { Walk(batch.gameObject(), batch, visitor); }

}  // namespace platform
