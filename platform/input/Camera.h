#pragma once
// An orthographic camera looking down the z axis at the world. Its transform's
// position is the centre of the view; the orthographic size is half the view's
// height in world units, and the width follows the screen's aspect. Screen
// points are pixels from the bottom-left corner (as Input reports them); a
// screen point's z is the distance in front of the camera.
//
// The main camera is the first one made (among the enabled ones on active
// objects) that is marked main; cameras are marked main unless told otherwise.

#include <vector>

#include "platform/core/Math.h"
#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

class Camera : public ComponentOf<Camera> {
public:
    Camera() = default;

    static Camera* main();
    // Every enabled camera of the current engine, in creation order.
    static std::vector<Camera*> allCameras();

    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    bool isMain() const { return isMain_; }
    void SetMain(bool main) { isMain_ = main; }
    // What the view shows where nothing is drawn.
    Color backgroundColor{0.10f, 0.10f, 0.12f, 1.0f};

    // Width over height of the screen.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

    std::uint64_t serial() const { return serial_.value(); }

protected:
    void OnEnable() override { ComponentRegistry<Camera>::Add(*this); }
    void OnDisable() override { ComponentRegistry<Camera>::Remove(*this); }
    void OnDestroy() override { ComponentRegistry<Camera>::Remove(*this); }

private:
    float orthographicSize_ = 5.0f;
    bool isMain_ = true;
    CreationSerial serial_;
};

}  // namespace platform
