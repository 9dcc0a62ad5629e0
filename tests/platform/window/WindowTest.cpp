// The desktop window on SDL's dummy video driver (no display): the software
// renderer it falls back to claims vsync, yet its present never waits, so the
// frame loop must pace itself rather than trust it.

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowTest, ASoftwareRendererIsNotTakenForVsyncSoTheLoopPacesItself) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LUMO_AUDIO", "silent", 1);
    platform::WindowSettings settings;
    settings.width = 90;
    settings.height = 160;
    auto window = platform::Window::Open(settings);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->vsync());
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
