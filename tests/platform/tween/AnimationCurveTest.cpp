/*
 * Checks curve evaluation against values worked out by hand: Hermite interpolation between keys,
 * held values outside them, steps and key order. Each four-number key reads time, value, arriving
 * tangent, leaving tangent. A segment therefore uses the fourth number of its left key and the
 * third of its right key.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/tween/AnimationCurve.h"

using platform::tween::AnimationCurve;
using platform::tween::Keyframe;

TEST(AnimationCurve, HermiteBetweenKeysAndClampedOutside) {
    // Tangents 0 at both ends: the smoothstep 3s^2 - 2s^3 scaled to the values.
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 2, 4);
    // Slope 1 leaving 0 and arriving at 1: the straight line value = time.
    const AnimationCurve straight({{0, 0, 0, 1}, {1, 1, 1, 0}});
    // Leaves 0 rising and comes back down into 0: a bump.
    const AnimationCurve bump({{0, 0, 0, 4}, {1, 0, -4, 0}});
    struct Case { const char* name; const AnimationCurve* curve; float time; float value; };
    // Time is first scaled to the segment: 0.5 of 2 gives s = 0.25, and 4 * (0.1875 - 0.03125) =
    // 0.625.
    const Case cases[] = {
        {"smooth start", &smooth, 0, 0},
        {"smooth quarter", &smooth, 0.5f, 4 * (3 * 0.0625f - 2 * 0.015625f)},
        {"smooth middle", &smooth, 1, 2},
        {"smooth end", &smooth, 2, 4},
        {"before the first key", &smooth, -3, 0},
        {"after the last key", &smooth, 9, 4},
        {"straight", &straight, 0.3f, 0.3f},
        // h10 * 4 + h11 * -4 at s = 0.5: (0.125 * 4) + (-0.125 * -4) = 1
        {"bump middle", &bump, 0.5f, 1},
        {"bump end", &bump, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve->Evaluate(c.time), c.value, 1e-5f);
    }
    EXPECT_NEAR(AnimationCurve::Linear(0, 1, 1, 3).Evaluate(0.25f), 1.5f, 1e-5f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheLeftValueAsAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, KeysAreKeptInTimeOrder) {
    AnimationCurve curve({{1, 10}, {0, 0}});
    EXPECT_EQ(curve.keys().front().time, 0);
    // AddKey returns the index where the key landed, here between times 0 and 1.
    EXPECT_EQ(curve.AddKey({0.5f, 20}), 1);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.Evaluate(0.5f), 20);
    // A curve without keys gives 0; one with a single key gives that key's value at other times
    // too.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve({{0.2f, 7}}).Evaluate(0.9f), 7);
}
