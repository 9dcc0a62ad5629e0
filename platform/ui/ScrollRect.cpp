/*
 * Moves a content rectangle inside a view by changing its anchored position. Drags, the wheel, the
 * normalised setters and LateUpdate all end in SetContentAnchoredPosition, which holds locked axes
 * still and raises onValueChanged. Limits come from CalculateOffset, which compares ViewBounds
 * with ContentBounds, both in the view's local units. A drag places the content straight from the
 * pointer while LateUpdate measures its speed in velocity_; once dragging_ is cleared, LateUpdate
 * uses that speed for the glide, the spring-back or the stop at an edge.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Resistance to pulling past an edge: the further, the harder.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float sign = overStretching < 0 ? -1.0f : 1.0f;
    // The result approaches viewSize without reaching it. Pulled 100 past the edge of a view 200
    // long, 100 * 0.55 / 200 is 0.275, and (1 - 1 / 1.275) * 200 shows about 43.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring towards target (the usual smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) by a polynomial; it stays between 0 and 1 for positive x, so a long
    // frame cannot make the spring blow up.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the output has crossed the target from the side it started on; it then lands there
    // with no speed, so the spring does not swing past.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

}  // namespace

void ScrollRect::RemapReferences(const ObjectMap& map) {
    map.Remap(content);
    map.Remap(viewport);
}

RectTransform* ScrollRect::ViewRect() const {
    return viewport ? viewport : RectTransform::Of(&transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* view = ViewRect();
    if (view == nullptr) return {};
    const Rect r = view->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* view = ViewRect();
    if (view == nullptr || content == nullptr) return {};
    Vector3 corners[4];
    // The corners go through world space so that the content's own scale and rotation count; the
    // result is the upright box around them in the view's units.
    content->GetWorldCorners(corners);
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const Vector3& c : corners) {
        Vector2 local;
        if (!view->WorldToLocalPoint({c.x, c.y}, local)) return {};
        b.min = {std::min(b.min.x, local.x), std::min(b.min.y, local.y)};
        b.max = {std::max(b.max.x, local.x), std::max(b.max.y, local.y)};
    }
    const Bounds v = ViewBounds();
    const Vector2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // Smaller content is treated as if it filled the view, with its pivot fixing where it
        // rests. In a view of 0..100, content at 60..100 with pivot 1 has an excess of 60, so the
        // centre goes from 80 to 50 and the bounds become 0..100: already in place.
        const float excess = At(v.size(), axis) - At(b.size(), axis);
        if (excess <= 0) continue;
        const float centre = (At(b.min, axis) + At(b.max, axis)) * 0.5f - excess * (At(pivot, axis) - 0.5f);
        const float half = At(v.size(), axis) * 0.5f;
        At(b.min, axis) = centre - half;
        At(b.max, axis) = centre + half;
    }
    return b;
}

// Delta is in anchored units and the bounds are in the view's, so adding them relies on the
// content being a direct child of the view.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds();
    const bool moves[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!moves[axis]) continue;
        const float min = At(c.min, axis) + At(delta, axis);
        const float max = At(c.max, axis) + At(delta, axis);
        const float minOffset = At(v.min, axis) - min;
        const float maxOffset = At(v.max, axis) - max;
        // ContentBounds is at least as large as the view, so a gap can open at one end only. With
        // a view of 0..100 and content at 0..300, a delta of 20 leaves a gap at the lower end and
        // gives -20.
        if (minOffset < -0.001f) At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f) At(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    if (content == nullptr) return;
    const Vector2 current = content->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    content->SetAnchoredPosition(position);
    // Normalised values are clamped, so content pulled further past an edge moves without an
    // event. lastNormalized_ starts at -1, outside the range, so the first move is reported.
    const Vector2 now = normalizedPosition();
    if (now != lastNormalized_) {
        lastNormalized_ = now;
        onValueChanged.Invoke(now);
    }
}

float ScrollRect::Normalized(int axis) const {
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds();
    const float hidden = At(c.size(), axis) - At(v.size(), axis);
    if (hidden <= 0.001f) return At(v.min, axis) > At(c.min, axis) + 0.001f ? 1.0f : 0.0f;
    return std::clamp((At(v.min, axis) - At(c.min, axis)) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetNormalized(float value, int axis) {
    if (content == nullptr) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds();
    const float hidden = At(c.size(), axis) - At(v.size(), axis);
    // The inverse of Normalized: with 200 hidden and a view starting at 0, a value of 0.25 wants
    // the content's lower edge at -50.
    const float wantedMin = At(v.min, axis) - value * hidden;
    Vector2 position = content->anchoredPosition();
    At(position, axis) += wantedMin - At(c.min, axis);
    const bool wasMoving[2] = {horizontal, vertical};
    // Setting a position works on either axis, whichever way the view scrolls.
    horizontal = vertical = true;
    SetContentAnchoredPosition(position);
    horizontal = wasMoving[0];
    vertical = wasMoving[1];
    velocity_ = {};
}

Vector2 ScrollRect::normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    // Each axis is applied on its own, so listeners may be called twice, the first time with the
    // new x and the old y.
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalized(value, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }
void ScrollRect::StopMovement() { velocity_ = {}; }

bool ScrollRect::LocalPoint(Vector2 screen, Vector2& local) const {
    const RectTransform* view = ViewRect();
    return view != nullptr && view->WorldToLocalPoint(screen, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || content == nullptr) return;
    if (!LocalPoint(data.position, pointerStartLocal_)) return;
    // OnDrag adds the pointer's whole travel to this start instead of summing steps, so a pull
    // past an edge leaves no drift when the pointer returns.
    contentStartPosition_ = content->anchoredPosition();
    prevPosition_ = contentStartPosition_;
    velocity_ = {};
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || data.button != PointerEventData::InputButton::Left || content == nullptr) return;
    Vector2 local;
    if (!LocalPoint(data.position, local)) return;
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;  // back to the edge (nothing for unrestricted)...
    if (movementType == MovementType::Elastic) {  // ...then part of the way out again
        const Bounds v = ViewBounds();
        // The offset points back inside, so subtracting the damped part leads out again: 100 past
        // the edge gives an offset of -100, and in a view 200 long the content ends about 43
        // outside.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, v.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, v.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (content == nullptr) return;
    Vector2 delta = data.scrollDelta;
    delta.y = -delta.y;  // the wheel away shows what is above: the content moves down
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    velocity_ = {};  // the wheel moves by whole notches, never glides
    const Vector2 notch = {NotchLength(false), NotchLength(true)};
    Vector2 position = content->anchoredPosition() + Vector2{delta.x * notch.x, delta.y * notch.y};
    // Elastic content may overshoot here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

float ScrollRect::NotchLength(bool alongY) const {
    if (scrollSensitivity > 0) return scrollSensitivity;
    // The smallest step from the first shown child to a later one along the
    // axis: a list's row pitch, a grid's row (its next cells share the row).
    const RectTransform* first = nullptr;
    float step = 0;
    const int count = std::min(content->childCount(), 64);
    for (int i = 0; i < count; ++i) {
        const auto* child = dynamic_cast<const RectTransform*>(&content->GetChild(i));
        if (child == nullptr || !child->gameObject().activeSelf()) continue;
        if (first == nullptr) {
            first = child;
            continue;
        }
        const Vector2 d = child->anchoredPosition() - first->anchoredPosition();
        const float along = std::fabs(alongY ? d.y : d.x);
        // With shown cells at y 0, 0, -40 and -80 the distances are 0, 40 and 80: the 0 is skipped
        // and the step is 40.
        if (along > 0.5f && (step == 0 || along < step)) step = along;
    }
    if (step > 0) return step;
    if (first != nullptr) {
        const Rect box = first->rect();
        const float size = alongY ? box.height : box.width;
        if (size > 0) return size;
    }
    // No rows to measure: a tenth of the view.
    const Vector2 view = ViewBounds().size();
    return std::max(1.0f, (alongY ? view.y : view.x) / 10);
}

void ScrollRect::LateUpdate() {
    if (content == nullptr) return;
    const float dt = Time::unscaledDeltaTime();
    if (dragging_) {
        // The drag speed, smoothed over the last few frames, so that a pointer
        // held still before release lets go without a glide.
        if (inertia && dt > 0) {
            const Vector2 frameVelocity = (content->anchoredPosition() - prevPosition_) * (1.0f / dt);
            // At 60 frames a second each frame moves the speed a sixth of the way; frames of 0.1
            // seconds or longer replace it outright.
            const float blend = std::min(1.0f, dt * 10.0f);
            velocity_ = velocity_ + (frameVelocity - velocity_) * blend;
        }
        prevPosition_ = content->anchoredPosition();
        return;
    }
    const Vector2 offset = CalculateOffset({0, 0});
    if (offset.x == 0 && offset.y == 0 && velocity_.x == 0 && velocity_.y == 0) {
        prevPosition_ = content->anchoredPosition();
        return;
    }
    Vector2 position = content->anchoredPosition();
    const bool moves[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!moves[axis]) {
            At(velocity_, axis) = 0;
            continue;
        }
        if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
            // Past an edge: spring back, starting from the glide's speed.
            const float target = At(position, axis) + At(offset, axis);
            At(position, axis) = SmoothDamp(At(position, axis), target, At(velocity_, axis), elasticity, dt);
            // The spring only nears its target, so the last hundredth of a unit is closed here,
            // which lets the early return above take over.
            if (std::fabs(At(position, axis) - target) < 0.01f) {
                At(position, axis) = target;
                At(velocity_, axis) = 0;
            }
        } else if (inertia) {
            // The power makes the slowing independent of the frame rate: at 0.135, a speed of 1000
            // falls to 135 after one second however it is divided into frames.
            At(velocity_, axis) *= std::pow(decelerationRate, dt);
            if (std::fabs(At(velocity_, axis)) < 1.0f) At(velocity_, axis) = 0;
            At(position, axis) += At(velocity_, axis) * dt;
        } else {
            At(velocity_, axis) = 0;
        }
    }
    if (movementType == MovementType::Clamped) {
        // Never outside: content that shrank, or a glide that reached an edge, stops there.
        const Vector2 back = CalculateOffset(position - content->anchoredPosition());
        position = position + back;
        if (back.x != 0) velocity_.x = 0;
        if (back.y != 0) velocity_.y = 0;
    }
    SetContentAnchoredPosition(position);
    prevPosition_ = content->anchoredPosition();
}

}  // namespace platform
