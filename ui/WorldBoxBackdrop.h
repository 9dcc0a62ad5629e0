#pragma once
// Keeps a HUD panel behind a box of the world (the opponent board's cards):
// after each frame's moves the box's corners, as the main camera shows them,
// become the panel's rectangle, widened by a margin in canvas units. The
// panel sits under a canvas rectangle and is centred on its parent's centre.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Transform;
}

class WorldBoxBackdrop : public platform::Component {
public:
    platform::Transform* target = nullptr;  // the box's origin; its scale sizes the box
    platform::Rect box;                     // in the target's local units
    float margin = 10;

    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
};
