// The desktop window on SDL's dummy video driver (no display): the software
// renderer it falls back to claims vsync, yet its present never waits, so the
// frame loop must pace itself rather than trust it; and a frame that handled
// input is followed by another before the loop may rest; a stall stepped short
// still passes whole on the real clock.

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>

#include "platform/core/Time.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"

namespace {

// A small window on SDL's dummy video driver (software renderer), silent.
std::unique_ptr<platform::Window> OpenDummyWindow() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LUMO_AUDIO", "silent", 1);
    platform::WindowSettings settings;
    settings.width = 90;
    settings.height = 160;
    return platform::Window::Open(settings);
}

TEST(WindowTest, ASoftwareRendererIsNotTakenForVsyncSoTheLoopPacesItself) {
    auto window = OpenDummyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->vsync());
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
}

// What a click sets off may go on after the tasks stage (a handler hiding a
// panel in LateUpdate): tasks waiting on a condition get one more frame.
TEST(WindowTest, AFrameThatHandledInputIsFollowedByAnotherBeforeARest) {
    auto window = OpenDummyWindow();
    ASSERT_NE(window, nullptr);
    window->SetAlwaysStep(true);  // steps without sleeping; the rest decision is read below
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window->RunFrame());
    const double atRest = window->engine().SecondsUntilNextChange();
    ASSERT_GT(atRest, 0) << "nothing is due in an empty window";

    window->InjectTap({45, 80});
    ASSERT_TRUE(window->RunFrame());
    EXPECT_EQ(window->engine().SecondsUntilNextChange(), 0) << "the frame after the tap must run";
    ASSERT_TRUE(window->RunFrame());
    EXPECT_EQ(window->engine().SecondsUntilNextChange(), atRest) << "one frame only";
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
}

// A stall (a slow frame, the process held up) is stepped as a short frame so timers and tweens
// do not leap, but the real clock keeps all of it: a battle's clock counts real seconds.
TEST(WindowTest, AStallSteppedShortStillPassesWholeOnTheRealClock) {
    auto window = OpenDummyWindow();
    ASSERT_NE(window, nullptr);
    window->SetAlwaysStep(true);
    ASSERT_TRUE(window->RunFrame());
    const float frameTime = platform::Time::unscaledTime(), realTime = platform::Time::realtimeSinceStartup();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(window->RunFrame());
    EXPECT_LE(platform::Time::unscaledTime() - frameTime, platform::Window::kMaxFrameDelta + 1e-3f);
    EXPECT_GE(platform::Time::realtimeSinceStartup() - realTime, 0.6f);
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

TEST(WindowPlacement, AWindowNeverStartsLargerThanTheUsableAreaOrOffIt) {
    struct Case {
        const char* name;
        int width, height;
        platform::WindowRect area;
        platform::WindowFrame frame;
        platform::WindowRect placed;
    };
    const Case cases[] = {
        {"fits: centred", 540, 960, {0, 0, 1920, 1080}, {}, {690, 60, 540, 960}},
        {"taller than a 900 screen: shrinks, shape kept", 540, 960, {0, 0, 1440, 900}, {}, {467, 0, 506, 900}},
        {"the title bar counts", 540, 960, {0, 0, 1440, 900}, {2, 30, 2, 2}, {476, 30, 488, 868}},
        {"a panel above the area", 960, 540, {0, 40, 800, 600}, {}, {0, 115, 800, 450}},
        {"a second display to the right", 400, 300, {1920, 0, 1280, 1024}, {}, {2360, 362, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::WindowRect got = platform::PlaceWindow(c.width, c.height, c.area, c.frame);
        EXPECT_EQ(got.x, c.placed.x);
        EXPECT_EQ(got.y, c.placed.y);
        EXPECT_EQ(got.width, c.placed.width);
        EXPECT_EQ(got.height, c.placed.height);
    }
}

TEST(WindowPlacement, TheDefaultWindowFitsTheDummyDisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LUMO_AUDIO", "silent", 1);
    auto window = platform::Window::Open(platform::WindowSettings{});  // 540 x 960 asked
    ASSERT_NE(window, nullptr);
    SDL_Rect area{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
    EXPECT_LE(platform::Screen::height(), area.h);
    EXPECT_LE(platform::Screen::width(), area.w);
    EXPECT_GT(platform::Screen::height(), platform::Screen::width()) << "still portrait";
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
}
