// A board waiting for a tap lets the window rest: the real game scene with
// its HUD, stepped as the window steps it (a frame, then a sleep for as long
// as the engine says nothing will change), once the player's first move has
// started the clock. The clock's text changes once a second, on the frame a
// step-by-step run would change it, and nothing else asks for frames.

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"

using namespace ui_test;

namespace {

class BoardRestTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        if (HasFatalFailure()) return;
        ASSERT_NE(screens.hud, nullptr);
        Game().NewWinningDeal(1);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
        Frames(60);
        // The first move (a stock card drawn) starts the clock.
        const CardCtr& top = *Game().listStockCards.front();
        const platform::Vector3 at = platform::Camera::main()->WorldToScreenPoint(top.transform().position());
        platform::Input::InjectTap({at.x, at.y});
        Frames(1);
        clockStart = platform::Time::time();  // the clock counts from the frame after the tap
        Frames(119);  // the card's flight lands
        ASSERT_TRUE(Game().IsGameTimerRunning());
    }
    std::string ClockText() { return screens.hud->Txt_Time.front()->text(); }
    // Whole seconds of game time since the clock started.
    int SecondsSinceClockStart() { return static_cast<int>(std::floor(platform::Time::time() - clockStart + 1e-4)); }
    float clockStart = 0;

    struct Run {
        int frames = 0;             // frames stepped
        int busyFrames = 0;         // after which the next change was due within a frame
        std::vector<double> ticks;  // the times the clock's text changed
    };
    // Steps `seconds` of real time as the window does: a frame of 1/60 s, or
    // after a rest a frame that spans the rest.
    Run RunAsTheWindow(double seconds) {
        Run run;
        double now = 0, rested = 0;
        std::string shown = ClockText();
        while (now < seconds) {
            const double delta = kFrame + rested;
            engine->Step(static_cast<float>(delta));
            now += delta;
            ++run.frames;
            if (ClockText() != shown) {
                shown = ClockText();
                run.ticks.push_back(now);
            }
            const double rest = engine->SecondsUntilNextChange();
            rested = rest > kFrame ? std::min(rest, 1.0) : 0.0;
            if (rested == 0) ++run.busyFrames;
        }
        return run;
    }
};

}  // namespace

TEST_F(BoardRestTest, TheClockRedrawsOnceASecondAndTheBoardRestsBetween) {
    const Run run = RunAsTheWindow(10.0);
    EXPECT_LE(run.frames, 40) << "a resting board steps a few frames a second, not sixty";
    EXPECT_LE(run.busyFrames, 12) << "at most the frame before each tick is due within a frame";
    ASSERT_GE(run.ticks.size(), 9u);
    EXPECT_LE(run.ticks.size(), 11u);
    for (size_t i = 1; i < run.ticks.size(); ++i)
        EXPECT_NEAR(run.ticks[i] - run.ticks[i - 1], 1.0, kFrame + 1e-3) << "tick " << i;
}

TEST_F(BoardRestTest, AtRestTheClockCountsTheSameSecondsAsFrameByFrame) {
    // Frame by frame, then at rest, then frame by frame again: the clock
    // always holds the whole seconds since it started.
    Frames(315);
    EXPECT_EQ(Game().NowTime, SecondsSinceClockStart());
    RunAsTheWindow(5.25);
    EXPECT_EQ(Game().NowTime, SecondsSinceClockStart());
    Frames(100);
    EXPECT_EQ(Game().NowTime, SecondsSinceClockStart());
    EXPECT_GE(Game().NowTime, 11);
}
