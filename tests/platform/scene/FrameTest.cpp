// The frame: stage order, Start before Update, lifecycle order, end-of-frame
// destruction and the application messages.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SceneTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"

using namespace platform;
using scenetest::Calls;
using scenetest::Recorder;
using scenetest::Take;

namespace {

// Waits before its first record, so StartTask itself adds nothing to calls and "task" first shows
// up inside a step. The loop has no end of its own.
Task RecordEachFrame(Calls* calls) {
    for (;;) {
        co_await NextFrame();
        calls->push_back("task");
    }
}

// Without a parent the object becomes a root of the active scene. The returned reference is good
// only until the object is destroyed.
GameObject& Make(Engine& engine, const char* name, Transform* parent = nullptr) {
    return engine.scenes().ActiveScene().CreateGameObject(name, parent);
}

}  // namespace

TEST(Frame, StagesRunInTheFixedOrder) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    // The dispatch queue is static and shared between engines, so work left over from another test
    // would otherwise run in the first step and show up in the list.
    Dispatch::Clear();
    auto& a = Make(engine, "a").AddComponent<Recorder>(&calls, "a");
    auto& d = Make(engine, "d");
    d.AddComponent<Recorder>(&calls, "d");
    a.StartTask(RecordEachFrame(&calls));
    // The period equals the step length used below, so the timer fires once in each of the two
    // steps.
    a.InvokeRepeating("tick", [&] { calls.push_back("timer"); }, 0, 1.0f / 60);
    // Registered in a different order from the one the stages run in, so the expected lists show
    // that the stage decides, not the order of registration.
    const std::pair<FrameStage, const char*> hooks[] = {
        {FrameStage::Render, "render"},       {FrameStage::Tweens, "tweens"},
        {FrameStage::Input, "input"},         {FrameStage::Dispatch, "dispatch hook"},
        {FrameStage::Update, "update hook"},  {FrameStage::LateUpdate, "late hook"},
    };
    // A structured binding cannot be captured by plain name in C++17, hence name = name. It copies
    // the pointer, which stays valid after the loop because it points to a string literal.
    for (const auto& [stage, name] : hooks)
        engine.AddFrameHook(stage, [&calls, name = name] { calls.push_back(name); });
    Dispatch::Post([&] { calls.push_back("posted"); });
    // Destroy only queues d. It still gets Start, Update and LateUpdate in the coming step, and
    // its OnDisable and OnDestroy come after the render stage.
    Destroy(d);
    EXPECT_EQ(Take(calls), (Calls{"a.Awake", "a.OnEnable", "d.Awake", "d.OnEnable"}));

    engine.Step(1.0f / 60);
    EXPECT_EQ(Take(calls),
              (Calls{"posted", "dispatch hook", "input", "a.Start", "d.Start", "a.Update", "d.Update",
                     "update hook", "task", "timer", "tweens", "a.LateUpdate", "d.LateUpdate",
                     "late hook", "render", "d.OnDisable", "d.OnDestroy"}));

    // The second step lacks what happens once: the posted call, the Start calls and everything
    // belonging to d.
    engine.Step(1.0f / 60);
    EXPECT_EQ(Take(calls), (Calls{"dispatch hook", "input", "a.Update", "update hook", "task", "timer",
                                  "tweens", "a.LateUpdate", "late hook", "render"}));
    EXPECT_EQ(engine.frame(), 2);
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST(Frame, RemovedHookStopsAndHookAddedInAHookWaitsAFrame) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    int self = 0;
    // The hook reads self by reference, since its id exists only once AddFrameHook has returned.
    // The hook it adds belongs to the stage being run, yet first runs in the second step.
    self = engine.AddFrameHook(FrameStage::Render, [&] {
        calls.push_back("once");
        engine.RemoveFrameHook(self);
        engine.AddFrameHook(FrameStage::Render, [&] { calls.push_back("added"); });
    });
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"once"}));
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"added"}));
}

TEST(Lifecycle, AwakeAndEnableWaitForActivationAndStartWaitsForTheFrame) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& go = Make(engine, "go");
    // Deactivated before the component is added, because on an active object AddComponent would
    // run Awake and OnEnable at once.
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>(&calls, "r");
    EXPECT_TRUE(calls.empty()) << "nothing runs on an inactive object";

    go.SetActive(true);
    EXPECT_EQ(Take(calls), (Calls{"r.Awake", "r.OnEnable"}));
    // SetActive runs the callbacks before it returns, so this pair is recorded without any step in
    // between.
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_EQ(Take(calls), (Calls{"r.OnDisable", "r.OnEnable"})) << "Awake runs once";

    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"r.Start", "r.Update", "r.LateUpdate"}));
    go.SetActive(false);
    go.SetActive(true);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate"}))
        << "Start runs once";
    (void)r;
}

TEST(Lifecycle, DisabledComponentAwakesButNeitherEnablesNorStarts) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& go = Make(engine, "go");
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>(&calls, "r");
    // Disabled while the object is still inactive, so that activation finds it disabled: Awake
    // depends on the object alone, OnEnable and Start on the component's own flag as well.
    r.SetEnabled(false);
    go.SetActive(true);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"r.Awake"}));
    EXPECT_FALSE(r.isActiveAndEnabled());

    // OnEnable follows at once, but Start waits for the next step, where it comes before the first
    // Update.
    r.SetEnabled(true);
    EXPECT_EQ(Take(calls), (Calls{"r.OnEnable"}));
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"r.Start", "r.Update", "r.LateUpdate"}));
    r.SetEnabled(false);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"r.OnDisable"}));
}

TEST(Lifecycle, ParentActivationReachesChildrenParentFirstAndFlagsAreSetFirst) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& parent = Make(engine, "parent");
    auto& child = Make(engine, "child", &parent.transform());
    auto& hidden = Make(engine, "hidden", &parent.transform());
    hidden.SetActive(false);
    auto& p = parent.AddComponent<Recorder>(&calls, "p");
    child.AddComponent<Recorder>(&calls, "c");
    hidden.AddComponent<Recorder>(&calls, "h");
    // Drops the calls recorded while building the tree, so the lists below hold only what
    // SetActive causes.
    Take(calls);
    bool childActiveSeenByParent = false;
    // Reads the child's state from inside the parent's OnEnable, before the child's own OnEnable
    // has run. It must already be active there, so a callback sees the whole tree in its new
    // state.
    p.onEnable = [&](Recorder&) { childActiveSeenByParent = child.activeInHierarchy(); };

    parent.SetActive(false);
    EXPECT_EQ(Take(calls), (Calls{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // activeSelf is the object's own flag and survives the parent's deactivation;
    // activeInHierarchy needs the parents to be active as well. That is why child comes back with
    // the parent and hidden does not.
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    EXPECT_EQ(Take(calls), (Calls{"p.OnEnable", "c.OnEnable"})) << "an inactive child stays asleep";
    EXPECT_TRUE(childActiveSeenByParent);
    EXPECT_FALSE(hidden.activeInHierarchy());
}

TEST(Lifecycle, UpdateFollowsCreationOrderAndLateAddedComponentsWaitAFrame) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& first = Make(engine, "first");
    auto& second = Make(engine, "second");
    // The second object gets its component first, so b runs before a: the order follows the
    // creation of components, not of objects.
    second.AddComponent<Recorder>(&calls, "b");
    auto& a = first.AddComponent<Recorder>(&calls, "a");
    a.onUpdate = [&](Recorder&) {
        // The frame counter already reads 1 inside the first step, so this adds the component
        // once. Awake and OnEnable run on the spot, in the middle of the update stage, but Start,
        // Update and even LateUpdate wait for the second step.
        if (engine.frame() == 1) first.AddComponent<Recorder>(&calls, "late");
    };
    Take(calls);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"b.Start", "a.Start", "b.Update", "a.Update", "late.Awake",
                                  "late.OnEnable", "b.LateUpdate", "a.LateUpdate"}));
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"late.Start", "b.Update", "a.Update", "late.Update", "b.LateUpdate",
                                  "a.LateUpdate", "late.LateUpdate"}));
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndTakesChildren) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& root = Make(engine, "root");
    auto& parent = Make(engine, "parent", &root.transform());
    auto& child = Make(engine, "child", &parent.transform());
    auto& never = Make(engine, "never", &parent.transform());
    never.SetActive(false);
    auto& p = parent.AddComponent<Recorder>(&calls, "p");
    child.AddComponent<Recorder>(&calls, "c");
    never.AddComponent<Recorder>(&calls, "n");
    // Keeps p's own Update and LateUpdate out of the list; its onUpdate callback still runs and
    // triggers the destruction.
    p.recordUpdates = false;
    // The tokens outlast the objects. After the step, parent and child are dangling references and
    // must not be touched, so the test asks the weak pointers instead.
    std::weak_ptr<const bool> parentAlive = parent.AliveToken();
    std::weak_ptr<const bool> childAlive = child.AliveToken();
    p.onUpdate = [&](Recorder&) { Destroy(parent); };
    Take(calls);

    engine.Step(0.1f);
    // Destruction goes through the tree twice, parent first each time: OnDisable for p and c, then
    // OnDestroy for p and c. Component n was never woken and so appears in neither pass.
    EXPECT_EQ(Take(calls), (Calls{"p.Start", "c.Start", "c.Update", "c.LateUpdate", "p.OnDisable",
                                  "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}))
        << "the object lives out its frame; a never-woken component gets no OnDestroy";
    EXPECT_TRUE(parentAlive.expired());
    EXPECT_TRUE(childAlive.expired());
    EXPECT_EQ(root.transform().childCount(), 0);
}

TEST(Lifecycle, DestroyImmediateAndDoubleDestroy) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& parent = Make(engine, "parent");
    auto& child = Make(engine, "child", &parent.transform());
    child.AddComponent<Recorder>(&calls, "c");
    // Three requests are queued for two objects, the child's before its parent's, and still c gets
    // a single OnDisable and a single OnDestroy.
    Destroy(child);
    Destroy(parent);   // the child goes with its parent; its own entry is dropped
    Destroy(parent);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate",
                                  "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(engine.scenes().ActiveScene().rootCount(), 0);

    auto& now = Make(engine, "now");
    now.AddComponent<Recorder>(&calls, "x");
    Take(calls);
    auto alive = now.AliveToken();
    // Runs both callbacks and frees the object before returning, so now is a dangling reference
    // from here on. The step below shows that nothing was left queued for it.
    DestroyImmediate(now);
    EXPECT_EQ(Take(calls), (Calls{"x.OnDisable", "x.OnDestroy"}));
    EXPECT_TRUE(alive.expired());
    engine.Step(0.1f);
    EXPECT_TRUE(calls.empty());
}

// What counts is having been woken, not being active: off is told although deactivated, never is
// not. A message reaches all its receivers, in creation order, before the next one is sent. Losing
// focus is recorded as Blur.
TEST(Lifecycle, ApplicationMessagesReachEveryWokenComponent) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& a = Make(engine, "a");
    a.AddComponent<Recorder>(&calls, "a");
    auto& off = Make(engine, "off");
    off.AddComponent<Recorder>(&calls, "off");
    off.SetActive(false);  // woken, then deactivated: still told
    auto& never = Make(engine, "never");
    never.SetActive(false);
    never.AddComponent<Recorder>(&calls, "never");
    Take(calls);

    engine.SendApplicationPause(true);
    engine.SendApplicationFocus(false);
    engine.SendApplicationQuit();
    EXPECT_EQ(Take(calls), (Calls{"a.Pause", "off.Pause", "a.Blur", "off.Blur", "a.Quit", "off.Quit"}));
    EXPECT_TRUE(engine.isQuitting());
}

TEST(Lifecycle, EngineTeardownRunsDisableAndDestroy) {
    // Declared outside the block because the engine's destructor still records into it through the
    // component's pointer.
    Calls calls;
    {
        Engine engine;
        Make(engine, "a").AddComponent<Recorder>(&calls, "a");
        Take(calls);
    }
    EXPECT_EQ(calls, (Calls{"a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, EngineIsCurrentWhileAliveAndSteppingAndResetsTime) {
    // The clock is static and is moved here before first is built, so the zero frame count below
    // has to come from the new engine.
    Time::BeginFrame(0.5f);
    Engine first;
    EXPECT_EQ(Time::frameCount(), 0) << "a lone new engine starts time afresh";
    EXPECT_EQ(&Engine::Current(), &first);
    {
        Engine second;
        EXPECT_EQ(&Engine::Current(), &second);
        Engine* seen = nullptr;
        // Step makes its engine current while it runs and then puts the previous one back, so the
        // hook sees first while second is current again afterwards. The hook keeps a reference to
        // seen, so first must not be stepped once this block has ended.
        first.AddFrameHook(FrameStage::Update, [&] { seen = &Engine::Current(); });
        first.Step(0.1f);
        EXPECT_EQ(seen, &first);
        EXPECT_EQ(&Engine::Current(), &second);
        // Unlike Step, this change lasts. When second is destroyed at the end of the block it is
        // no longer current, and first stays so.
        first.MakeCurrent();
        EXPECT_EQ(&Engine::Current(), &first);
    }
    EXPECT_EQ(&Engine::Current(), &first);
}

TEST(Lifecycle, RunUntilStopsWhenTheConditionHolds) {
    Engine engine;
    // Stops after 5 of the 10 allowed frames. The next call never meets its condition, uses up all
    // 3 frames and returns false, which leaves the counter at 5 + 3 = 8.
    EXPECT_TRUE(engine.RunUntil([&] { return engine.frame() == 5; }, 10));
    EXPECT_EQ(engine.frame(), 5);
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 3));
    EXPECT_EQ(engine.frame(), 8);
    engine.RunFrames(2);
    // RunFrames was given no step length, so this pins its default of 1/60 second.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
}

namespace {

// Counts the frames each of its stages ran in; which stages it overrides is
// chosen by the class below.
struct Counts {
    int updates = 0, lateUpdates = 0;
};
class Quiet : public ComponentOf<Quiet> {  // neither stage
public:
    // The null default is for construction alone: the derived stages dereference counts unchecked,
    // so a real pointer must be set before a frame runs.
    explicit Quiet(Counts* c = nullptr) : counts(c) {}
    // Not owned, so the Counts must outlive the component. Copying a component copies the pointer,
    // and both then count into the same place until one is redirected.
    Counts* counts;
};
class Updating : public Quiet {
public:
    using Quiet::Quiet;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Updating>(*this); }

protected:
    void Update() override { ++counts->updates; }
};
class UpdatingLate : public Quiet {
public:
    using Quiet::Quiet;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<UpdatingLate>(*this); }

protected:
    void LateUpdate() override { ++counts->lateUpdates; }
};
class UpdatingBoth : public Updating {  // Update from its base, LateUpdate its own
public:
    using Updating::Updating;
    // Each level needs its own Clone. With the one inherited from Updating, a copy would be a
    // plain Updating and lose LateUpdate, and the copy's expected 4 late updates would come out as
    // 0.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<UpdatingBoth>(*this); }

protected:
    void LateUpdate() override { ++counts->lateUpdates; }
};

}  // namespace

// The engine stops calling the stages a component leaves as they are; every
// stage a class or one of its bases overrides runs each frame, on copies too,
// after the component was disabled or its object deactivated for a while, and
// once an object made inactive with the component is first activated.
TEST(Lifecycle, EveryOverriddenStageRunsEachFrame) {
    Engine engine;
    struct Case {
        const char* name;
        // Returns a reference, so the lambdas below spell out their return type; a deduced one
        // would drop the reference and try to copy the component.
        std::function<Component&(GameObject&, Counts*)> add;
        int updates, lateUpdates;  // per frame
    };
    const Case cases[] = {
        {"neither", [](GameObject& o, Counts* c) -> Component& { return o.AddComponent<Quiet>(c); }, 0, 0},
        {"update", [](GameObject& o, Counts* c) -> Component& { return o.AddComponent<Updating>(c); }, 1, 0},
        {"late update", [](GameObject& o, Counts* c) -> Component& { return o.AddComponent<UpdatingLate>(c); }, 0, 1},
        {"both, one inherited", [](GameObject& o, Counts* c) -> Component& { return o.AddComponent<UpdatingBoth>(c); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counts counts, copyCounts;
        GameObject& object = Make(engine, c.name);
        Component& component = c.add(object, &counts);
        engine.RunFrames(3);
        component.SetEnabled(false);
        engine.RunFrames(2);
        component.SetEnabled(true);
        engine.RunFrames(3);
        object.SetActive(false);
        engine.RunFrames(2);
        object.SetActive(true);
        engine.RunFrames(2);
        // Copied after the component has been disabled and its object deactivated and brought
        // back, so the copy starts from a component with some history.
        GameObject& copy = Instantiate(object);
        // The cast holds because each class in the table is Quiet or derives from it. It has to
        // come before the next frame, or the copy would add its calls to the original's counts.
        static_cast<Quiet&>(copy.GetComponentAt(0)).counts = &copyCounts;
        engine.RunFrames(4);
        // The original is active for 3 + 3 + 2 + 4 = 12 frames; the two pauses of 2 frames add
        // nothing. The copy exists for just the last 4.
        EXPECT_EQ(counts.updates, 12 * c.updates);
        EXPECT_EQ(counts.lateUpdates, 12 * c.lateUpdates);
        EXPECT_EQ(copyCounts.updates, 4 * c.updates) << "the copy";
        EXPECT_EQ(copyCounts.lateUpdates, 4 * c.lateUpdates) << "the copy";

        Counts lateCounts;
        GameObject& late = Make(engine, "made inactive");
        // Deactivated before the component is added, so the component is not woken until the
        // activation below. The 3 frames before that count nothing and the 2 after it count.
        late.SetActive(false);
        c.add(late, &lateCounts);
        engine.RunFrames(3);
        late.SetActive(true);
        engine.RunFrames(2);
        EXPECT_EQ(lateCounts.updates, 2 * c.updates) << "activated after three frames";
        EXPECT_EQ(lateCounts.lateUpdates, 2 * c.lateUpdates) << "activated after three frames";
        // The engine is shared by all cases while the counts are locals of the loop body. Objects
        // left alive would write through dangling pointers in the next case's frames.
        engine.DestroyImmediate(late);
        engine.DestroyImmediate(copy);
        engine.DestroyImmediate(object);
    }
}
