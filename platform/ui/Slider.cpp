#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ObjectMap.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Slider::Slider(const Slider& other)
    : Selectable(other),
      fillRect(other.fillRect),
      handleRect(other.handleRect),
      direction_(other.direction_),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      wholeNumbers_(other.wholeNumbers_),
      value_(other.value_) {}

void Slider::RemapReferences(const ObjectMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::nearbyint(v);  // halves to even, as the value fields of the game expect
    return v;
}

void Slider::Set(float v, bool sendCallback) {
    const float next = ClampValue(v);
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(value_);
}

void Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
}
void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(Lerp(minValue_, maxValue_, std::clamp(v, 0.0f, 1.0f))); }

void Slider::UpdateVisuals() {
    const int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float n = normalizedValue();
    auto set = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    if (fillRect) {
        Vector2 min{0, 0}, max{1, 1};
        if (reversed) set(min, 1 - n);
        else set(max, n);
        fillRect->SetAnchors(min, max);
    }
    if (handleRect) {
        Vector2 min{0, 0}, max{1, 1};
        set(min, reversed ? 1 - n : n);
        set(max, reversed ? 1 - n : n);
        handleRect->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(Vector2 screen) {
    const RectTransform* area = nullptr;
    if (fillRect) area = RectTransform::Of(fillRect->parent());
    if (area == nullptr && handleRect) area = RectTransform::Of(handleRect->parent());
    if (area == nullptr) area = RectTransform::Of(&transform());
    if (area == nullptr) return;
    Vector2 local;
    if (!area->WorldToLocalPoint(screen, local)) return;
    const Rect r = area->rect();
    const int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    const float length = axis == 0 ? r.width : r.height;
    if (length <= 0) return;
    float n = std::clamp(((axis == 0 ? local.x - r.x : local.y - r.y)) / length, 0.0f, 1.0f);
    if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(data.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(data.position);
}

}  // namespace platform
