// Tasks testing a condition while the window rests. The loop sleeps until
// something could have changed what a condition reads (a dispatched call,
// input, a task, a timer, an object made, shown, hidden or destroyed, a frame
// asked for) and the conditions are tested in the frame that follows; with
// only conditions pending and nothing happening, it does not wake.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "SceneTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Task.h"

using namespace platform;
using scenetest::Calls;
using scenetest::Recorder;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kRestCap = 1.0;  // the window's longest rest

// Something arriving from outside the engine at a moment of simulated time:
// it ends a rest there, and the next frame is stepped.
struct Arrival {
    double at;
    std::function<void()> what;
};

struct Steps {
    int frames = 0;
    std::vector<double> frameTimes;  // when each frame was stepped
};

class RestTest : public ::testing::Test {
protected:
    RestTest() {
        owner.recordUpdates = false;
        Dispatch::Clear();
    }
    ~RestTest() override { Dispatch::Clear(); }

    // Steps until `seconds` of simulated time as the window does: a frame;
    // then, when the engine says nothing can change within a frame, a rest
    // that long (at most kRestCap, cut short by an arrival) which the next
    // frame's delta spans; otherwise the next frame a frame later.
    Steps RunAsTheWindow(double seconds, std::vector<Arrival> arrivals = {}) {
        Steps run;
        std::size_t next = 0;
        double gap = kFrame;
        while (now < seconds) {
            engine.Step(static_cast<float>(gap));
            run.frameTimes.push_back(now);
            ++run.frames;
            const double rest = engine.SecondsUntilNextChange();
            gap = rest > kFrame ? std::min(rest, kRestCap) : kFrame;
            if (next < arrivals.size() && arrivals[next].at <= now + gap) {
                gap = std::max(kFrame, arrivals[next].at - now);
                arrivals[next++].what();
            }
            now += gap;
        }
        return run;
    }
    // Starts a task that waits until `ready` holds and notes when it went on.
    void StartWaiting() {
        owner.StartTask([](RestTest* self) -> Task {
            co_await WaitUntil([self] {
                ++self->tests;
                return self->ready();
            });
            self->resumedAt = self->now;
        }(this));
    }
    // What the waiting task reads changes now.
    void Change() {
        flag = true;
        if (changedAt < 0) changedAt = now;
    }

    Calls calls;
    Engine engine;
    GameObject& object = engine.scenes().ActiveScene().CreateGameObject("owner");
    Recorder& owner = object.AddComponent<Recorder>(&calls, "owner");
    bool flag = false;
    std::function<bool()> ready = [this] { return flag; };
    double now = 0;          // simulated time of the frame being stepped
    double changedAt = -1;   // when what the condition reads changed
    double resumedAt = -1;   // when the waiting task went on
    int tests = 0;           // times its condition was tested
};

TEST_F(RestTest, AConditionAloneLetsTheLoopSleepThroughToTheRestCap) {
    StartWaiting();
    EXPECT_EQ(engine.SecondsUntilNextChange(), 0) << "a task just started: the next frame tests the others";
    engine.Step(static_cast<float>(kFrame));
    EXPECT_EQ(engine.SecondsUntilNextChange(), std::numeric_limits<double>::infinity())
        << "nothing happened since the condition was tested";

    const Steps run = RunAsTheWindow(10.0);
    EXPECT_LE(run.frames, 11) << "one frame per rest cap, not ten a second";
    EXPECT_LE(tests, run.frames + 2);
    EXPECT_EQ(resumedAt, -1);
}

// One way the state a condition reads changes, about 2 s into a run that
// began at rest.
struct Source {
    const char* name;
    // Sets up the change (the waiting task has already started); returns
    // what arrives from outside the engine, if anything.
    std::function<std::vector<Arrival>(RestTest&)> arrange;
};

class RestChangeTest : public RestTest, public ::testing::WithParamInterface<Source> {
public:
    using RestTest::Change;
    using RestTest::engine;
    using RestTest::now;
    using RestTest::owner;
    using RestTest::ready;
    using RestTest::calls;
};

RestChangeTest& Of(RestTest& t) { return static_cast<RestChangeTest&>(t); }

// Whatever changes it (the window's wake-ups, a task, a timer, an object
// hidden or destroyed, a task started after the tasks stage) the waiting task
// goes on in that frame or the next, and the loop rests before and after.
TEST_P(RestChangeTest, TheWaitingTaskGoesOnInTheFrameAfterTheChange) {
    StartWaiting();  // first in the task list: a later task's change comes after its test
    std::vector<Arrival> arrivals = GetParam().arrange(*this);
    const Steps run = RunAsTheWindow(6.0, arrivals);
    ASSERT_GE(changedAt, 1.9) << "the change did not happen";
    ASSERT_GE(resumedAt, 0) << "the task never went on";
    EXPECT_LE(resumedAt - changedAt, kFrame + 1e-9) << "the loop slept through the change";
    EXPECT_LE(run.frames, 16) << "the loop rests before and after";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RestChangeTest,
    ::testing::Values(
        Source{"DispatchedFromAnotherThread",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   return std::vector<Arrival>{{2.0, [&t] {
                                                    std::thread([&t] { Dispatch::Post([&t] { t.Change(); }); }).join();
                                                }}};
               }},
        Source{"InputHandledInTheInputStage",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   auto pressed = std::make_shared<bool>(false);
                   t.engine.AddFrameHook(FrameStage::Input, [pressed, &t] {
                       if (*pressed) t.Change();
                   });
                   return std::vector<Arrival>{{2.0, [pressed] { *pressed = true; }}};
               }},
        Source{"ATimersCall",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   t.owner.Invoke("set", [&t] { t.Change(); }, 2.0f);
                   return std::vector<Arrival>{};
               }},
        Source{"ALaterTaskAfterATimedWait",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   t.owner.StartTask([](RestChangeTest* self) -> Task {
                       co_await WaitSeconds(2.0f);
                       self->Change();
                       co_await WaitSeconds(100.0f);  // still running: only its resumption tells
                   }(&t));
                   return std::vector<Arrival>{};
               }},
        Source{"AnObjectHiddenInLateUpdate",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   GameObject& panel = t.engine.scenes().ActiveScene().CreateGameObject("panel");
                   t.ready = [&panel] { return !panel.activeSelf(); };
                   t.owner.onLateUpdate = [&t, &panel](Recorder&) {
                       if (t.now < 1.9 || !panel.activeSelf()) return;
                       panel.SetActive(false);
                       t.Change();
                   };
                   return std::vector<Arrival>{};
               }},
        Source{"AnObjectDestroyedAtTheEndOfTheFrame",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   GameObject& doomed = t.engine.scenes().ActiveScene().CreateGameObject("doomed");
                   Recorder& watch = doomed.AddComponent<Recorder>(&t.calls, "doomed");
                   watch.recordUpdates = false;
                   watch.onDisable = [&t](Recorder&) { t.Change(); };
                   t.owner.onLateUpdate = [&t, &doomed, asked = false](Recorder&) mutable {
                       if (t.now < 1.9 || asked) return;
                       asked = true;
                       t.engine.Destroy(doomed);
                   };
                   return std::vector<Arrival>{};
               }},
        Source{"ATaskStartedInLateUpdate",
               [](RestTest& base) {
                   RestChangeTest& t = Of(base);
                   t.owner.onLateUpdate = [&t, started = false](Recorder& r) mutable {
                       if (t.now < 1.9 || started) return;
                       started = true;
                       r.StartTask([](RestChangeTest* self) -> Task {
                           self->Change();
                           co_await WaitSeconds(100.0f);
                       }(&t));
                   };
                   return std::vector<Arrival>{};
               }}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace
