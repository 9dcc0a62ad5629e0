/*
 * Turns the screen's safe area into anchor fractions of the parent rectangle and zeroes both
 * offsets, so the rectangle's edges land on the anchors. LateUpdate compares the screen with the
 * values kept by the last Apply and lays out again only on a difference.
 */
#include "platform/ui/SafeArea.h"

#include <algorithm>

#include "platform/input/Screen.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void SafeArea::AnchorsFor(Rect safe, Vector2 screen, Vector2& anchorMin, Vector2& anchorMax) {
    if (screen.x <= 0 || screen.y <= 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        return;
    }
    anchorMin = {std::clamp(safe.x / screen.x, 0.0f, 1.0f), std::clamp(safe.y / screen.y, 0.0f, 1.0f)};
    anchorMax = {std::clamp((safe.x + safe.width) / screen.x, 0.0f, 1.0f),
                 std::clamp((safe.y + safe.height) / screen.y, 0.0f, 1.0f)};
}

void SafeArea::Apply() {
    auto* rect = RectTransform::Of(&transform());
    if (rect == nullptr) return;
    const Rect safe = Screen::safeArea();
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Vector2 min, max;
    AnchorsFor(safe, screen, min, max);
    // The offsets are measured from the anchors, so the anchors must be in place before the
    // offsets are zeroed.
    rect->SetAnchors(min, max);
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    applied_ = safe;
    screen_ = screen;
}

void SafeArea::LateUpdate() {
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (Screen::safeArea() != applied_ || screen != screen_) Apply();
}

}  // namespace platform
