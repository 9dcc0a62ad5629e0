#pragma once
// Fitting a layout authored for the reference shape (720 units on the
// screen's shorter side) to every window from 3:4 to 21:9: a row that needs
// a width shrinks uniformly when the window is narrower and stretches when it
// is wider, and a panel shrinks uniformly until it fits inside its parent.
// Both apply when they wake and whenever the parent's size changes.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class RectTransform;
}

// On a full-width row: the row is at least `designWidth` units wide; under a
// narrower parent it keeps that width and is scaled down to the parent's.
// Its top edge stays on the parent's top edge.
class FitWidthRow : public platform::Component {
public:
    float designWidth = 1280;

    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    platform::Vector2 applied_{-1, -1};
};

// On a panel of fixed size: scaled (never above 1) so that it, at its
// anchored position, stays `margin` units inside every edge of its parent.
class FitInParent : public platform::Component {
public:
    float margin = 8;

    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};
