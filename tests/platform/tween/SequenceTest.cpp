/*
 * Plays sequences frame by frame on the standalone manager and checks where each nested tween and
 * callback falls on the shared timeline. A test builds a sequence, advances it with Frames at 60
 * steps a second, and compares plain local floats with values worked out from the elapsed time.
 * Further tests cover loops, killing, ownership, refused calls and links to destroyed objects.
 * Callbacks and setters capture locals by reference, so those locals must outlive the tweens that
 * write to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/To.h"

using namespace platform;
using namespace platform::tween;

namespace {

// Linear easing keeps the expected values proportional to time. The tween holds a reference to the
// float, which has to stay alive while the tween can still run.
Tween Linear(float& value, float end, float duration) {
    return To([&value] { return value; }, [&value](float v) { value = v; }, end, duration).SetEase(Ease::Linear);
}

class SequenceTiming : public tweentest::TweenFixture {
protected:
    // Errors the tween layer logs for refused calls, captured instead of printed.
    void SetUp() override {
        TweenFixture::SetUp();
        log::SetSink([this](log::Level level, std::string_view text) {
            if (level == log::Level::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed,
        // or a later log call would reach a dead object.
        log::SetSink({});
        TweenFixture::TearDown();
    }
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(SequenceTiming, AppendJoinInsertIntervalAndCallbacksKeepTheirTimes) {
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    int frame = 0;
    int middleFrame = -1, endFrame = -1, completeFrame = -1;
    Sequence seq = NewSequence();
    seq.Append(Linear(a, 1, 1))              // 0 .. 1
        .Join(Linear(b, 1, 0.5f))            // 0 .. 0.5, with a
        .Append(Linear(c, 1, 1))             // 1 .. 2
        .Insert(0.5f, Linear(d, 1, 1))       // 0.5 .. 1.5
        .Join(Linear(e, 1, 0.5f))            // 0.5 .. 1, with the inserted one
        .AppendInterval(0.5f)                // ends at 2.5
        .AppendCallback([&] { endFrame = frame; })
        .InsertCallback(1.25f, [&] { middleFrame = frame; })
        .OnComplete([&] { completeFrame = frame; });
    // The counter goes up before the frame is played, so a callback records the number of the
    // frame it runs in.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            Frames(1);
        }
    };
    // This is still the creation frame, which does not advance the timeline.
    UpdateThisFrame();
    EXPECT_EQ(a, 0);
    run(30);   // 0.5 s
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_NEAR(d, 0, 1e-4f);
    run(30);   // 1 s
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(c, 0, 1e-4f);
    EXPECT_NEAR(d, 0.5f, 1e-4f);
    EXPECT_EQ(e, 1);
    run(30);   // 1.5 s
    // 1.25 s at 60 frames a second is frame 75. Inserting this callback after the append calls did
    // not move the timeline's end.
    EXPECT_EQ(middleFrame, 75);
    EXPECT_NEAR(c, 0.5f, 1e-4f);
    EXPECT_EQ(d, 1);
    // 149 frames in all, one short of 2.5 s: the last tween ended at 2 s and the trailing interval
    // alone keeps the sequence alive.
    run(59);   // just before 2.5 s
    EXPECT_EQ(c, 1);
    EXPECT_EQ(endFrame, -1);
    EXPECT_TRUE(seq.IsPlaying());
    run(1);
    EXPECT_EQ(endFrame, 150);
    EXPECT_EQ(completeFrame, 150);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTiming, ALaterTweenStartsFromWhereTheEarlierLeftTheValue) {
    // A card's arc: rise, then fall from wherever the rise ended.
    float y = 1;
    // The second tween reads its start only when the timeline reaches it. Reading it at creation
    // would give 1 instead of 5.
    NewSequence()
        .Append(Linear(y, 5, 0.5f))
        .Append(To([&] { return y; }, [&](float v) { y = v; }, 0, 0.5f).SetEase(Ease::InQuad));
    Frames(30);
    EXPECT_EQ(y, 5);
    Frames(15);
    // Half of the fall's time gives InQuad 0.25, so a quarter of the way from 5 to 0 is done:
    // 3.75.
    EXPECT_NEAR(y, 5 - 5 * 0.25f, 1e-3f);
    Frames(15);
    EXPECT_EQ(y, 0);
}

TEST_F(SequenceTiming, TheSequenceEaseShapesTheWholeTimeline) {
    float x = 0;
    // The outer ease bends the timeline's own clock: half the time gives position 0.25, where the
    // linear inner tween stands at 2.5.
    NewSequence().Append(Linear(x, 10, 1)).SetEase(Ease::InQuad);
    Frames(30);
    EXPECT_NEAR(x, 2.5f, 1e-3f);
}

TEST_F(SequenceTiming, LoopsPlayTheTimelineAgainOrBack) {
    struct Case {
        const char* name;
        LoopType type;
        float a125, b125, a175, b175;   // values 1.25 s and 1.75 s in
    };
    // Each pass lasts 1 s. At 1.25 s yoyo is 0.25 s into the way back, at position 0.75, so a is 1
    // and b is 0.5. Restart is at position 0.25, so a is 0.5 and b is back at 0.
    const Case cases[] = {
        {"yoyo", LoopType::Yoyo, 1, 0.5f, 0.5f, 0},
        {"restart", LoopType::Restart, 0.5f, 0, 1, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float a = 0, b = 0;
        int steps = 0;
        Sequence seq = NewSequence()
                           .Append(Linear(a, 1, 0.5f))
                           .Append(Linear(b, 1, 0.5f))
                           .SetLoops(2, c.type)
                           .OnStepComplete([&] { ++steps; });
        Frames(75);
        EXPECT_NEAR(a, c.a125, 1e-3f);
        EXPECT_NEAR(b, c.b125, 1e-3f);
        Frames(30);
        EXPECT_NEAR(a, c.a175, 1e-3f);
        EXPECT_NEAR(b, c.b175, 1e-3f);
        Frames(15);
        EXPECT_FALSE(seq.IsActive());
        EXPECT_EQ(steps, 2);
        // The yoyo's second pass ends at the start of the timeline, so a returns to 0.
        EXPECT_EQ(a, c.type == LoopType::Yoyo ? 0 : 1);
    }
}

TEST_F(SequenceTiming, KilledRunsOnlyTheEndActionsCompletedRunsEverything) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "kill completing" : "kill");
        float x = 0, y = 0;
        std::vector<std::string> events;
        Sequence seq = NewSequence()
                           .Append(Linear(x, 1, 1).OnComplete([&] { events.push_back("x done"); }))
                           .AppendCallback([&] { events.push_back("face"); })
                           .Append(Linear(y, 1, 1))
                           .OnComplete([&] { events.push_back("complete"); })
                           .OnKill([&] { events.push_back("end"); });
        Frames(30);
        // Completing plays the rest of the timeline in order, so the nested OnComplete and the
        // appended callback run before the sequence's own two. A plain kill leaves x at its
        // half-way value and never starts y.
        seq.Kill(complete);
        if (complete) {
            EXPECT_EQ(x, 1);
            EXPECT_EQ(y, 1);
            EXPECT_EQ(events, (std::vector<std::string>{"x done", "face", "complete", "end"}));
        } else {
            EXPECT_NEAR(x, 0.5f, 1e-4f);
            EXPECT_EQ(y, 0);
            EXPECT_EQ(events, (std::vector<std::string>{"end"}));
        }
        // More frames than the sequence had left show that nothing goes on playing after the kill.
        Frames(120);
        EXPECT_EQ(y, complete ? 1 : 0);
    }
}

TEST_F(SequenceTiming, NestedTweensLoopInsideTheirRoomAndStartWhenReached) {
    // The miss-click shake: rotations there and back one after another, a
    // scale pulse over the whole shake.
    float z = 0, scale = 1;
    // Each looped rotation takes 2 * 0.1 s, so the second starts at 0.2 s, from the 0 the first
    // came back to. The scale's two 0.2 s loops fill the same 0.4 s.
    Sequence seq = NewSequence()
                       .Append(Linear(z, -10, 0.1f).SetLoops(2, LoopType::Yoyo))
                       .Append(Linear(z, 10, 0.1f).SetLoops(2, LoopType::Yoyo))
                       .Insert(0, Linear(scale, 1.2f, 0.2f).SetLoops(2, LoopType::Yoyo));
    Frames(6);
    EXPECT_NEAR(z, -10, 1e-3f);
    // 18 frames are 0.3 s: the second rotation is at its peak and the scale is half-way back, at
    // 1.1.
    Frames(12);
    EXPECT_NEAR(z, 10, 1e-3f);
    EXPECT_NEAR(scale, 1.2f - 0.2f * 0.5f, 1e-3f);
    Frames(6);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(scale, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTiming, DelayAndPrependedIntervalPostponeTheTimeline) {
    float x = 0;
    int firstFrameCallbacks = 0;
    // Prepending moves the contents later, including the callback inserted at 0. The delay comes
    // on top, so tween and callback both start at 0.5 + 0.5 = 1 s.
    NewSequence()
        .Append(Linear(x, 1, 1))
        .InsertCallback(0, [&] { ++firstFrameCallbacks; })
        .PrependInterval(0.5f)
        .SetDelay(0.5f);
    Frames(30);
    EXPECT_EQ(firstFrameCallbacks, 0);
    Frames(30);
    EXPECT_EQ(firstFrameCallbacks, 1);
    EXPECT_NEAR(x, 0, 1e-4f);
    Frames(30);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
}

TEST_F(SequenceTiming, CallbacksAtTimeZeroWaitForTheFirstFrameAfterCreation) {
    int calls = 0;
    // The sequence has no length, so the frame that runs its callback also completes it.
    Sequence seq = NewSequence().AppendCallback([&] { ++calls; });
    UpdateThisFrame();
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTiming, TheSequenceOwnsWhatItHolds) {
    float a = 0, b = 0;
    Tween inner = Linear(a, 1, 0.5f);
    Sequence nested = NewSequence().Append(inner);
    Sequence outer = NewSequence().Append(nested).Append(Linear(b, 1, 0.5f));
    Frames(1);
    // Only the outer sequence counts as active in the manager; the tweens and the sequence inside
    // it are not counted.
    EXPECT_EQ(Manager::Instance().ActiveCount(), 1);
    EXPECT_TRUE(inner.IsActive());
    // Had this kill or the pause below taken effect, a could not reach 1 in the 59 frames that
    // follow.
    inner.Kill();    // only the sequence controls what is inside it
    nested.Pause();
    Frames(59);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(inner.IsComplete());
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(outer.IsActive());
    // The sequences are freed; the nested handle stays safe to use.
    outer = {};
    nested = {};
    Frames(1);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(inner.IsPlaying());
    inner.Kill(true);
    EXPECT_EQ(a, 1);
}

TEST_F(SequenceTiming, RefusesStartedTweensAndStartedSequences) {
    float started = 0, late = 0, x = 0;   // a refused tween stays its caller's
    Tween running = Linear(started, 1, 1);
    Frames(1);
    // The running tween has already played a frame and is refused, as is the sequence appended to
    // itself on the next line: two logged errors.
    Sequence seq = NewSequence().Append(Linear(x, 1, 0.5f)).Append(running);
    seq.Append(seq);
    EXPECT_EQ(errors.size(), 2u);
    Frames(1);
    // The sequence has now played a frame, so both the tween and the interval are refused,
    // bringing the errors to four.
    seq.Append(Linear(late, 1, 0.1f)).AppendInterval(1);
    EXPECT_EQ(errors.size(), 4u);
    Frames(29);
    EXPECT_FALSE(seq.IsActive());   // 0.5 s: the refused items added nothing
    EXPECT_NEAR(started, 31.0f / 60, 1e-3f);   // still its own root tween
}

TEST_F(SequenceTiming, ADestroyedNestedObjectEndsTheSequenceQuietly) {
    auto alive = std::make_shared<bool>(true);
    float a = 0, b = 0;
    std::vector<std::string> events;
    Sequence seq = NewSequence()
                       .Append(Linear(a, 1, 0.5f).SetLink(alive))
                       .Join(Linear(b, 1, 1))
                       .OnKill([&] { events.push_back("end"); });
    Frames(15);
    // The linked tween ends here while b has half its time left. An unchanged b shows that the
    // link is checked before anything in the sequence moves.
    const float bBefore = b;
    alive.reset();
    Frames(1);
    EXPECT_EQ(b, bBefore);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(seq.IsActive());
}

// However deep the linked tween sits and whenever its link was set (before
// or after it was placed, or changed after the sequence began), the end of
// the object it names ends the whole sequence quietly, and the end of an
// object it no longer names does not.
TEST_F(SequenceTiming, ANestedLinkEndsTheSequenceWhereverAndWheneverItWasSet) {
    struct Case {
        const char* name;
        bool endsOldToken;  // the token reset is the one replaced mid-play
    };
    const Case cases[] = {{"set after it was placed", false},
                          {"two sequences deep", false},
                          {"replaced mid-play, the new one ends", false},
                          {"replaced mid-play, the old one ends", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_shared<bool>(true), second = std::make_shared<bool>(true);
        float a = 0, b = 0;
        bool ended = false;
        Tween linked = Linear(a, 1, 1);
        Sequence seq = NewSequence();
        // Copied into a std::string so that the comparisons below go by content, not by pointer.
        const std::string name = c.name;
        if (name == "two sequences deep") {
            linked.SetLink(first);
            seq.Append(NewSequence().Append(NewSequence().Append(linked)));
        } else {
            seq.Append(linked);
        }
        seq.Join(Linear(b, 1, 1)).OnKill([&] { ended = true; });
        if (name == "set after it was placed") linked.SetLink(first);
        if (name.starts_with("replaced")) linked.SetLink(first);
        Frames(10);
        if (name.starts_with("replaced")) linked.SetLink(second);
        Frames(5);
        (name.starts_with("replaced") && !c.endsOldToken ? second : first).reset();
        // Taken after the token is reset but before the next frame, so any later change in b comes
        // from a step played without the object.
        const float bBefore = b;
        Frames(2);
        if (c.endsOldToken) {
            EXPECT_TRUE(seq.IsActive()) << "the object it no longer names ended";
            EXPECT_GT(b, bBefore);
        } else {
            EXPECT_FALSE(seq.IsActive());
            EXPECT_EQ(b, bBefore) << "a tween beside it moved on";
            EXPECT_FALSE(ended) << "ended quietly, without callbacks";
        }
        // In the case that survives, the sequence still refers to this iteration's locals and
        // would write to them in the next one's frames. Where it has already ended, this does
        // nothing.
        seq.Kill();
    }
}
