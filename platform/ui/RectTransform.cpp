/*
 * Places a rectangle relative to its parent through anchors. The position is stored as the
 * Transform's local position, and the anchored position is that minus anchorRef_, the cached
 * anchor point in the parent's space. Sync turns the pending anchored position of a new object
 * into a local one on first use, so position accessors call it first. A change of anchors, pivot,
 * size or parent is passed down, and each child recomputes its own anchorRef_.
 */
#include "platform/ui/RectTransform.h"

#include "platform/input/Plane2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace platform {

RectTransform::RectTransform() {
    isRect_ = true;
    ++UnsyncedCounter();
}

// The copy takes the source's anchored position as pending, to be applied against its own parent,
// and remembers a local position so that Sync can tell whether it was moved in the meantime.
RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      sizeDelta_(other.sizeDelta_),
      pendingAnchored_(other.anchoredPosition()),
      madeLocal_(other.localPosition()) {
    isRect_ = true;
    ++UnsyncedCounter();
}

RectTransform::~RectTransform() {
    if (!synced_) --UnsyncedCounter();
}

long& RectTransform::UnsyncedCounter() {
    static long count = 0;
    return count;
}

std::unique_ptr<Transform> RectTransform::Clone() const {
    return std::unique_ptr<Transform>(new RectTransform(*this));
}

Rect RectTransform::ParentRect() const {
    if (const auto* p = RectTransform::Of(parent())) return p->rect();
    return {};
}

Vector2 RectTransform::ComputeAnchorRef() const {
    const Rect pr = ParentRect();
    // The child's pivot picks the point between the two anchors. In a parent 200 wide with pivot
    // 0.5, x starts at -100; anchors 0.25 to 0.75 with a child pivot of 0 give -100 + 200 * 0.25 =
    // -50.
    return {pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
            pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
}

void RectTransform::Sync() const {
    if (synced_) return;
    MarkSynced();
    auto* self = const_cast<RectTransform*>(this);
    const Vector3 local = localPosition();
    const Vector2 ref = ComputeAnchorRef();
    // An unchanged local position means nobody placed the object directly, so the pending anchored
    // position applies: a ref of (50, -20) and pending (10, 5) give (60, -15).
    if (local == madeLocal_) {
        anchorRef_ = ref;
        self->SetLocalPosition({ref.x + pendingAnchored_.x, ref.y + pendingAnchored_.y, local.z});
    } else {
        anchorRef_ = ref;  // placed by its local position: that stays
    }
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    const Vector3 local = localPosition();
    return {local.x - anchorRef_.x, local.y - anchorRef_.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Sync();
    SetLocalPosition({anchorRef_.x + position.x, anchorRef_.y + position.y, localPosition().z});
}

// Callers read the anchored position before changing anchors or pivot, because an unsynced object
// would otherwise sync against the new values. The anchored position is kept and the local one
// moves.
void RectTransform::AnchorsChanged(Vector2 anchored) {
    anchorRef_ = ComputeAnchorRef();
    SetAnchoredPosition(anchored);
    ChildrenParentRectChanged();
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    const Vector2 ap = anchoredPosition();
    anchorMin_ = anchor;
    AnchorsChanged(ap);
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    const Vector2 ap = anchoredPosition();
    anchorMax_ = anchor;
    AnchorsChanged(ap);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const Vector2 ap = anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    AnchorsChanged(ap);
}

void RectTransform::SetPivot(Vector2 pivot) {
    const Vector2 ap = anchoredPosition();
    pivot_ = pivot;
    AnchorsChanged(ap);
}

void RectTransform::SetSizeDelta(Vector2 size) {
    Sync();
    if (size == sizeDelta_) return;
    sizeDelta_ = size;
    ChildrenParentRectChanged();
}

Vector2 RectTransform::offsetMin() const {
    const Vector2 ap = anchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    const Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and keeps the upper-right one. At width 100 and pivot 0.5, going
// from -50 to -30 makes d 20, the width 80 and the shift 10, so the right edge stays at 10 + 40 =
// 50.
void RectTransform::SetOffsetMin(Vector2 offset) {
    const Vector2 d = offset - offsetMin();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(sizeDelta_ - d);
    SetAnchoredPosition({ap.x + d.x * (1 - pivot_.x), ap.y + d.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    const Vector2 d = offset - offsetMax();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(sizeDelta_ + d);
    SetAnchoredPosition({ap.x + d.x * pivot_.x, ap.y + d.y * pivot_.y});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = ParentRect();
    Vector2 delta = sizeDelta_;
    // sizeDelta holds only what the anchors do not span: 150 wanted in a parent of 200 with
    // anchors 0 to 1 gives -50.
    if (axis == Axis::Horizontal) delta.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else delta.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

Rect RectTransform::rect() const {
    const Rect pr = ParentRect();
    const float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    // The origin is the pivot: a width of 80 with pivot 0.25 runs from -20 to 60.
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Sync();
    const Rect r = rect();
    out[0] = TransformPoint({r.x, r.y, 0});
    out[1] = TransformPoint({r.x, r.y + r.height, 0});
    out[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = TransformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::WorldToLocalPoint(Vector2 world, Vector2& local) const {
    Sync();
    return Plane2D::Of(*this).ToLocal(world, local);
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    Vector2 local;
    if (!WorldToLocalPoint(world, local)) return false;
    return rect().Contains(local);
}

void RectTransform::ChildrenParentRectChanged() {
    for (int i = 0; i < childCount(); ++i)
        if (auto* child = RectTransform::Of(&GetChild(i))) child->ParentRectChanged();
}

void RectTransform::ParentRectChanged() {
    if (!synced_) {
        Sync();
    } else {
        const Vector3 local = localPosition();
        // Must be taken with the old anchorRef_, before the next line replaces it.
        const Vector2 ap{local.x - anchorRef_.x, local.y - anchorRef_.y};
        anchorRef_ = ComputeAnchorRef();
        SetLocalPosition({anchorRef_.x + ap.x, anchorRef_.y + ap.y, local.z});
    }
    ChildrenParentRectChanged();
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    // Tells OnTransformParentChanged which position to preserve while the base call runs.
    parentMove_ = worldPositionStays ? ParentMove::KeepWorld : ParentMove::KeepLocal;
    Transform::SetParent(parent, worldPositionStays);
    parentMove_ = ParentMove::Unknown;
}

void RectTransform::OnTransformParentChanged() {
    const bool keepAnchored = parentMove_ == ParentMove::KeepLocal ||
                              (parentMove_ == ParentMove::Unknown && !synced_);
    if (keepAnchored) {
        const Vector3 local = localPosition();
        // An unsynced object has no valid anchorRef_ yet, so its pending value is used instead.
        const Vector2 ap = synced_ ? Vector2{local.x - anchorRef_.x, local.y - anchorRef_.y} : pendingAnchored_;
        anchorRef_ = ComputeAnchorRef();
        SetLocalPosition({anchorRef_.x + ap.x, anchorRef_.y + ap.y, local.z});
    } else {
        anchorRef_ = ComputeAnchorRef();  // the world pose stayed: the anchored position follows
    }
    MarkSynced();
    ChildrenParentRectChanged();
}

RectTransform& CreateUiObject(std::string name, Transform* parent) {
    GameObject& object = CreateGameObject<RectTransform>(std::move(name), parent);
    return static_cast<RectTransform&>(object.transform());
}

}  // namespace platform
