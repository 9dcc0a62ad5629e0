#pragma once
// Clips what is drawn below its object to its rectangle, and keeps the
// pointer from hitting the parts clipped away (a scroll view's viewport).

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;

class RectMask2D : public ComponentOf<RectMask2D> {
public:
    RectMask2D() = default;
    // The screen point lies inside every enabled mask at or above the object.
    static bool PassesMasks(const GameObject& object, Vector2 screen);
};

}  // namespace platform
