#pragma once
// Fits the game camera to a reference resolution (1280 x 720 reference
// pixels at 100 pixels per world unit by default; width_ and height_ are the
// portrait-use sizes and swap in landscape) and, unless the orientation is
// fixed, follows orientation, size and safe-area changes every frame.
// Only landscape left and right count as landscape.

#include "platform/core/Math.h"
#include "platform/input/Screen.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace platform {
class Camera;
}

class Resolution : public platform::Component {
public:
    enum class ScaleType : int { Width = 0, Height = 1, Visible = 2 };

    Resolution() = default;
    ~Resolution() override;

    // The last created component.
    static Resolution* instance() { return instance_; }

    // ---- scene-wired ----
    platform::Camera* target_camera_ = nullptr;  // the main camera when not wired
    ScaleType auto_scale_type_ = ScaleType::Width;
    float width_ = 1280;
    float height_ = 720;
    float pixels_per_unit_ = 100;
    platform::ScreenOrientation curr_orientation_ = platform::ScreenOrientation::Portrait;
    bool fixed_orientation_ = true;

    // Raised after the first-frame landscape fit and after every re-fit of a
    // later frame (not by the setters).
    platform::Event<platform::ScreenOrientation> onChangeOrientation;

    // ---- properties (reference pixels unless said) ----
    float width() const { return curr_resolution_.x; }
    float height() const { return curr_resolution_.y; }
    platform::Vector2 resolution() const { return curr_resolution_; }
    void SetWidth(float value);
    void SetHeight(float value);
    void SetResolution(platform::Vector2 value);
    float screenWidth() const { return curr_scree_size_.x; }
    float screenHeight() const { return curr_scree_size_.y; }
    platform::Vector2 screenSize() const { return curr_scree_size_; }
    // autoScaleType with Visible resolved to Width or Height.
    ScaleType applyScaleType() const;
    float realWidth() const;
    float realHeight() const;
    platform::Vector2 realResolution() const { return {realWidth(), realHeight()}; }
    // Screen pixels.
    float safeAreaX() const { return curr_safe_area_.x; }
    float safeAreaY() const { return curr_safe_area_.y; }
    float safeAreaWidth() const { return curr_safe_area_.width; }
    float safeAreaHeight() const { return curr_safe_area_.height; }
    platform::Rect safeAreaRect() const { return curr_safe_area_; }
    float realSafeAreaX() const;
    float realSafeAreaY() const;
    float realSafeAreaWidth() const;
    float realSafeAreaHeight() const;
    // Landscape left for either landscape, portrait for anything else.
    platform::ScreenOrientation currOrientation() const;
    bool isFixedOrientation() const { return fixed_orientation_; }
    void SetFixedOrientation(bool value) { fixed_orientation_ = value; }
    platform::Camera* targetCamera() const { return target_camera_; }
    void SetTargetCamera(platform::Camera* camera) { target_camera_ = camera; }
    float pixelsPerUnit() const { return pixels_per_unit_; }
    void SetPixelsPerUnit(float value);
    ScaleType autoScaleType() const { return auto_scale_type_; }
    void SetAutoScaleType(ScaleType value);

    // Re-fits the camera's orthographic size.
    void RefreshResolution();
    // A screen position in reference pixels centred on the screen.
    platform::Vector3 MousePositionToGameLocalPosition(platform::Vector3 position) const;
    // The device's auto-rotate setting; a desktop has none, so false.
    static bool DeviceAutoRotationIsOn();

    // The orthographic size a fit gives (half the visible height, world units).
    static float OrthographicSizeFor(ScaleType type, platform::Vector2 reference, platform::Vector2 screen,
                                     float pixelsPerUnit);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Measure();

    static inline Resolution* instance_ = nullptr;

    platform::Rect curr_safe_area_{0, 0, 0, 0};
    platform::Vector2 curr_scree_size_{0, 0};
    platform::Vector2 curr_resolution_{0, 0};
};
