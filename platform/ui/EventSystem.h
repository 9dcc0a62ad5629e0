#pragma once
// Routes the primary pointer to the widgets. Once per frame, right after the
// input snapshot is latched (so before any Update), it refreshes the canvases
// and then:
//  - finds the top-most raycast target under the pointer: canvases from the
//    highest sorting order down (equal orders: later in the hierarchy on
//    top), within a canvas the graphic drawn last; graphics under a canvas
//    group that does not block raycasts, or clipped away by a mask, are passed
//    through;
//  - sends enter and exit as the pointer moves over objects;
//  - on a press, sends pointer down to the first object up from the hit that
//    takes it, and selects that object when it is a selectable;
//  - when the pointer moves past pixelDragThreshold while pressed over
//    something draggable, starts a drag; the pressed object, if it is not the
//    dragged one, gets pointer up and loses its click;
//  - on release, sends pointer up, and a click when the release hit the same
//    object the press went to; ends any drag;
//  - sends the wheel to the first scroll handler under the pointer.
// A press and release in one frame (a tap) is handled as press, then release.
//
// The game's own pointer handling asks IsPointerOverGameObject() (or the
// static IsPointerOverUI()) first, so a tap on a widget never reaches what is
// behind the canvases, even when the tap's own click took the widget away in
// the same frame.

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class Canvas;
class Graphic;

class EventSystem : public Component {
public:
    EventSystem() = default;

    // The event system that handles the current engine's pointer: the most
    // recently enabled one.
    static EventSystem* current();
    // current() and the pointer is over a raycast target.
    static bool IsPointerOverUI();

    int pixelDragThreshold = 10;

    // The pointer is over a raycast target, or this frame's press landed on
    // one when the widgets took it (the widget may be gone since, hidden by
    // that very press's click).
    bool IsPointerOverGameObject() const;
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object (OnDeselect) and selects the new (OnSelect).
    void SetSelectedGameObject(GameObject* object);

    // Raycast targets under the point, top-most first.
    std::vector<Graphic*> RaycastAll(Vector2 screen) const;
    // The object of the top-most raycast target, or null.
    GameObject* Raycast(Vector2 screen) const;

    // One frame of pointer handling (the engine's input stage runs it).
    void Process();

    std::uint64_t serial() const { return serial_.value(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // A pointer to an object that may be destroyed while it is held.
    struct ObjectRef {
        GameObject* object = nullptr;
        std::weak_ptr<const bool> alive;
        ObjectRef() = default;
        ObjectRef(GameObject* o);
        GameObject* get() const { return object && !alive.expired() ? object : nullptr; }
    };

    void UpdateHover(GameObject* target);
    void ProcessPress(Vector2 position);
    void ProcessMove(Vector2 position);
    void ProcessRelease(Vector2 position);
    void ProcessScroll(Vector2 position, Vector2 delta);

    int hookId_ = 0;
    PointerEventData pointer_;
    ObjectRef pressed_, dragged_, selected_;
    std::vector<ObjectRef> hovered_;  // the hovered object and its parents, deepest first
    // Buffers kept for the per-frame raycast and hover.
    mutable std::vector<Canvas*> canvases_;
    mutable std::vector<Graphic*> hits_;
    std::vector<GameObject*> hoverChain_, hoverOld_;
    bool pressing_ = false;
    bool pressTaken_ = false;  // this frame's press landed on a raycast target
    CreationSerial serial_;
    std::uint64_t enabledAt_ = 0;
};

}  // namespace platform
