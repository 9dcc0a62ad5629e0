/*
 * Turns the frame's mouse state into handler calls on scene objects. A hook in the engine's input
 * stage runs Process, which refreshes the canvases and then handles press, move, release, hover
 * and scroll in that order, with targets found by raycasts from the top canvas down. The press,
 * move, release and hover steps share pointer_, so handlers see what earlier steps left there.
 * Objects remembered between calls are held with a liveness token, because they may be destroyed
 * in the meantime. Of several event systems, only the one enabled last handles input.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"

namespace platform {

namespace {

// Shared by all event systems, so a later enable has a larger number.
std::uint64_t& EnableCounter() {
    static std::uint64_t counter = 0;
    return counter;
}

// Calls fn on every handler of type H on the object; true when there was one.
template <class H, class Fn>
bool Execute(GameObject* object, Fn fn) {
    // Null is accepted, so callers can pass on a target that was not found or has gone.
    if (object == nullptr) return false;
    bool handled = false;
    // The count is read again each round, so a handler may add components to the object.
    for (int i = 0; i < object->componentCount(); ++i) {
        Component& c = object->GetComponentAt(i);
        auto* handler = dynamic_cast<H*>(&c);
        if (handler == nullptr || !c.isActiveAndEnabled()) continue;
        fn(*handler);
        handled = true;
    }
    return handled;
}

// The first object at or above `object` with a handler of type H.
template <class H>
GameObject* HandlerUp(GameObject* object) {
    // Only looks and calls nothing. Disabled handlers are passed over, so the climb can go on to a
    // parent.
    for (GameObject* o = object; o != nullptr;) {
        for (int i = 0; i < o->componentCount(); ++i) {
            Component& c = o->GetComponentAt(i);
            if (dynamic_cast<H*>(&c) && c.isActiveAndEnabled()) return o;
        }
        Transform* parent = o->transform().parent();
        o = parent ? &parent->gameObject() : nullptr;
    }
    return nullptr;
}

// Only the nearest object with an active handler is called; the event does not go on to that
// object's parents.
template <class H, class Fn>
GameObject* ExecuteUp(GameObject* object, Fn fn) {
    GameObject* target = HandlerUp<H>(object);
    Execute<H>(target, fn);
    return target;
}

// Collects a graphic only when it is a raycast target under the point, no canvas group lets the
// pointer through and the masks let the point pass.
class HitCollector : public CanvasVisitor {
public:
    HitCollector(Vector2 p, std::vector<Graphic*>& found) : point(p), hits(found) {}
    void Visit(Graphic& g) override {
        if (!g.raycastTarget || !g.Raycast(point)) return;
        if (!CanvasGroup::Resolve(g.gameObject()).blocksRaycasts) return;
        if (!RectMask2D::PassesMasks(g.gameObject(), point)) return;
        hits.push_back(&g);
    }
    Vector2 point;
    std::vector<Graphic*>& hits;  // in draw order
};

// Each step starts from the parent, because Canvas::Of looks at the given object first and would
// find the same enabled canvas again without end.
bool InsideRaycastingCanvases(const Canvas& batch) {
    for (const Canvas* c = &batch; c != nullptr;) {
        if (!c->raycasting) return false;
        const Transform* parent = c->transform().parent();
        c = parent ? Canvas::Of(parent->gameObject()) : nullptr;
    }
    return true;
}

// The raycast targets hit on one sorting-root canvas, in draw order, into
// `hits`; none when it or a canvas above it takes no raycasts.
void HitsOn(Canvas& batch, Vector2 point, std::vector<Graphic*>& hits) {
    hits.clear();
    if (!InsideRaycastingCanvases(batch)) return;
    HitCollector collector(point, hits);
    WalkCanvas(batch, collector);
}

}  // namespace

// The weak token does not keep the object alive. Null gets an empty token, which counts as
// expired.
EventSystem::ObjectRef::ObjectRef(GameObject* o) : object(o), alive(o ? o->AliveToken() : std::weak_ptr<const bool>{}) {}

// Picks the enabled system with the largest enable number, or null when there is no engine or no
// enabled system.
EventSystem* EventSystem::current() {
    const Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return nullptr;
    static std::vector<EventSystem*> live;  // kept for its buffer
    ComponentRegistry<EventSystem>::Collect(*engine, live);
    EventSystem* best = nullptr;
    for (EventSystem* e : live)
        if (best == nullptr || e->enabledAt_ > best->enabledAt_) best = e;
    return best;
}

bool EventSystem::IsPointerOverUI() {
    const EventSystem* e = current();
    return e != nullptr && e->IsPointerOverGameObject();
}

// The hook stays from here to OnDestroy, even while the component is disabled, so Process checks
// for itself whether it may act.
void EventSystem::Awake() {
    Engine& e = gameObject().engine();
    Input::Install(e);  // the latch runs before this hook
    tween::Install(e);  // selectables fade their tints
    hookId_ = e.AddFrameHook(FrameStage::Input, [this] { Process(); });
}

void EventSystem::OnEnable() {
    // A fresh number on each enable, so switching an older system off and on makes it the current
    // one.
    enabledAt_ = ++EnableCounter();
    ComponentRegistry<EventSystem>::Add(*this);
}

void EventSystem::OnDisable() { ComponentRegistry<EventSystem>::Remove(*this); }

void EventSystem::OnDestroy() {
    ComponentRegistry<EventSystem>::Remove(*this);
    // The hook's function holds this component's address, so it must not outlive the component.
    if (hookId_ != 0) gameObject().engine().RemoveFrameHook(hookId_);
    hookId_ = 0;
}

// Canvases come bottom first and hits in draw order, so both are read backwards. If a lower canvas
// draws a1 then a2 and a higher one draws b1, the result is b1, a2, a1.
std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<Graphic*> hits;
    std::vector<Canvas*> canvases = Canvas::SortingRootsInDrawOrder();
    std::vector<Graphic*> found;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        HitsOn(**it, screen, found);
        hits.insert(hits.end(), found.rbegin(), found.rend());
    }
    return hits;
}

GameObject* EventSystem::Raycast(Vector2 screen) const {
    // RaycastAll's first hit: the last one drawn on the top-most canvas hit,
    // found in kept buffers (this runs every frame for the hover).
    Canvas::SortingRootsInDrawOrder(canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        HitsOn(**it, screen, hits_);
        if (!hits_.empty()) return &hits_.back()->gameObject();
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
    // A taken press counts until the next Process clears it; otherwise the canvases are hit afresh
    // at the current mouse position.
    if (pressTaken_) return true;
    const Vector3 p = Input::mousePosition();
    return Raycast({p.x, p.y}) != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object) return;
    // Stored before any handler runs, so OnDeselect already sees the new selection and may itself
    // select something else.
    selected_ = ObjectRef(object);
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // Skipped when OnDeselect changed the selection again, so an object no longer selected is not
    // told that it is.
    if (selected_.get() == object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    // Cleared before the check below, so a system that has stopped being current does not go on
    // reporting an old press.
    pressTaken_ = false;
    if (!isActiveAndEnabled() || current() != this) return;
    Canvas::ForceUpdateCanvases();
    const Vector3 p3 = Input::mousePosition();
    const Vector2 position{p3.x, p3.y};
    if (Input::GetMouseButtonDown(0)) {
        GameObject* pressed = Raycast(Input::pressPosition());
        // Remembered before the click runs: a tap (press and release in one
        // frame) may close the very panel it pressed before the game asks.
        pressTaken_ = pressed != nullptr;
        UpdateHover(pressed);  // a touch lands on what it presses
        // Raycasts again, so changes made by the hover handlers just called are taken into
        // account.
        ProcessPress(Input::pressPosition());
    }
    // Not an alternative to the press: with both in one frame, press at x 10 and release at x 40,
    // the move of 30 pixels is still handled and can start a drag before the release ends it.
    if (pressing_) ProcessMove(Input::GetMouseButtonUp(0) ? Input::releasePosition() : position);
    if (pressing_ && Input::GetMouseButtonUp(0)) ProcessRelease(Input::releasePosition());
    // Raycast after the press and release handlers, so the hover follows whatever they opened or
    // closed.
    UpdateHover(Raycast(position));
    const Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.x != 0 || wheel.y != 0) ProcessScroll(position, wheel);
}

// Hover covers the target and all its parents. Going from child A to child B of one panel calls
// exit on A and enter on B, and nothing on the panel, which is in both lists. A null target leaves
// everything.
void EventSystem::UpdateHover(GameObject* target) {
    // Kept buffers: the hover is updated every frame. Handlers may update it
    // again from inside, so each call works on lists of its own when they do.
    std::vector<GameObject*> chain, old;
    chain.swap(hoverChain_);
    old.swap(hoverOld_);
    chain.clear();
    old.clear();
    for (GameObject* o = target; o != nullptr;) {
        chain.push_back(o);
        Transform* parent = o->transform().parent();
        o = parent ? &parent->gameObject() : nullptr;
    }
    // Objects destroyed since the last update drop out here and get no exit call.
    for (const ObjectRef& ref : hovered_)
        if (GameObject* o = ref.get()) old.push_back(o);
    // Set before the exit calls, so those handlers can see where the pointer went.
    pointer_.pointerEnter = target;
    for (GameObject* o : old)
        if (std::find(chain.begin(), chain.end(), o) == chain.end())
            Execute<IPointerExitHandler>(o, [this](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
    for (GameObject* o : chain)
        if (std::find(old.begin(), old.end(), o) == old.end())
            Execute<IPointerEnterHandler>(o, [this](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
    // Unchanged (the common case) keeps the references as they are.
    const bool same = hovered_.size() == chain.size() &&
                      std::equal(chain.begin(), chain.end(), hovered_.begin(),
                                 [](GameObject* o, const ObjectRef& ref) { return ref.get() == o; });
    if (!same) hovered_.assign(chain.begin(), chain.end());
    chain.swap(hoverChain_);
    old.swap(hoverOld_);
}

void EventSystem::ProcessPress(Vector2 position) {
    // Starting afresh also restores useDragThreshold, which a handler may have cleared during the
    // previous press.
    pointer_ = PointerEventData{};
    pointer_.position = pointer_.pressPosition = position;
    pointer_.eligibleForClick = true;
    pressing_ = true;
    GameObject* hit = Raycast(position);
    pointer_.pointerEnter = hit;
    pointer_.rawPointerPress = hit;

    // A press elsewhere than the selection deselects it.
    if (GameObject* selected = selected_.get(); selected && HandlerUp<ISelectHandler>(hit) != selected)
        SetSelectedGameObject(nullptr);

    GameObject* down = ExecuteUp<IPointerDownHandler>(hit, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
    // With no down handler, the nearest click handler takes the press, so that the release can
    // match it against the click target.
    if (down == nullptr) down = HandlerUp<IPointerClickHandler>(hit);
    pressed_ = ObjectRef(down);
    pointer_.pointerPress = down;

    // Looked up apart from the press, so the two can differ: a button inside a draggable list
    // takes the press while the list takes the drag.
    GameObject* drag = HandlerUp<IDragHandler>(hit);
    dragged_ = ObjectRef(drag);
    pointer_.pointerDrag = drag;
    // Called before any move is handled, so a handler can still clear useDragThreshold for this
    // drag.
    Execute<IInitializePotentialDragHandler>(
        drag, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
}

void EventSystem::ProcessMove(Vector2 position) {
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    GameObject* drag = dragged_.get();
    // Both targets are read again on every move, so one destroyed since the press becomes null.
    pointer_.pointerDrag = drag;
    pointer_.pointerPress = pressed_.get();
    if (drag == nullptr) return;
    if (!pointer_.dragging) {
        const Vector2 moved = position - pointer_.pressPosition;
        const float distance = std::sqrt(moved.x * moved.x + moved.y * moved.y);
        // Measured from the press, not the last position, so slow moves add up. With a threshold
        // of 10, three moves of 4 pixels give 4, 8 and 12, and the third starts the drag; its
        // delta is still 4.
        if (pointer_.useDragThreshold && distance < static_cast<float>(pixelDragThreshold)) return;
        Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
        pointer_.dragging = true;
        // A drag taken by another object ends the press: the pressed one gets its up call now and
        // no click later. When one object has both, the press stays and can still become a click.
        if (GameObject* pressed = pressed_.get(); pressed != drag) {
            Execute<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
            pointer_.eligibleForClick = false;
            pressed_ = ObjectRef();
            pointer_.pointerPress = pointer_.rawPointerPress = nullptr;
        }
    }
    if (pointer_.delta.x != 0 || pointer_.delta.y != 0)
        Execute<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::ProcessRelease(Vector2 position) {
    pointer_.position = position;
    GameObject* pressed = pressed_.get();
    pointer_.pointerPress = pressed;
    Execute<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    GameObject* hit = Raycast(position);
    pointer_.pointerEnter = hit;
    // Looked up from what is under the pointer now, so sliding between children of one button
    // still clicks it, while releasing off it does not. A child that took the press itself does
    // not click its parent.
    GameObject* clickTarget = HandlerUp<IPointerClickHandler>(hit);
    // pressed_ is asked again because the up handler may have destroyed the object.
    if (pressed != nullptr && pressed == clickTarget && pointer_.eligibleForClick && pressed_.get())
        Execute<IPointerClickHandler>(pressed, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    if (pointer_.dragging)
        Execute<IEndDragHandler>(dragged_.get(), [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    // Cleared after the handlers, so OnEndDrag still sees the drag in the data. With pressing_
    // false, moves are ignored until the next press.
    pointer_.dragging = false;
    pointer_.eligibleForClick = false;
    pressing_ = false;
    pressed_ = dragged_ = ObjectRef();
    pointer_.pointerPress = pointer_.rawPointerPress = pointer_.pointerDrag = nullptr;
}

void EventSystem::ProcessScroll(Vector2 position, Vector2 delta) {
    // Uses data of its own, so scrolling during a press leaves that press and its drag as they
    // are.
    PointerEventData data;
    data.position = position;
    data.scrollDelta = delta;
    ExecuteUp<IScrollHandler>(Raycast(position), [&data](IScrollHandler& h) { h.OnScroll(data); });
}

}  // namespace platform
