// Transform shortcuts, the engine's tweens stage, tasks waiting on tweens,
// and tweens of destroyed objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Completion.h"
#include "platform/tween/Manager.h"
#include "platform/tween/Shortcuts.h"
#include "platform/tween/To.h"

using namespace platform;
using namespace platform::tween;

namespace {

constexpr float kDefaultFrame = Engine::kDefaultDelta;

// Runs test code inside a frame's Update.
class Driver : public Component {
public:
    std::function<void(Driver&)> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

class TweenScene : public ::testing::Test {
protected:
    void SetUp() override {
        Manager::ResetInstance();
        Install(engine);
    }
    GameObject& Make(const char* name, Transform* parent = nullptr) {
        return engine.scenes().ActiveScene().CreateGameObject(name, parent);
    }
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }

    Engine engine;
};

Task MoveAndMark(Transform* t, bool killEarly, long long* resumedAt, Engine* engine) {
    Tween move = LocalMoveY(*t, 5, 0.5f).SetEase(Ease::Linear);
    if (killEarly) DelayedCall(0.1f, [move] { move.Kill(); });
    co_await Completion(move);
    *resumedAt = engine->frame();
}

}  // namespace

TEST_F(TweenScene, TheTweensStageSkipsTheFrameATweenWasMadeIn) {
    GameObject& card = Make("card");
    Driver& driver = card.AddComponent<Driver>();
    std::vector<float> seen;
    driver.onUpdate = [&](Driver& d) {
        if (engine.frame() == 3) LocalMoveY(d.transform(), 6, 1).SetEase(Ease::Linear);
        seen.push_back(d.transform().localPosition().y);
    };
    engine.RunFrames(5);
    // Made in frame 3's Update: frame 3 leaves it, frame 4 moves it 1/60 s.
    EXPECT_EQ(seen[3], 0);
    EXPECT_NEAR(seen[4], 0.1f, 1e-4f);
}

TEST_F(TweenScene, MovesScalesAndRotationsReachTheirEnds) {
    GameObject& parent = Make("pile");
    parent.transform().SetPosition({10, 0, 0});
    Transform& card = Make("card", &parent.transform()).transform();
    Transform& other = Make("other").transform();
    other.SetLocalEulerAngles({0, 0, 350});

    MoveX(card, 12, 0.5f);
    LocalMoveY(card, 3, 0.5f);
    Scale(card, 2, 0.5f);
    ScaleY(other, 0.5f, 0.5f);
    LocalRotate(other, {0, 0, 10}, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(10);
    EXPECT_NEAR(other.localEulerAngles().z, 350 + 20.0f / 3, 1e-3f);   // the short way, up through 0
    engine.RunFrames(20);
    ExpectNear(card.position(), {12, 3, 0});
    ExpectNear(card.localPosition(), {2, 3, 0});
    ExpectNear(card.localScale(), {2, 2, 2});
    ExpectNear(other.localScale(), {1, 0.5f, 1});
    EXPECT_NEAR(other.localEulerAngles().z, 10, 1e-3f);

    // A full-angle spin turns through every angle on the way.
    LocalRotate(other, {0, 0, 720}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    engine.RunFrames(30);
    EXPECT_NEAR(other.localEulerAngles().z, 5, 1e-2f);    // 10 + 355: past one full turn
    engine.RunFrames(30);
    EXPECT_NEAR(other.localEulerAngles().z, 0, 1e-3f);

    // World rotation under a turned parent.
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    Rotate(card, {0, 0, 180}, 0.5f);
    engine.RunFrames(30);
    EXPECT_NEAR(card.eulerAngles().z, 180, 1e-3f);
    EXPECT_NEAR(card.localEulerAngles().z, 90, 1e-3f);
}

TEST_F(TweenScene, OneAxisTweensLeaveTheOtherAxesToOtherTweens) {
    Transform& card = Make("card").transform();
    LocalMoveX(card, 4, 1).SetEase(Ease::Linear);
    LocalMoveY(card, 2, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(60);
    ExpectNear(card.localPosition(), {4, 2, 0});
}

TEST_F(TweenScene, DestroyedObjectEndsItsTweensQuietly) {
    GameObject& card = Make("card");
    Transform& t = card.transform();
    std::vector<std::string> events;
    Tween move = LocalMove(t, {5, 5, 0}, 1).OnKill([&] { events.push_back("kill"); });
    Sequence seq = NewSequence()
                       .Append(Scale(t, 2, 0.5f))
                       .AppendCallback([&] { events.push_back("middle"); })
                       .OnKill([&] { t.SetLocalScale(Vector3::one()); });   // would touch the freed transform
    engine.RunFrames(10);
    engine.Destroy(card);
    engine.RunFrames(60);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive());
    move.Kill(true);   // still safe on the handle
    EXPECT_EQ(Manager::Instance().ActiveCount(), 0);
}

TEST_F(TweenScene, ObjectDestroyedAtOnceByACallbackIsNotTouchedAgain) {
    GameObject& card = Make("card");
    Transform& t = card.transform();
    bool ended = false;
    NewSequence()
        .Append(LocalMoveX(t, 1, 0.5f))
        .AppendCallback([&] { engine.DestroyImmediate(card); })
        .Append(Scale(t, 2, 0.5f))   // starts in the same step, after the callback
        .OnKill([&] { ended = true; });
    engine.RunFrames(60);
    EXPECT_FALSE(ended);
    EXPECT_EQ(Manager::Instance().ActiveCount(), 0);
}

TEST_F(TweenScene, KillAllByTransform) {
    Transform& a = Make("a").transform();
    Transform& b = Make("b").transform();
    LocalMoveX(a, 1, 1);
    Scale(a, 3, 1);
    LocalMoveX(b, 1, 1);
    engine.RunFrames(1);
    EXPECT_EQ(KillAll(&a, true), 2);
    ExpectNear(a.localScale(), {3, 3, 3});
    EXPECT_EQ(a.localPosition().x, 1);
    engine.RunFrames(1);
    EXPECT_EQ(Manager::Instance().ActiveCount(), 1);
}

TEST_F(TweenScene, TaskResumesWhenItsTweenEndsEitherWay) {
    GameObject& card = Make("card");
    Driver& driver = card.AddComponent<Driver>();
    long long completedAt = -1, killedAt = -1;
    engine.RunFrames(1);
    driver.StartTask(MoveAndMark(&card.transform(), false, &completedAt, &engine));
    driver.StartTask(MoveAndMark(&Make("other").transform(), true, &killedAt, &engine));
    // Made between frames 1 and 2: moves in frames 2..31, completing in frame
    // 31's tweens stage; the task sees it in frame 32's tasks stage.
    engine.RunFrames(30);
    EXPECT_EQ(completedAt, -1);
    engine.RunFrames(1);
    EXPECT_EQ(completedAt, 32);
    EXPECT_EQ(card.transform().localPosition().y, 5);
    // The killed one ended after 0.1 s (frame 7) and its task went on at frame 8.
    EXPECT_EQ(killedAt, 8);
}

// Stepped as a window at rest steps (a frame, then a rest as long as the
// engine says nothing is due), a task waiting on a tween's end, or on what
// its OnComplete sets, goes on in the frame after the tween ends, and the
// loop rests again after it.
TEST_F(TweenScene, AWindowAtRestResumesTasksWaitingOnATweensEnd) {
    GameObject& card = Make("card");
    Driver& driver = card.AddComponent<Driver>();
    engine.RunFrames(1);
    long long endedAt = -1, sawCompletionAt = -1, resumedAt = -1;
    bool completed = false;
    Tween move = LocalMoveY(card.transform(), 5, 0.5f).OnComplete([&] {
        completed = true;
        endedAt = engine.frame();
    });
    driver.StartTask([](const Tween* t, long long* at, Engine* e) -> Task {
        co_await Completion(*t);
        *at = e->frame();
    }(&move, &sawCompletionAt, &engine));
    driver.StartTask([](const bool* done, long long* at, Engine* e) -> Task {
        co_await WaitUntil([done] { return *done; });
        *at = e->frame();
    }(&completed, &resumedAt, &engine));
    std::vector<bool> restedAfter(1, false);  // by frame: a rest followed it
    float delta = kDefaultFrame;
    int rests = 0;
    for (int i = 0; i < 60 && rests < 3; ++i) {
        engine.Step(delta);
        const double rest = engine.SecondsUntilNextChange();
        const bool resting = rest > kDefaultFrame;
        delta = resting ? static_cast<float>(std::min(rest, 1.0)) : kDefaultFrame;
        restedAfter.resize(engine.frame() + 1);
        restedAfter[engine.frame()] = resting;
        rests += resting;
    }
    ASSERT_GT(endedAt, 0);
    EXPECT_FALSE(restedAfter[endedAt]) << "the last tween's end asks for one more frame";
    EXPECT_EQ(sawCompletionAt, endedAt + 1);
    EXPECT_EQ(resumedAt, endedAt + 1);
    EXPECT_EQ(rests, 3) << "then the loop rests";
}

TEST_F(TweenScene, EachEngineHasItsOwnTweens) {
    float inFirst = 0, inSecond = 0;
    Tween first = To([&] { return inFirst; }, [&](float v) { inFirst = v; }, 1, 1).SetEase(Ease::Linear);
    Tween second;
    {
        Engine other;
        Install(other);
        second = To([&] { return inSecond; }, [&](float v) { inSecond = v; }, 1, 1)
                     .OnKill([&] { inSecond = -1; });
        engine.MakeCurrent();
        engine.RunFrames(30);
        EXPECT_NEAR(inFirst, 0.5f, 1e-4f);
        EXPECT_EQ(inSecond, 0);
        EXPECT_TRUE(second.IsActive());
    }
    // Its engine is gone: the tween ended with it, without callbacks.
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(inSecond, 0);
    engine.RunFrames(30);
    EXPECT_EQ(inFirst, 1);
}
