#pragma once
// A transform laid out in its parent's rectangle. The anchors (0..1 of the
// parent rectangle, min and max) mark a reference area in the parent; the
// rectangle's size is that area's size plus sizeDelta, and its pivot (0..1 of
// its own rectangle) sits at anchoredPosition from the anchors' reference
// point (the point of the anchor area the pivot would take). Under a parent
// that is not a RectTransform the parent rectangle is an empty one at the
// parent's origin, so anchoredPosition is the local position and sizeDelta the
// size.
//
// The local position is kept in step: moving or resizing a parent rectangle
// moves its children so that their anchored positions stay, while setting
// the local position directly (a tween, a drag) moves the anchored position
// with it. Units are the canvas's reference units; under an overlay canvas
// the world space is the screen, in pixels from the bottom-left corner.

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

namespace platform {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform();
    ~RectTransform() override;

    // The transform as a rectangle, or null (a dynamic_cast without its cost).
    static RectTransform* Of(Transform* t) { return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr; }
    static const RectTransform* Of(const Transform* t) {
        return t && t->isRectTransform() ? static_cast<const RectTransform*>(t) : nullptr;
    }
    // Rectangles of the process not yet brought in line with their parent
    // (see Sync); while there are none, a sync of a tree has nothing to do.
    static long unsyncedCount() { return UnsyncedCounter(); }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 pivot);
    void SetSizeDelta(Vector2 size);
    void SetAnchoredPosition(Vector2 position);
    // The lower-left corner's offset from the lower-left anchor, and the
    // upper-right corner's from the upper-right anchor.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 offset);
    void SetOffsetMax(Vector2 offset);
    // Makes the rectangle `size` long on one axis, anchors kept.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local units around the pivot: x, y its lower-left corner.
    Rect rect() const;
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // A world (under an overlay canvas: screen) point in this rectangle's
    // local units; false when the rectangle is seen edge on.
    bool WorldToLocalPoint(Vector2 world, Vector2& local) const;
    bool ContainsWorldPoint(Vector2 world) const;

    // As Transform::SetParent; with worldPositionStays false the anchored
    // position is kept (the new parent's anchors place the object). Moves made
    // through a plain Transform keep the world pose, except for an object not
    // yet laid out (just made or copied), which keeps its anchored position.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // Brings the local position in line with the parent rectangle if that has
    // not happened since the object was made or copied (the canvas does this
    // for every rectangle before it lays out, draws or hit-tests).
    void Sync() const;

    std::unique_ptr<Transform> Clone() const override;

protected:
    RectTransform(const RectTransform& other);
    void OnTransformParentChanged() override;

private:
    Rect ParentRect() const;
    Vector2 ComputeAnchorRef() const;
    static long& UnsyncedCounter();
    void MarkSynced() const {
        if (!synced_) --UnsyncedCounter();
        synced_ = true;
    }
    // The anchors or pivot changed: keep the anchored position.
    void AnchorsChanged(Vector2 anchoredPosition);
    // This rectangle changed size or place within itself: tell the children.
    void ChildrenParentRectChanged();
    // The parent rectangle changed: keep the anchored position.
    void ParentRectChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    // The anchors' reference point in the parent last applied to the local position.
    mutable Vector2 anchorRef_;
    mutable bool synced_ = false;
    // Until synced: the anchored position to take (a copy's), and the local
    // position the object was made with (a different one was set directly).
    mutable Vector2 pendingAnchored_;
    mutable Vector3 madeLocal_;
    enum class ParentMove { Unknown, KeepWorld, KeepLocal };
    ParentMove parentMove_ = ParentMove::Unknown;
};

// A new active object with a RectTransform, as the last child of parent.
RectTransform& CreateUiObject(std::string name, Transform* parent);

}  // namespace platform
