/*
 * Checks the screen's orientation and safe area, then the Camera that converts between pixels and
 * world units. Screen holds its state in static functions, so the base fixture resets it after
 * each test, and the camera fixture inherits that and adds an engine for its objects. The
 * conversion depends on the current screen size, so the camera test sets the size before each row.
 */
#include <gtest/gtest.h>

#include "platform/input/Camera.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

using namespace platform;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, OrientationFollowsTheShapeUnlessTurned) {
    Screen::SetSize(720, 1280);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    Screen::SetSize(1280, 720);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetSize(800, 800);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait) << "square is not landscape";

    Screen::SetSize(720, 1280);
    // A turn set by hand holds only while the screen keeps its shape: 730 by 1290 is still
    // portrait and keeps it, 1280 by 720 drops it.
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::PortraitUpsideDown);
    Screen::SetSize(730, 1290);  // still portrait: the turn stays
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::PortraitUpsideDown);
    Screen::SetSize(1280, 720);  // now landscape: the turn is over
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::LandscapeRight), 4);
}

TEST_F(ScreenTest, SafeAreaIsTheWholeScreenUntilSet) {
    Screen::SetSize(1080, 2340);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 2340}));
    Screen::SetSafeArea({0, 80, 1080, 2180});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 80, 1080, 2180}));
    // Clearing goes back to following the screen size, so the height is the full 2340 again and
    // not the 2180 that was set.
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::safeArea().height, 2340);
}

class CameraTest : public ScreenTest {
protected:
    Engine engine;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripInBothOrientations) {
    GameObject& object = CreateGameObject("Camera");
    auto& camera = object.AddComponent<Camera>();
    // The size is half the visible height, so 1280 pixels cover 12.8 units, or 100 pixels a unit.
    // The width follows the screen's shape: 720 pixels in portrait reach 3.6 units to each side of
    // the centre.
    camera.SetOrthographicSize(6.4f);
    // The camera stands at z -10 and the screen points have a depth of 10, so the converted points
    // land on world z 0.
    object.transform().SetPosition({1, -2, -10});

    struct Case { const char* name; int w, h; Vector3 screen, world; };
    const Case cases[] = {
        {"portrait centre", 720, 1280, {360, 640, 10}, {1, -2, 0}},
        {"portrait top-right", 720, 1280, {720, 1280, 10}, {1 + 3.6f, -2 + 6.4f, 0}},
        {"landscape bottom-left", 1280, 720, {0, 0, 10}, {1 - 6.4f * 1280 / 720, -2 - 6.4f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetSize(c.w, c.h);
        const Vector3 world = camera.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f);
        EXPECT_NEAR(world.y, c.world.y, 1e-4f);
        EXPECT_NEAR(world.z, 0, 1e-5f);
        const Vector3 back = camera.WorldToScreenPoint(world);
        // The tolerance is wider because this is in pixels: at 100 pixels a unit, 1e-4 units is
        // 1e-2 pixels.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneMarkedMain) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto& overlay = CreateGameObject("Overlay").AddComponent<Camera>();
    // The overlay camera is created first, so it would win by order if the main mark were ignored.
    // The other two are never marked, which shows that a new camera counts as main.
    overlay.SetMain(false);
    auto& first = CreateGameObject("First").AddComponent<Camera>();
    auto& second = CreateGameObject("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &first);
    // An inactive object takes its camera out of the choice, just as disabling the camera itself
    // does further down.
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &second);
    first.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &first) << "creation order decides, not enabling order";
    second.SetEnabled(false);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
