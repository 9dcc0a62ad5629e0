/*
 * Drives single tweens through fixed frames and checks their values, the order of their callbacks
 * and the state their handles report. Probe supplies the tweened value and records events; the
 * fixture resets the shared manager and clock around each test. Unless a test passes another
 * delta, a frame is 1/60 s, so 30 frames are half a second, and the creation frame does not count.
 * Later tests cover curves, whole numbers, vectors, rotations, paths and delayed calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/To.h"

using namespace platform;
using namespace platform::tween;
using tweentest::kFrame;

namespace {

// A value with a record of every callback, in order.
struct Probe {
    float value = 0;
    // Counts setter calls, which tells a tween that wrote the same value again from one that wrote
    // nothing.
    int sets = 0;
    std::vector<std::string> events;

    // The lambdas hold this, so a Probe must stay in place and outlive its running tweens. The
    // call inside needs the namespace because this member hides the free function of the same
    // name.
    Tween To(float end, float duration) {
        return tween::To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++sets;
                         },
                         end, duration);
    }
    // Takes over these four callbacks and leaves OnUpdate free for tests that need it.
    Tween& Record(Tween& t) {
        return t.OnStart([this] { events.push_back("start"); })
            .OnStepComplete([this] { events.push_back("step"); })
            .OnComplete([this] { events.push_back("complete"); })
            .OnKill([this] { events.push_back("kill"); });
    }
};

using TweenTiming = tweentest::TweenFixture;

}  // namespace

TEST_F(TweenTiming, OutQuadMoveAtFramesZeroThirtySixty) {
    Probe p;
    Tween move = p.To(10, 1).SetEase(Ease::OutQuad);
    p.Record(move);
    UpdateThisFrame();   // the creation frame does not advance
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.sets, 0);
    Frames(30);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10.
    EXPECT_NEAR(p.value, 7.5f, 1e-4f);
    Frames(29);
    EXPECT_LT(p.value, 10);
    EXPECT_TRUE(move.IsPlaying());
    Frames(1);
    EXPECT_EQ(p.value, 10);
    EXPECT_EQ(p.events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_TRUE(move.IsComplete());
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Manager::Instance().ActiveCount(), 0);
}

TEST_F(TweenTiming, CompletesInTheFrameTheDurationIsReachedDespiteFloatSteps) {
    // 0.02f is a hair below 0.02: fifty steps sum just short of 1 s.
    struct Case { float delta; int frames; };
    // Both sides are checked: one frame earlier the tween must still run, so the tolerance for
    // rounding has to stay well below a whole step.
    for (const Case c : {Case{0.02f, 50}, Case{kFrame, 60}, Case{0.1f, 10}, Case{1.0f / 30, 30}}) {
        SCOPED_TRACE(c.delta);
        Probe p;
        Tween t = p.To(1, 1).SetEase(Ease::Linear);
        Frames(c.frames - 1, c.delta);
        EXPECT_FALSE(t.IsComplete());
        Frames(1, c.delta);
        EXPECT_TRUE(t.IsComplete());
        EXPECT_EQ(p.value, 1);
    }
}

TEST_F(TweenTiming, DefaultEaseIsOutQuad) {
    Probe p;
    p.To(10, 1);
    Frames(30);
    EXPECT_NEAR(p.value, 7.5f, 1e-4f);
}

TEST_F(TweenTiming, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    Probe p;
    int starts = 0;
    p.To(10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Frames(15);
    EXPECT_EQ(p.sets, 0);
    p.value = 4;   // moved meanwhile: the tween starts from here
    Frames(15);
    EXPECT_EQ(starts, 1);
    // Frame 30 uses up the delay exactly, so the tween starts but has made no progress yet.
    EXPECT_EQ(p.value, 4);
    Frames(30);
    // Half-way from 4 to 10. A start read at creation would give 5.
    EXPECT_NEAR(p.value, 7, 1e-4f);
}

TEST_F(TweenTiming, TimeScaleAppliesUnlessIndependent) {
    Probe scaled, realtime;
    scaled.To(1, 1).SetEase(Ease::Linear);
    realtime.To(1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.5f);
    Frames(30);
    // 30 frames at half speed are 0.25 s of scaled time, while the independent tween sees the full
    // 0.5 s.
    EXPECT_NEAR(scaled.value, 0.25f, 1e-4f);
    EXPECT_NEAR(realtime.value, 0.5f, 1e-4f);
    // At scale zero the scaled tween stands still and the independent one plays its second half.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_NEAR(scaled.value, 0.25f, 1e-4f);
    EXPECT_EQ(realtime.value, 1);
}

TEST_F(TweenTiming, RelativeFromAndSpeedBased) {
    Probe relative;
    relative.value = 3;
    // The 2 is an offset here: the tween ends at 3 + 2 = 5 and passes 4 half-way.
    relative.To(2, 1).SetRelative().SetEase(Ease::Linear);

    Probe from;
    from.value = 5;
    from.To(1, 1).From().SetEase(Ease::Linear);
    EXPECT_EQ(from.value, 1);   // jumps to the from value at once

    Probe fromRelative;
    fromRelative.value = 5;
    fromRelative.To(2, 1).From(true).SetEase(Ease::Linear);
    // The offset applies to the from value: it jumps to 5 + 2 = 7 and plays back to the original
    // 5.
    EXPECT_EQ(fromRelative.value, 7);

    Probe speed;   // 10 units at 4 units per second: 2.5 s
    Tween bySpeed = speed.To(10, 4).SetSpeedBased().SetEase(Ease::Linear);

    Frames(30);
    EXPECT_NEAR(relative.value, 4, 1e-4f);
    EXPECT_NEAR(from.value, 3, 1e-4f);
    EXPECT_NEAR(fromRelative.value, 6, 1e-4f);
    EXPECT_NEAR(speed.value, 2, 1e-4f);
    Frames(30);
    EXPECT_EQ(relative.value, 5);
    EXPECT_EQ(from.value, 5);
    EXPECT_EQ(fromRelative.value, 5);
    // 149 frames so far; the 2.5 s worked out from the speed end with frame 150.
    Frames(89);
    EXPECT_FALSE(bySpeed.IsComplete());
    Frames(1);
    EXPECT_EQ(speed.value, 10);
}

TEST_F(TweenTiming, LoopTypes) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float atHalf, atOneAndHalf, atEnd;   // linear 0 -> 10 over 1 s per loop
    };
    // Incremental starts its second loop where the first ended, running 10 to 20 and passing 15 at
    // 1.5 s. Yoyo ends at 0 after an even number of loops and at 10 after an odd one.
    const Case cases[] = {
        {"yoyo twice", 2, LoopType::Yoyo, 5, 5, 0},
        {"restart twice", 2, LoopType::Restart, 5, 5, 10},
        {"incremental twice", 2, LoopType::Incremental, 5, 15, 20},
        {"yoyo three times", 3, LoopType::Yoyo, 5, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        Tween t = p.To(10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        p.Record(t);
        Frames(30);
        EXPECT_NEAR(p.value, c.atHalf, 1e-3f);
        Frames(60);
        EXPECT_NEAR(p.value, c.atOneAndHalf, 1e-3f);
        // Adds up to 60 frames per loop: 30 + 60 + 30 for two loops, 60 more for the third.
        Frames(30 + 60 * (c.loops - 2));
        EXPECT_EQ(p.value, c.atEnd);
        std::vector<std::string> expected{"start"};
        // The last loop reports a step as well, just before the completion.
        for (int i = 0; i < c.loops; ++i) expected.push_back("step");
        expected.insert(expected.end(), {"complete", "kill"});
        EXPECT_EQ(p.events, expected);
    }
}

TEST_F(TweenTiming, YoyoMirrorsTheEaseOnTheWayBack) {
    Probe p;
    p.To(10, 1).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
    Frames(15);
    const float forward = p.value;   // 0.25 s into the way out
    Frames(90);                      // 0.25 s before the way back ends
    // Both moments stand at OutQuad(0.25), about 4.375. Easing the way back afresh would give 10 *
    // (1 - 0.9375) = 0.625.
    EXPECT_NEAR(p.value, forward, 1e-3f);
}

TEST_F(TweenTiming, EndlessLoopsNeverCompleteUntilKilled) {
    Probe p;
    Tween t = p.To(1, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    p.Record(t);
    // 600 frames are 10 s, or 20 loops of 0.5 s. The 45 frames below add one and a half, which
    // puts the tween in a backward loop that ends at 0.
    Frames(600);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_FALSE(t.IsComplete());
    Frames(45);   // half into an odd (backward) loop
    t.Kill(true);  // completes at the end of the loop it is in
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.events.back(), "kill");
    EXPECT_EQ(p.events[p.events.size() - 2], "complete");
}

TEST_F(TweenTiming, KillWithAndWithoutCompleting) {
    Probe stopped, finished, early;
    Tween a = stopped.To(10, 1).SetEase(Ease::Linear);
    Tween b = finished.To(10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
    stopped.Record(a);
    finished.Record(b);
    Frames(30);
    a.Kill();
    // Killed in its first loop with completion, the tween still reports a step for each of its
    // three loops, not just one.
    b.Kill(true);
    EXPECT_NEAR(stopped.value, 5, 1e-4f);
    EXPECT_EQ(stopped.events, (std::vector<std::string>{"start", "kill"}));
    EXPECT_EQ(finished.value, 10);   // end of the third (forward) loop
    EXPECT_EQ(finished.events, (std::vector<std::string>{"start", "step", "step", "step", "complete", "kill"}));

    // Completing a tween that never advanced still reads its start first.
    early.value = 2;
    Tween c = early.To(4, 1).SetRelative();
    early.Record(c);
    c.Complete();
    // The relative end is the start read at completion plus the offset: 2 + 4.
    EXPECT_EQ(early.value, 6);
    EXPECT_EQ(early.events, (std::vector<std::string>{"start", "step", "complete", "kill"}));

    // Ended handles stay safe: another kill does nothing, no value changes.
    a.Kill(true);
    b.Kill();
    Frames(60);
    EXPECT_NEAR(stopped.value, 5, 1e-4f);
    EXPECT_EQ(stopped.events.size(), 2u);
    EXPECT_FALSE(a.IsActive());
    // Being ended and being complete are separate: a was stopped half-way, and the later
    // Kill(true) does not turn it into a completed tween.
    EXPECT_FALSE(a.IsComplete());
    EXPECT_TRUE(b.IsComplete());

    // A default handle refers to no tween; killing it must do nothing.
    Tween none;
    none.Kill(true);
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(static_cast<bool>(none));
}

TEST_F(TweenTiming, KillFromItsOwnCallbacks) {
    Probe p;
    Tween t = p.To(10, 1).SetEase(Ease::Linear);
    p.Record(t);
    // The kill comes from inside the step that brings the value to 5. That step must not go on to
    // report a loop or a completion.
    t.OnUpdate([&] {
        if (p.value >= 5) t.Kill();
    });
    Frames(60);
    EXPECT_NEAR(p.value, 5, 1e-3f);
    EXPECT_EQ(p.events, (std::vector<std::string>{"start", "kill"}));

    Probe q;
    Tween u = q.To(10, 1).SetEase(Ease::Linear);
    q.Record(u);
    u.OnUpdate([&] {
        if (q.value >= 5) u.Complete();   // waits for the step to finish
    });
    // The value reaches 5 in frame 30, and the completion asked for there is carried out before
    // that same frame ends.
    Frames(30);
    EXPECT_EQ(q.value, 10);
    EXPECT_EQ(q.events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
}

TEST_F(TweenTiming, PauseHoldsTheTweenWhereItIs) {
    Probe p;
    Tween t = p.To(1, 1).SetEase(Ease::Linear);
    Frames(30);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    Frames(60);
    EXPECT_NEAR(p.value, 0.5f, 1e-4f);
    t.Play();
    // The 60 paused frames do not count: 30 before and 30 after make up the full second.
    Frames(30);
    EXPECT_EQ(p.value, 1);
}

TEST_F(TweenTiming, KillAllByTargetLeavesOtherTargets) {
    // Only the addresses of these two serve as targets; their values play no part.
    int cardA = 0, cardB = 0;
    Probe a1, a2, b;
    Tween t1 = a1.To(1, 1).SetTarget(&cardA);
    Tween t2 = a2.To(1, 1).SetTarget(&cardA).OnComplete([&] { a2.events.push_back("complete"); });
    Tween t3 = b.To(1, 1).SetTarget(&cardB);
    Frames(10);
    // Returns how many tweens it ended. Without the second argument they stop where they are, so
    // a2's OnComplete stays silent.
    EXPECT_EQ(KillAll(&cardA), 2);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(t2.IsActive());
    EXPECT_TRUE(a2.events.empty());
    EXPECT_TRUE(t3.IsActive());
    EXPECT_EQ(KillAll(&cardA), 0);
    EXPECT_EQ(KillAll(&cardB, true), 1);
    EXPECT_EQ(b.value, 1);
}

TEST_F(TweenTiming, DestroyedObjectEndsItsTweenQuietly) {
    auto alive = std::make_shared<bool>(true);
    Probe p;
    Tween t = p.To(10, 1).SetLink(alive);
    p.Record(t);
    // A paused tween does not advance, yet it too has to end when its object goes.
    Tween paused = p.To(10, 1).SetLink(alive);
    paused.Pause();
    Frames(10);
    const int sets = p.sets;
    alive.reset();   // the object is destroyed
    Frames(1);
    EXPECT_EQ(p.sets, sets);
    // No kill event: a callback might touch the destroyed object, so an end through the link runs
    // none.
    EXPECT_EQ(p.events, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(t.IsComplete());
    // Completing after the object is gone touches nothing either.
    auto gone = std::make_shared<bool>(true);
    Probe q;
    Tween u = q.To(10, 1).SetLink(gone);
    q.Record(u);
    gone.reset();
    // No frame has passed since the reset, so the kill itself has to notice the dead link before
    // it reads or sets a value.
    u.Kill(true);
    EXPECT_EQ(q.sets, 0);
    EXPECT_TRUE(q.events.empty());
    EXPECT_EQ(Manager::Instance().ActiveCount(), 0);
}

TEST_F(TweenTiming, TweenMadeInACallbackWaitsForTheNextFrame) {
    Probe first, second;
    first.To(1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { second.To(1, 1).SetEase(Ease::Linear); });
    // The second tween is made during frame 30, which must not advance it. It starts counting at
    // frame 31 and is half-way after 30 more.
    Frames(30);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(second.sets, 0);
    Frames(30);
    EXPECT_NEAR(second.value, 0.5f, 1e-4f);
}

TEST_F(TweenTiming, EndedTweensReleaseWhatTheirCallbacksCaptured) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    Probe p;
    Tween t = p.To(1, 1);
    // A callback holding its own handle and a shared object: both must go.
    t.OnComplete([captured, t] { ++*captured; }).OnKill([captured] {});
    // Leaves the callbacks as the only owners, so the weak pointer expires exactly when they are
    // released.
    captured.reset();
    t.Kill();
    Frames(1);
    // The handle t is still in scope, so the captures must go when the tween ends, not when its
    // last handle does.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, CallbackMayReplaceItself) {
    Probe p;
    int later = 0;
    Tween t = p.To(1, 1);
    // The callback is overwritten while it is running. The first frame only swaps it, and the
    // other two call the new one.
    t.OnUpdate([&] { t.OnUpdate([&] { ++later; }); });
    Frames(3);
    EXPECT_EQ(later, 2);
}

TEST_F(TweenTiming, CurveAsEase) {
    // Out and back: the value rises to the end value at the middle and returns.
    const AnimationCurve bounce({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    Probe p;
    p.value = 1;
    // The curve's output sets the position between 1 and 1.2. As it returns to 0, the tween
    // completes at its start value and is not forced to 1.2.
    Tween t = p.To(1.2f, 1).SetEase(bounce);
    Frames(30);
    EXPECT_NEAR(p.value, 1.2f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(p.value, 1.0f, 1e-5f);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTiming, WholeNumbersRoundAndEndExactly) {
    int score = 0;
    std::vector<int> shown;
    ToInt([&] { return score; },
          [&](int v) {
              score = v;
              shown.push_back(v);
          },
          7, 0.1f)
        .SetEase(Ease::Linear);
    // The third frame gives 3.5, which becomes 4; cutting off the fraction would show 3.
    Frames(6);
    // 7 * k / 6 for k = 1..6, rounded half away from zero.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 4, 5, 6, 7}));
}

TEST_F(TweenTiming, VectorAndColourValues) {
    Vector3 position{1, 2, 3};
    Color colour{1, 1, 1, 1};
    Vector2 size{0, 0};
    To([&] { return position; }, [&](Vector3 v) { position = v; }, Vector3{3, 2, -1}, 1).SetEase(Ease::Linear);
    To([&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0, 0, 0}, 1).SetEase(Ease::Linear);
    To([&] { return size; }, [&](Vector2 v) { size = v; }, Vector2{4, 8}, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(position.x, 2, 1e-4f);
    EXPECT_NEAR(position.z, 1, 1e-4f);
    EXPECT_NEAR(colour.g, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
    EXPECT_NEAR(size.y, 4, 1e-4f);
    Frames(30);
    EXPECT_EQ(position, (Vector3{3, 2, -1}));
    EXPECT_EQ(colour, (Color{1, 0, 0, 0}));
}

TEST_F(TweenTiming, RotationShortestWayOrFullAngle) {
    struct Case {
        const char* name;
        Vector3 start, end;
        RotateMode mode;
        bool relative;
        float halfZ, endZ;
    };
    // Fast turns by the smaller angle: 10 to 300 goes -70 degrees, so half-way is -25. Values on
    // the way are not wrapped, but the end is written as the requested angle, 300 and not -60.
    // FastBeyond360 uses the plain difference: 90 to 360 passes 225. Relative cases first add the
    // start: 30 + 270 = 300, which Fast reaches by turning -90, through -15.
    const Case cases[] = {
        {"shortest across zero", {0, 0, 350}, {0, 0, 10}, RotateMode::Fast, false, 360, 10},
        {"shortest backwards", {0, 0, 10}, {0, 0, 300}, RotateMode::Fast, false, -25, 300},
        {"two full turns", {0, 0, 0}, {0, 0, 720}, RotateMode::FastBeyond360, false, 360, 720},
        {"full angle from an offset", {0, 0, 90}, {0, 0, 360}, RotateMode::FastBeyond360, false, 225, 360},
        {"incremental full", {0, 0, 30}, {0, 0, 360}, RotateMode::FastBeyond360, true, 210, 390},
        {"incremental shortest", {0, 0, 30}, {0, 0, 270}, RotateMode::Fast, true, -15, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 angles = c.start;
        Tween t = ToAngles([&] { return angles; }, [&](Vector3 v) { angles = v; }, c.end, 1, c.mode)
                      .SetEase(Ease::Linear)
                      .SetRelative(c.relative);
        Frames(30);
        EXPECT_NEAR(angles.z, c.halfZ, 1e-3f);
        Frames(30);
        EXPECT_NEAR(angles.z, c.endZ, 1e-3f);
        EXPECT_TRUE(t.IsComplete());
    }
}

TEST_F(TweenTiming, PathPassesThroughEveryWaypoint) {
    Vector3 at{0, 0, 0};
    const std::vector<Vector3> waypoints{{1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    std::vector<Vector3> seen;
    PathTo([&] { return at; },
           [&](Vector3 v) {
               at = v;
               seen.push_back(v);
           },
           waypoints, 1)
        .SetEase(Ease::Linear);
    Frames(60);
    EXPECT_EQ(at, waypoints.back());
    // Each waypoint is met (the path is symmetric, so at thirds of its length).
    for (const Vector3& w : waypoints) {
        float nearest = 1e9f;
        for (const Vector3& s : seen) {
            const Vector3 d = s - w;
            // Squared distance, so the limit of 0.01 below means within 0.1 units. Leaving out z
            // is enough because all points lie at z = 0.
            nearest = std::min(nearest, d.x * d.x + d.y * d.y);
        }
        EXPECT_LT(nearest, 0.01f);
    }
    // Constant speed along the curve: equal steps between frames.
    const Vector3 d1 = seen[10] - seen[9], d2 = seen[40] - seen[39];
    // Compares one step early in the path with one about two thirds along, on different stretches
    // between waypoints.
    EXPECT_NEAR(std::sqrt(d1.x * d1.x + d1.y * d1.y), std::sqrt(d2.x * d2.x + d2.y * d2.y), 2e-3f);
}

TEST_F(TweenTiming, DelayedCallRunsOnceAfterItsTime) {
    int calls = 0;
    DelayedCall(0.5f, [&] { ++calls; });
    Tween cancelled = DelayedCall(0.5f, [&] { calls += 100; });
    Frames(29);
    EXPECT_EQ(calls, 0);
    // Cancelled one frame before it is due. If it ran anyway, its 100 would show up in the count.
    cancelled.Kill();
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTiming, TimingSettersAreRefusedOnceStarted) {
    std::vector<std::string> errors;
    log::SetSink([&](log::Level level, std::string_view text) {
        if (level == log::Level::Error) errors.emplace_back(text);
    });
    Probe p;
    Tween t = p.To(1, 1).SetEase(Ease::Linear);
    Frames(30);
    // Each refused setter logs one error and still returns the tween, so the chain goes on. Had
    // either taken effect, the tween could not complete after 60 frames.
    t.SetDelay(5).SetLoops(3);
    Frames(30);
    // The sink refers to the local errors list, so it is removed before that list goes out of
    // scope.
    log::SetSink({});
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(errors.size(), 2u);
}
