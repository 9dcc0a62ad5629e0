#pragma once
// A view of a larger content rectangle, moved by dragging and by the wheel.
// The content is a child of the viewport (the scroll rect's own rectangle
// unless wired; give it a RectMask2D to clip). Normalised positions run 0..1
// per axis: 0 shows the content's left or bottom edge, 1 its right or top
// edge; they are clamped. Movement:
//  - Clamped: the content never leaves the viewport's edges;
//  - Elastic: it may be pulled past them with resistance and springs back
//    (over `elasticity` seconds) once released;
//  - Unrestricted: no limits.
// With inertia, content released while moving glides on and slows down: its
// speed is multiplied by `decelerationRate` every second, and it stops below
// one canvas unit per second, at a clamped edge, or when pressed again.
// Elastic content that glides past an edge springs back from there.
// A content smaller than the viewport stays where its pivot puts it.

#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class ObjectMap;
class RectTransform;

class ScrollRect : public ComponentOf<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollRect() = default;

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds to spring back, roughly
    // Canvas units per wheel notch; 0 (the default) moves one row of the
    // content, the step between its first children, as desktop lists do.
    float scrollSensitivity = 0.0f;
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second
    UiEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    // Stops a glide or a spring-back in progress.
    void StopMovement();
    // The content's speed (canvas units per second): while dragged, the
    // recent drag speed; after release, the glide or the spring-back.
    Vector2 velocity() const { return velocity_; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void LateUpdate() override;
    void RemapReferences(const ObjectMap& map) override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* ViewRect() const;
    Bounds ViewBounds() const;
    float NotchLength(bool vertical) const;
    // The content's rectangle in the viewport's units, widened to the view
    // around the content's pivot where it is smaller.
    Bounds ContentBounds() const;
    // How far the content must move (after moving by delta) to sit within bounds.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;
    bool LocalPoint(Vector2 screen, Vector2& local) const;

    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Vector2 velocity_;
    Vector2 prevPosition_;  // the content's position at the end of the last frame
    Vector2 lastNormalized_{-1, -1};
};

}  // namespace platform
