/*
 * Sizes and scales a RectTransform from its parent's current size, on enable and every late
 * update. FitWidthRow remembers the last parent size and waits for a change, while FitInParent
 * recomputes each time. Both do nothing while the parent has no width.
 */
#include "ui/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {

platform::RectTransform* Own(platform::Component& component) {
    return dynamic_cast<platform::RectTransform*>(&component.transform());
}

platform::Vector2 ParentSize(const platform::RectTransform& rect) {
    const auto* parent = dynamic_cast<const platform::RectTransform*>(rect.parent());
    if (!parent) return {0, 0};
    const platform::Rect r = parent->rect();
    return {r.width, r.height};
}

}  // namespace

void FitWidthRow::Apply() {
    platform::RectTransform* rect = Own(*this);
    if (!rect) return;
    const platform::Vector2 parent = ParentSize(*rect);
    if (parent.x <= 0 || (parent.x == applied_.x && parent.y == applied_.y)) return;
    applied_ = parent;
    const float scale = std::min(1.0f, parent.x / designWidth);
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    // Dividing by the scale cancels it on screen: a 960 x 540 parent with design width 1280 gives
    // scale 0.75 and size 1280 x 720, shown as 960 x 540.
    rect->SetSizeDelta({parent.x / scale, parent.y / scale});
    rect->SetAnchoredPosition({0, 0});
    rect->SetLocalScale({scale, scale, 1});
}

void FitInParent::Apply() {
    platform::RectTransform* rect = Own(*this);
    if (!rect) return;
    const platform::Vector2 parent = ParentSize(*rect);
    if (parent.x <= 0) return;
    // Recomputed every frame: a turn of the screen resizes the panel and
    // resets its scale after this component has run.
    const platform::Rect own = rect->rect();
    const platform::Vector2 pos = rect->anchoredPosition();
    // Room on each axis around the anchored centre, as a share of the panel.
    const float roomX = parent.x - 2 * (margin + std::abs(pos.x));
    // The offset counts twice because the nearer edge sets the limit: a parent 720 high, margin 8
    // and offset 20 leave 720 - 56 = 664.
    const float roomY = parent.y - 2 * (margin + std::abs(pos.y));
    float scale = 1.0f;
    if (own.width > 0) scale = std::min(scale, roomX / own.width);
    if (own.height > 0) scale = std::min(scale, roomY / own.height);
    // Room can reach zero or below under a small parent; the floor keeps the panel from vanishing
    // or flipping.
    scale = std::max(scale, 0.1f);
    if (rect->localScale().x != scale || rect->localScale().y != scale) rect->SetLocalScale({scale, scale, 1});
}
