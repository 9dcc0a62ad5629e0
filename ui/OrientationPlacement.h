#pragma once
// Places one widget that serves both orientations: its anchored position
// per orientation, applied when it wakes and whenever the screen turns.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class OrientationPlacement : public platform::Component {
public:
    platform::Vector2 portraitPosition;
    platform::Vector2 landscapePosition;

    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};
