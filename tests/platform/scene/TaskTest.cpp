// Tasks: waits and their exact frames, nesting, stopping, and what
// deactivation does to them.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "SceneTestSupport.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"

using namespace platform;
using scenetest::Calls;
using scenetest::ErrorCapture;
using scenetest::Recorder;
using scenetest::Take;

namespace {

// Counts live instances, to see that a stopped task's locals are destroyed.
struct Guard {
    // As a local of a coroutine it lives in the coroutine frame, so the count drops when the body
    // ends or when a suspended frame is destroyed.
    explicit Guard(int* live) : live(live) { ++*live; }
    ~Guard() { --*live; }
    // A copy would lower the count without having raised it.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int* live;
};

class TaskTest : public ::testing::Test {
protected:
    // Declared before the engine because members are destroyed in reverse order, and the owner's
    // last callbacks write here while the engine is torn down. The two references below need the
    // engine built first for the same reason of order.
    Calls calls;
    Engine engine;
    GameObject& object = engine.scenes().ActiveScene().CreateGameObject("owner");
    Recorder& owner = object.AddComponent<Recorder>(&calls, "owner");
    long long Frame() const { return engine.frame(); }
};

// The parameters are kept in the coroutine frame, but the pointers are not owned: what they point
// to must outlive the task or the task must be stopped first.
Task WaitThenMark(WaitAwaiter wait, Engine* engine, long long* resumedAt) {
    co_await wait;
    *resumedAt = engine->frame();
}

// Runs to the first wait as soon as it is started and logs its step one frame later. It then sits
// in a wait longer than the tests here step for, which gives them a suspended task to stop.
Task MarkSteps(Engine* engine, Calls* calls, int* live) {
    Guard guard(live);
    calls->push_back("begin " + std::to_string(engine->frame()));
    co_await NextFrame();
    calls->push_back("step " + std::to_string(engine->frame()));
    co_await WaitSeconds(10);
    calls->push_back("never");
}

}  // namespace

TEST_F(TaskTest, TimedWaitsEndOnExactFrames) {
    struct Case {
        const char* name;
        float timeScale;
        float delta;
        bool realtime;
        float seconds;
        long long frame;  // resumed in the tasks stage of this frame; -1 never (within 200)
    };
    // At 1/60 s a frame, 30 frames make 0.5 s, so 0.51 s needs a 31st. At half speed a frame adds
    // 1/120 s, so 0.5 s takes 60. Three steps of 0.1f add up to slightly less than 0.3f, yet the
    // wait must end in frame 3 and not slip to 4.
    const Case cases[] = {
        {"zero still takes a frame", 1, 1.0f / 60, false, 0, 1},
        {"shorter than a frame", 1, 1.0f / 60, false, 0.001f, 1},
        {"exactly one frame", 1, 1.0f / 60, false, 1.0f / 60, 1},
        {"half a second", 1, 1.0f / 60, false, 0.5f, 30},
        {"a little over half a second", 1, 1.0f / 60, false, 0.51f, 31},
        {"one second", 1, 1.0f / 60, false, 1.0f, 60},
        {"float steps that undershoot", 1, 0.1f, false, 0.3f, 3},
        {"half speed doubles scaled waits", 0.5f, 1.0f / 60, false, 0.5f, 60},
        {"half speed leaves realtime waits", 0.5f, 1.0f / 60, true, 0.5f, 30},
        {"paused never ends a scaled wait", 0, 1.0f / 60, false, 0.1f, -1},
        {"paused still ends a realtime wait", 0, 1.0f / 60, true, 0.1f, 6},
    };
    owner.recordUpdates = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is global and outlasts the fixture's engine, so it is set for each case and
        // put back to 1 after the loop.
        Time::SetTimeScale(c.timeScale);
        long long resumedAt = -1;
        WaitAwaiter wait = c.realtime ? WaitSecondsRealtime(c.seconds) : WaitSeconds(c.seconds);
        // The cases share one engine whose frame number keeps growing, so results are measured
        // from here.
        long long startFrame = Frame();
        TaskHandle h = owner.StartTask(WaitThenMark(wait, &engine, &resumedAt));
        for (int i = 0; i < 200 && h.IsRunning(); ++i) engine.Step(c.delta);
        EXPECT_EQ(resumedAt < 0 ? -1 : resumedAt - startFrame, c.frame);
        // Matters for the paused case that never ends: its task still holds a pointer to this
        // iteration's resumedAt, and the next case's time scale would let it finish and write
        // there. For the finished tasks it does nothing.
        owner.StopTask(h);
    }
    Time::SetTimeScale(1);
}

TEST_F(TaskTest, WaitStartedDuringAFrameCountsFromTheNextFrame) {
    long long resumedAt = -1;
    // Start runs within frame 1, whose own delta must not count towards the wait. Frames 2 to 31
    // supply the 30 deltas of 1/60 s; counting frame 1 as well would end it in frame 30.
    owner.onStart = [&](Recorder& r) { r.StartTask(WaitThenMark(WaitSeconds(0.5f), &engine, &resumedAt)); };
    engine.RunFrames(40);
    EXPECT_EQ(resumedAt, 31) << "begun in frame 1, half a second at 1/60 s ends in frame 31";

    long long nextFrameAt = -1;
    owner.StartTask(WaitThenMark(NextFrame(), &engine, &nextFrameAt));
    engine.Step(1.0f / 60);
    EXPECT_EQ(nextFrameAt, 41);
}

TEST_F(TaskTest, StartRunsAtOnceUpToTheFirstWaitAndStepsOncePerFrame) {
    int live = 0;
    TaskHandle h = owner.StartTask(MarkSteps(&engine, &calls, &live));
    Take(calls);  // the owner's own callbacks
    EXPECT_TRUE(h.IsRunning());
    engine.Step(0.1f);
    // The position of the step entry shows where tasks resume: after Update and before LateUpdate.
    EXPECT_EQ(Take(calls), (Calls{"owner.Start", "owner.Update", "step 1", "owner.LateUpdate"}));

    TaskHandle second = owner.StartTask(MarkSteps(&engine, &calls, &live));
    EXPECT_EQ(Take(calls), (Calls{"begin 1"})) << "ran synchronously";
    // One guard for each of the two suspended tasks.
    EXPECT_EQ(live, 2);
    owner.StopTask(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(live, 1) << "a stopped task's locals are destroyed at once";
    owner.StopAllTasks();
    EXPECT_EQ(live, 0);
    owner.StopTask(h);  // stopping again, or an empty handle, does nothing
    owner.StopTask(TaskHandle{});
}

namespace {

// With the flag true at the start, the first wait passes straight through and the second one
// suspends, so a single flag exercises both outcomes.
Task ConditionWaits(Engine* engine, const bool* flag, Calls* calls) {
    co_await WaitUntil([flag] { return *flag; });
    calls->push_back("until " + std::to_string(engine->frame()));
    co_await WaitWhile([flag] { return *flag; });
    calls->push_back("while " + std::to_string(engine->frame()));
}

}  // namespace

TEST_F(TaskTest, ConditionWaitsTestAtOnceThenOncePerFrame) {
    bool flag = true;
    owner.recordUpdates = false;
    Take(calls);
    owner.StartTask(ConditionWaits(&engine, &flag, &calls));
    engine.RunFrames(2);
    // The until entry precedes owner.Start because it was written inside StartTask, before any
    // frame. The two frames add nothing more while the flag stays true.
    EXPECT_EQ(Take(calls), (Calls{"until 0", "owner.Start"}))
        << "a condition that already holds does not wait";
    // Cleared between frames 2 and 3, so the test made in frame 3 is the first to see it.
    flag = false;
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"while 3"}));
}

namespace {

Task Inner(Engine* engine, Calls* calls, int frames, int* live) {
    Guard guard(live);
    calls->push_back("inner begin " + std::to_string(engine->frame()));
    // Returns without having suspended, and so without an end entry; Outer then carries on in the
    // same call.
    if (frames == 0) co_return;
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    calls->push_back("inner end " + std::to_string(engine->frame()));
}

// Awaits inner tasks of 0, 2 and 5 frames: one that never suspends, one that finishes during the
// test, and one still pending when the test stops the outer task.
Task Outer(Engine* engine, Calls* calls, int* live) {
    Guard guard(live);
    co_await Inner(engine, calls, 0, live);
    calls->push_back("after quick inner " + std::to_string(engine->frame()));
    co_await Inner(engine, calls, 2, live);
    calls->push_back("after inner " + std::to_string(engine->frame()));
    co_await Inner(engine, calls, 5, live);
    calls->push_back("never");
}

// Waits first, so the exception arises while a frame is stepped and not inside StartTask.
Task Throws() {
    co_await NextFrame();
    throw std::runtime_error("deal failed");
}

Task CatchesNested(Calls* calls) {
    try {
        co_await Throws();
    } catch (const std::exception& e) {
        calls->push_back(std::string("caught ") + e.what());
    }
}

}  // namespace

TEST_F(TaskTest, NestedTasksRunInsideTheAwaitingOne) {
    owner.recordUpdates = false;
    int live = 0;
    TaskHandle h = owner.StartTask(Outer(&engine, &calls, &live));
    Take(calls);
    EXPECT_EQ(live, 2) << "outer and the second inner are suspended";
    // The second inner task ends in frame 2 and the third begins at once. That one needs five more
    // frames, so frame 3 adds nothing to the log.
    engine.RunFrames(3);
    EXPECT_EQ(Take(calls), (Calls{"owner.Start", "inner end 2", "after inner 2", "inner begin 2"}))
        << "the awaiting task continues in the frame its inner task ends";
    owner.StopTask(h);
    EXPECT_EQ(live, 0) << "stopping the outer task frees the inner one";
}

TEST_F(TaskTest, NestedTaskStartsAndEndsSynchronouslyWhenItNeverWaits) {
    int live = 0;
    owner.StartTask(Outer(&engine, &calls, &live));
    EXPECT_EQ(Take(calls), (Calls{"owner.Awake", "owner.OnEnable", "inner begin 0", "after quick inner 0",
                                  "inner begin 0"}));
    owner.StopAllTasks();
}

TEST_F(TaskTest, ExceptionsEndTheTaskOrReachTheAwaitingTask) {
    ErrorCapture capture;
    owner.recordUpdates = false;
    TaskHandle failing = owner.StartTask(Throws());
    owner.StartTask(CatchesNested(&calls));
    Take(calls);
    engine.Step(0.1f);
    EXPECT_FALSE(failing.IsRunning());
    // Just one error for two throws: the failure that CatchesNested handles is not logged, while
    // the one that leaves its outermost task is. In neither case does it escape from Step.
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("deal failed"), std::string::npos);
    EXPECT_EQ(Take(calls), (Calls{"owner.Start", "caught deal failed"}));
}

TEST_F(TaskTest, DeactivationStopsTasksButDisablingDoesNot) {
    int live = 0;
    owner.recordUpdates = false;
    TaskHandle h = owner.StartTask(MarkSteps(&engine, &calls, &live));
    owner.SetEnabled(false);
    // The task takes its first step here and goes on to its long wait. The owner gets no Start,
    // because it is disabled during this frame.
    engine.Step(0.1f);
    EXPECT_TRUE(h.IsRunning()) << "a disabled component's task keeps running";
    owner.SetEnabled(true);

    auto& parent = engine.scenes().ActiveScene().CreateGameObject("parent");
    // Moved under a parent so that the object is deactivated through the hierarchy, with its own
    // active flag untouched.
    object.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    EXPECT_FALSE(h.IsRunning()) << "a parent's deactivation stops it";
    EXPECT_EQ(live, 0);
    parent.SetActive(true);
    Take(calls);
    engine.RunFrames(3);
    // Start appears only now, since the owner was disabled in the one frame stepped before.
    EXPECT_EQ(Take(calls), (Calls{"owner.Start"})) << "the stopped task stays silent";
    EXPECT_FALSE(h.IsRunning()) << "reactivation does not bring it back";
}

TEST_F(TaskTest, StartingOnAnInactiveObjectIsRefused) {
    ErrorCapture capture;
    auto token = std::make_shared<int>(0);
    object.SetActive(false);
    // The token is a parameter and not a capture because parameters are stored in the coroutine
    // frame, while captures would stay in the temporary lambda. Its use count therefore tells
    // whether that frame still exists: 2 while it does, 1 once it is freed.
    TaskHandle h = owner.StartTask([](std::shared_ptr<int> held) -> Task {
        ++*held;
        co_await NextFrame();
    }(token));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(*token, 0) << "the body never ran";
    EXPECT_EQ(token.use_count(), 1) << "the coroutine frame was freed";
    EXPECT_EQ(capture.errors.size(), 1u);
}

namespace {

Task HideOwnObject(GameObject* object, Calls* calls, int* live) {
    Guard guard(live);
    co_await NextFrame();
    // This stops the object's tasks, including the one executing this line. Its frame cannot be
    // destroyed while it runs, so the body continues and is ended at the co_await below.
    object->SetActive(false);
    calls->push_back("runs on to its next wait");
    co_await NextFrame();
    calls->push_back("never");
}

}  // namespace

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    int live = 0;
    owner.recordUpdates = false;
    TaskHandle h = owner.StartTask(HideOwnObject(&object, &calls, &live));
    Take(calls);
    engine.RunFrames(3);
    // OnDisable comes first because SetActive calls it before returning to the task.
    EXPECT_EQ(Take(calls), (Calls{"owner.Start", "owner.OnDisable", "runs on to its next wait"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(live, 0);
}

TEST_F(TaskTest, DestroyingTheOwnerStopsItsTasksAndTheHandleOutlivesIt) {
    int live = 0;
    TaskHandle h = owner.StartTask(MarkSteps(&engine, &calls, &live));
    // Takes effect during the step. The object and owner references must not be used after it,
    // whereas the handle can still be asked, copied and compared.
    Destroy(object);
    engine.Step(0.1f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(live, 0);
    TaskHandle copy = h;
    EXPECT_TRUE(copy == h);
    EXPECT_FALSE(copy.IsRunning());
}

TEST_F(TaskTest, EngineTeardownFreesSuspendedTasks) {
    int live = 0;
    {
        // A second engine inside the fixture's, scoped so that its destructor runs before the last
        // check. The counter is declared outside the block because the guards write to it during
        // that teardown.
        Engine own;
        auto& o = own.scenes().ActiveScene().CreateGameObject("o");
        auto& r = o.AddComponent<Recorder>(&calls, "r");
        r.StartTask(Outer(&own, &calls, &live));
        // The outer task and its second inner one; both have to be freed although nothing stops
        // them explicitly.
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}
