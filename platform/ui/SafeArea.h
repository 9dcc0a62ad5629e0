#pragma once
// Fits its rectangle to the screen's safe area. Meant for a full-screen child
// of a canvas: its anchors become the safe area's share of the screen (offsets
// zero), and they follow the safe area and the screen size whenever either
// changes.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class SafeArea : public ComponentOf<SafeArea> {
public:
    SafeArea() = default;

    // Anchors for a safe area on a screen of this size (0..1, clamped).
    static void AnchorsFor(Rect safeArea, Vector2 screenSize, Vector2& anchorMin, Vector2& anchorMax);
    // Applies the current safe area now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override;

private:
    Rect applied_{-1, -1, -1, -1};
    Vector2 screen_{-1, -1};
};

}  // namespace platform
