// Named timers: when they fire, cancelling, and how they outlive
// deactivation but not destruction.

#include <gtest/gtest.h>

#include <limits>

#include "SceneTestSupport.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Task.h"

using namespace platform;
using scenetest::Calls;
using scenetest::ErrorCapture;
using scenetest::Recorder;

namespace {

// Member order matters here: engine must exist before object is created in its scene, and object
// before owner is added to it. calls is declared ahead of engine, so it is destroyed after it and
// the pointer given to the Recorder stays valid while the engine is torn down.
class TimerTest : public ::testing::Test {
protected:
    TimerTest() { owner.recordUpdates = false; }
    std::vector<long long> fired;
    Calls calls;
    Engine engine;
    GameObject& object = engine.scenes().ActiveScene().CreateGameObject("owner");
    Recorder& owner = object.AddComponent<Recorder>(&calls, "owner");
    // The callback records the frame number rather than a count, so a test can check exactly when
    // a timer fired. It captures this, so it must not run after the fixture is gone.
    std::function<void()> Mark() {
        return [this] { fired.push_back(engine.frame()); };
    }
};

}  // namespace

// The expected numbers rest on RunFrames stepping 60 frames a second: 0.5 s is 30 frames and 0.1 s
// is 6.
TEST_F(TimerTest, DelaysAndRepeatsLandOnExactFrames) {
    owner.Invoke("once", Mark(), 0.5f);
    engine.RunFrames(40);
    EXPECT_EQ(fired, (std::vector<long long>{30}));

    fired.clear();
    // The first shot comes at 40 + 6 = 46, and then one every 30 frames: 76 and 106. The next
    // would be 136, past the end at frame 110.
    owner.InvokeRepeating("tick", Mark(), 0.1f, 0.5f);  // set during frame 40's gap
    engine.RunFrames(70);
    EXPECT_EQ(fired, (std::vector<long long>{46, 76, 106}));

    fired.clear();
    owner.CancelInvoke("tick");
    // Asked for after frame 110, so it fires in 111. The second frame of the run shows that it
    // does not fire again, and that the cancelled repeat stays quiet.
    owner.Invoke("soon", Mark(), 0);
    engine.RunFrames(2);
    EXPECT_EQ(fired, (std::vector<long long>{111})) << "a zero delay still waits for the next frame";
}

TEST_F(TimerTest, CancelByNameOrAllAndAskWhetherPending) {
    owner.Invoke("a", Mark(), 0.1f);
    // A second Invoke under the same name adds a timer instead of replacing the first, so one
    // cancel has two to remove.
    owner.Invoke("a", Mark(), 0.2f);
    owner.Invoke("b", Mark(), 0.1f);
    EXPECT_TRUE(owner.IsInvoking("a"));
    EXPECT_FALSE(owner.IsInvoking("c"));
    owner.CancelInvoke("a");
    EXPECT_FALSE(owner.IsInvoking("a")) << "every timer of the name goes";
    EXPECT_TRUE(owner.IsInvoking("b"));
    EXPECT_TRUE(owner.IsInvoking());
    owner.CancelInvoke();
    EXPECT_FALSE(owner.IsInvoking());
    // The timers would have been due at frames 6 and 12, so 20 frames are enough to show that none
    // of them is left.
    engine.RunFrames(20);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, CallbackSeesItselfEndedAndMayCancelItsOwnRepeat) {
    // Starts as true, so the final false also proves that the callback ran.
    bool pendingInside = true;
    // A one-shot timer is taken off the pending list before its callback is called, so code inside
    // may ask about the name or set it again.
    owner.Invoke("once", [&] { pendingInside = owner.IsInvoking("once"); }, 0);
    int ticks = 0;
    owner.InvokeRepeating("tick", [&] {
        // Cancelling from inside the callback must stop the repeat that is being run at that
        // moment. Ten frames follow, so a repeat that went on would push ticks past 3.
        if (++ticks == 3) owner.CancelInvoke("tick");
    }, 0, 0.01f);
    engine.RunFrames(10);
    EXPECT_FALSE(pendingInside);
    EXPECT_EQ(ticks, 3) << "a repeat faster than the frame still fires once per frame";
}

TEST_F(TimerTest, TimersSurviveDeactivationButNotDestruction) {
    owner.Invoke("hidden", Mark(), 0.1f);
    object.SetActive(false);
    // Both switches are off, the object's and the component's, and the timer still fires on time
    // in frame 6.
    owner.SetEnabled(false);
    engine.RunFrames(10);
    EXPECT_EQ(fired, (std::vector<long long>{6}));

    fired.clear();
    object.SetActive(true);
    owner.InvokeRepeating("tick", Mark(), 0, 0.1f);
    // Destroy takes effect at the end of a frame, not at the call. The timer due in frame 11
    // therefore still fires, while the repeats that would follow from frame 17 on are dropped with
    // the object.
    Destroy(object);
    engine.RunFrames(20);
    EXPECT_EQ(fired, (std::vector<long long>{11})) << "it fires in the object's last frame only";
}

TEST_F(TimerTest, RepeatRateMustBePositive) {
    ErrorCapture capture;
    // A rate of zero is refused as a whole: one error is logged and not even the first shot is
    // scheduled.
    owner.InvokeRepeating("bad", Mark(), 0, 0);
    EXPECT_FALSE(owner.IsInvoking("bad"));
    EXPECT_EQ(capture.errors.size(), 1u);
}

namespace {

// Both parameters are copied into the coroutine's frame, so the awaiter lives as long as the wait.
// The int behind ended belongs to the caller and must outlive the task.
platform::Task WaitAndCount(platform::WaitAwaiter wait, int* ended) {
    co_await wait;
    ++*ended;
}

}  // namespace

// A window at rest sleeps for SecondsUntilNextChange and steps the next frame
// with the time slept; timers and timed waits then end in that frame.
TEST_F(TimerTest, TheEngineSaysHowLongNothingCanChange) {
    engine.RunFrames(1);
    EXPECT_EQ(engine.SecondsUntilNextChange(), std::numeric_limits<double>::infinity()) << "nothing is due";

    owner.Invoke("once", Mark(), 0.5f);
    EXPECT_NEAR(engine.SecondsUntilNextChange(), 0.5, 1e-4);
    // A step shorter than the wait only uses some of it up: 0.5 - 0.2 leaves 0.3 s.
    engine.Step(0.2f);
    EXPECT_NEAR(engine.SecondsUntilNextChange(), 0.3, 1e-4);
    // Stepping by exactly the reported time must be enough to reach the timer. If rounding left it
    // a little short, a sleeping window would wake up for nothing.
    engine.Step(static_cast<float>(engine.SecondsUntilNextChange()));
    EXPECT_EQ(fired, (std::vector<long long>{engine.frame()})) << "the rest ends on the timer's frame";

    int ended = 0;
    owner.StartTask(WaitAndCount(platform::WaitSeconds(2.0f), &ended));
    EXPECT_NEAR(engine.SecondsUntilNextChange(), 2.0, 1e-4);
    // The answer is in real seconds, so a scaled wait is divided by the time scale: 2.0 / 0.5 =
    // 4.0. At scale 0 it can never end, hence infinity.
    platform::Time::SetTimeScale(0.5f);
    EXPECT_NEAR(engine.SecondsUntilNextChange(), 4.0, 1e-4) << "scaled time runs at half speed";
    platform::Time::SetTimeScale(0);
    EXPECT_EQ(engine.SecondsUntilNextChange(), std::numeric_limits<double>::infinity()) << "scaled time stands still";
    // The scale is set through a static call, so it is put back to 1 before the following waits
    // are measured.
    platform::Time::SetTimeScale(1);
    owner.StartTask(WaitAndCount(platform::WaitSecondsRealtime(1.0f), &ended));
    // The nearest end counts: 1.0 s of real time comes before the 2.0 s of scaled time.
    EXPECT_NEAR(engine.SecondsUntilNextChange(), 1.0, 1e-4);
    engine.Step(static_cast<float>(engine.SecondsUntilNextChange()));
    EXPECT_EQ(ended, 1);
    // The first step used 1.0 of the two seconds, so the remaining 1.0 s ends the scaled wait.
    engine.Step(static_cast<float>(engine.SecondsUntilNextChange()));
    EXPECT_EQ(ended, 2);

    // A frame wait or a request for a frame: the next frame must run; a
    // condition only after something changed.
    owner.StartTask(WaitAndCount(platform::NextFrame(), &ended));
    EXPECT_EQ(engine.SecondsUntilNextChange(), 0);
    engine.Step(1.0f / 60);
    EXPECT_EQ(ended, 3);
    EXPECT_GT(engine.SecondsUntilNextChange(), 0) << "only the two-second wait is left";
    bool flag = false;
    // The lambda captures nothing and takes pointers as parameters because parameters are copied
    // into the coroutine's frame. Captures would stay in the lambda object, a temporary that is
    // gone once this statement ends, while the task is still waiting.
    owner.StartTask([](const bool* f, int* n) -> platform::Task {
        co_await platform::WaitUntil([f] { return *f; });
        ++*n;
    }(&flag, &ended));
    EXPECT_EQ(engine.SecondsUntilNextChange(), 0) << "a task just started";
    engine.Step(1.0f / 60);
    EXPECT_GT(engine.SecondsUntilNextChange(), 1.0) << "the condition waits for a change: only the two-second wait is due";
    // Setting the flag wakes nobody by itself; the condition is looked at again in the frame
    // stepped next.
    flag = true;
    engine.Step(1.0f / 60);
    EXPECT_EQ(ended, 4);
    engine.RequestFrame();
    EXPECT_EQ(engine.SecondsUntilNextChange(), 0);
    engine.Step(1.0f / 60);
    EXPECT_GT(engine.SecondsUntilNextChange(), 0) << "a request lasts one frame";
}
