#pragma once
// Walks the widgets of one sorting-root canvas in draw order: each object
// before its children, children in sibling order. Inactive objects, objects
// below a disabled canvas and canvases that sort on their own (drawn as
// separate batches) are left out.

namespace platform {

class Canvas;
class GameObject;
class Graphic;

class CanvasVisitor {
public:
    virtual ~CanvasVisitor() = default;
    virtual void Enter(GameObject& object) { (void)object; }
    virtual void Visit(Graphic& graphic) { (void)graphic; }
    virtual void Leave(GameObject& object) { (void)object; }
};

void WalkCanvas(Canvas& batch, CanvasVisitor& visitor);

}  // namespace platform
