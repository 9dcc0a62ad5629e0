/*
 * Converts between screen pixels and world units for a view centred on the camera's transform, and
 * picks the main camera from the registry of enabled ones. Both conversions scale by
 * pixelsPerUnit, so they undo each other while the orthographic size is above zero.
 */
#include "platform/input/Camera.h"

#include "platform/input/Screen.h"
#include "platform/scene/Transform.h"

namespace platform {

Camera* Camera::main() {
    // The first made of the main cameras; read every frame, so from a kept list.
    const Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return nullptr;
    // Kept between calls to reuse its storage; Collect refills it without an order, hence the
    // serial comparison below.
    static std::vector<Camera*> live;
    ComponentRegistry<Camera>::Collect(*engine, live);
    Camera* first = nullptr;
    for (Camera* camera : live)
        if (camera->isMain_ && (first == nullptr || camera->serial() < first->serial())) first = camera;
    return first;
}

std::vector<Camera*> Camera::allCameras() { return ComponentRegistry<Camera>::Current(); }

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::pixelsPerUnit() const {
    if (orthographicSize_ <= 0) return 0;
    return static_cast<float>(Screen::height()) / (2.0f * orthographicSize_);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 eye = transform().position();
    const float ppu = pixelsPerUnit();
    // Without a usable scale every pixel maps to the view's centre, which avoids dividing by zero.
    if (ppu <= 0) return {eye.x, eye.y, eye.z + screen.z};
    // At 540 by 960 and size 5, ppu is 96, so screen x 366 lies (366 - 270) / 96 = 1 unit right of
    // the eye.
    return {eye.x + (screen.x - Screen::width() * 0.5f) / ppu,
            eye.y + (screen.y - Screen::height() * 0.5f) / ppu, eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 eye = transform().position();
    const float ppu = pixelsPerUnit();
    return {Screen::width() * 0.5f + (world.x - eye.x) * ppu,
            Screen::height() * 0.5f + (world.y - eye.y) * ppu, world.z - eye.z};
}

}  // namespace platform
