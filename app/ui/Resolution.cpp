/*
 * Turns a reference size in pixels and the measured screen size into the camera's orthographic
 * size. Start measures and fits once, Update repeats this when the screen differs from the stored
 * values, and the setters re-fit with the last measurement. The conversions between screen and
 * reference pixels read the same stored sizes, so they hold good only after Start has measured the
 * screen.
 */
#include "app/ui/Resolution.h"

#include "platform/input/Camera.h"

using platform::Screen;
using platform::ScreenOrientation;
using platform::Vector2;

// Clears the shared pointer only if it still names this component, so destroying an older one
// leaves a newer one registered.
Resolution::~Resolution() {
    if (instance_ == this) instance_ = nullptr;
}

void Resolution::Awake() {
    instance_ = this;
    if (!target_camera_) target_camera_ = platform::Camera::main();
}

void Resolution::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Width keeps the reference width in view and lets the height follow the screen's aspect; Height
// fixes the height. Visible picks whichever shows the whole reference area. With 1280 x 720 at 100
// pixels per unit, a 1280 x 960 screen (1.33 against 1.78) takes Width: 1280 / 1.33 = 960 pixels
// high, half of that is 480, so the size is 4.8. The screen height must not be 0.
float Resolution::OrthographicSizeFor(ScaleType type, Vector2 reference, Vector2 screen, float pixelsPerUnit) {
    if (type == ScaleType::Visible) {
        type = screen.x / screen.y >= reference.x / reference.y ? ScaleType::Height : ScaleType::Width;
    }
    switch (type) {
        case ScaleType::Height:
            return reference.y * 0.5f / pixelsPerUnit;
        case ScaleType::Width:
            return reference.x / (screen.x / screen.y) * 0.5f / pixelsPerUnit;
        default:
            return 1.0f;
    }
}

void Resolution::RefreshResolution() {
    const float size = OrthographicSizeFor(auto_scale_type_, curr_resolution_, curr_scree_size_, pixels_per_unit_);
    if (target_camera_) target_camera_->SetOrthographicSize(size);
}

void Resolution::Measure() {
    curr_scree_size_ = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    curr_safe_area_ = Screen::safeArea();
}

void Resolution::Start() {
    // The first frame fits the authored orientation; the screen's own is read
    // from the next frame on (when the orientation is not fixed).
    Measure();
    curr_resolution_ = {width_, height_};
    RefreshResolution();
    // A landscape start swaps the reference sides and fits again, and it is the only case in which
    // Start raises the event.
    if (Screen::IsLandscape(curr_orientation_)) {
        Measure();
        curr_resolution_ = {height_, width_};
        RefreshResolution();
        onChangeOrientation.Invoke(curr_orientation_);
    }
}

void Resolution::Update() {
    // With a fixed orientation the screen is not read again here, so the sizes measured in Start
    // stay in use.
    if (fixed_orientation_) return;
    const ScreenOrientation orientation = Screen::orientation();
    const Vector2 size{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const platform::Rect safe = Screen::safeArea();
    // A new size or safe area is enough to go on, so listeners can be called with the orientation
    // they already had.
    if (orientation == curr_orientation_ && size.x == curr_scree_size_.x && size.y == curr_scree_size_.y &&
        safe.x == curr_safe_area_.x && safe.y == curr_safe_area_.y && safe.width == curr_safe_area_.width &&
        safe.height == curr_safe_area_.height)
        return;
    curr_scree_size_ = size;
    curr_safe_area_ = safe;
    curr_orientation_ = orientation;
    // The reference is taken from width_ and height_ again, which replaces a value given through
    // SetWidth, SetHeight or SetResolution.
    curr_resolution_ = Screen::IsLandscape(orientation) ? Vector2{height_, width_} : Vector2{width_, height_};
    RefreshResolution();
    onChangeOrientation.Invoke(orientation);
}

// ---- properties ----

void Resolution::SetWidth(float value) {
    curr_resolution_.x = value;
    RefreshResolution();
}

void Resolution::SetHeight(float value) {
    curr_resolution_.y = value;
    RefreshResolution();
}

void Resolution::SetResolution(Vector2 value) {
    curr_resolution_ = value;
    RefreshResolution();
}

void Resolution::SetPixelsPerUnit(float value) {
    pixels_per_unit_ = value;
    RefreshResolution();
}

void Resolution::SetAutoScaleType(ScaleType value) {
    auto_scale_type_ = value;
    RefreshResolution();
}

// Uses the same aspect test as OrthographicSizeFor; the two must agree, or realWidth and
// realHeight would not match what the camera shows.
Resolution::ScaleType Resolution::applyScaleType() const {
    if (auto_scale_type_ != ScaleType::Visible) return auto_scale_type_;
    return curr_scree_size_.x / curr_scree_size_.y >= curr_resolution_.x / curr_resolution_.y ? ScaleType::Height
                                                                                                : ScaleType::Width;
}

// The reference pixels visible across the screen. In a Height fit, 2400 x 1080 with a 1280 x 720
// reference gives 2400 * 720 / 1080 = 1600.
float Resolution::realWidth() const {
    if (applyScaleType() == ScaleType::Width) return curr_resolution_.x;
    return curr_scree_size_.x * curr_resolution_.y / curr_scree_size_.y;
}

float Resolution::realHeight() const {
    if (applyScaleType() == ScaleType::Width) return curr_scree_size_.y * curr_resolution_.x / curr_scree_size_.x;
    return curr_resolution_.y;
}

float Resolution::realSafeAreaX() const { return curr_resolution_.x * curr_safe_area_.x / curr_scree_size_.x; }

float Resolution::realSafeAreaY() const { return curr_resolution_.y * curr_safe_area_.y / curr_scree_size_.y; }

float Resolution::realSafeAreaWidth() const {
    return realWidth() * (curr_safe_area_.x + curr_safe_area_.width) / curr_scree_size_.x;
}

float Resolution::realSafeAreaHeight() const {
    return realHeight() * (curr_safe_area_.y + curr_safe_area_.height) / curr_scree_size_.y;
}

ScreenOrientation Resolution::currOrientation() const {
    return Screen::IsLandscape(curr_orientation_) ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

// Scales to reference pixels, then moves the origin from the corner to the centre: on a 1920 x
// 1080 screen with a 1280 x 720 reference, (1920, 1080) becomes (640, 360). The z value is
// dropped.
platform::Vector3 Resolution::MousePositionToGameLocalPosition(platform::Vector3 position) const {
    const float w = curr_resolution_.x, h = curr_resolution_.y;
    return {position.x * w / curr_scree_size_.x - w / 2, position.y * h / curr_scree_size_.y - h / 2, 0};
}

bool Resolution::DeviceAutoRotationIsOn() { return false; }
