#pragma once
// A rectangle that point hit tests find: `size` in the object's local units,
// centred on `offset` from the object's origin, and turned and scaled with the
// object (the box is the projection of its transform onto the screen plane, so
// a card half turned about y is half as wide). It answers tests while it is
// enabled on an active object, on its object's layer.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

class BoxCollider2D : public ComponentOf<BoxCollider2D> {
public:
    BoxCollider2D() = default;

    Vector2 size{1, 1};
    Vector2 offset{0, 0};

    // The world point (x, y) lies inside the box; z is ignored.
    bool OverlapPoint(Vector2 world) const;
    // The world corners, bottom-left first, counter-clockwise.
    void GetWorldCorners(Vector2 out[4]) const;

    std::uint64_t serial() const { return serial_.value(); }

protected:
    void OnEnable() override { ComponentRegistry<BoxCollider2D>::Add(*this); }
    void OnDisable() override { ComponentRegistry<BoxCollider2D>::Remove(*this); }
    void OnDestroy() override { ComponentRegistry<BoxCollider2D>::Remove(*this); }

private:
    CreationSerial serial_;
};

}  // namespace platform
