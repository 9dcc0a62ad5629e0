// The desktop window on SDL's dummy video driver (no display): the software
// renderer it falls back to claims vsync, yet its present never waits, so the
// frame loop must pace itself rather than trust it; and a frame that handled
// input is followed by another before the loop may rest.

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

}  // namespace
