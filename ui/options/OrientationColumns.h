#pragma once
// A grid of equal cells whose column count and cell size follow the
// orientation: one column of wide rows in portrait, two in landscape, set
// when it wakes and whenever the screen turns.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class GridLayoutGroup;
}

class OrientationColumns : public platform::Component {
public:
    platform::GridLayoutGroup* grid = nullptr;
    int portraitColumns = 1;
    int landscapeColumns = 2;
    platform::Vector2 portraitCell;
    platform::Vector2 landscapeCell;

    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};
