#include <gtest/gtest.h>

#include <string>

#include "platform/tween/Ease.h"

using platform::tween::Ease;
using platform::tween::Evaluate;

namespace {
constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,    Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,    Ease::OutQuint,
    Ease::InOutQuint, Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo,  Ease::InCirc,
    Ease::OutCirc,    Ease::InOutCirc,  Ease::InElastic,    Ease::OutElastic, Ease::InOutElastic,
    Ease::InBack,     Ease::OutBack,    Ease::InOutBack,    Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce,
};
}  // namespace

TEST(Ease, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease ease : kAll) {
        SCOPED_TRACE(std::string(platform::tween::EaseName(ease)));
        EXPECT_EQ(Evaluate(ease, 0), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1), 1.0f);
        // Outside 0..1 the ends hold.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        // Just inside the ends the curve is continuous with them (the
        // circular eases are steepest there, hence the very small step).
        EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(ease, 1 - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(Ease, ValuesInsideTheRange) {
    struct Case { Ease ease; float t; float value; };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 1 - 0.03125f},
        {Ease::InSine, 0.5f, 1 - 0.70710678f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        // InBack at 0.5: 0.25 * (2.70158 * 0.5 - 1.70158)
        {Ease::InBack, 0.5f, -0.0876975f},
        // The elastic wave crosses the end value a quarter period in (and
        // InElastic, its mirror, crosses zero a quarter period before the end).
        {Ease::OutElastic, 0.075f, 1.0f},
        {Ease::InElastic, 0.925f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::tween::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f);
    }
}

TEST(Ease, BackAndElasticOvershootAndTheOvershootIsSettable) {
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    // A larger overshoot pulls further; zero means the standard one.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f, 4.0f), Evaluate(Ease::InBack, 0.3f));
    EXPECT_EQ(Evaluate(Ease::InBack, 0.3f, 0), Evaluate(Ease::InBack, 0.3f, platform::tween::kBackOvershoot));
    // A larger elastic amplitude swings further past the end.
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f, 2.0f), Evaluate(Ease::OutElastic, 0.1f));
}

TEST(Ease, NamesRoundTripAndUnknownNamesGiveNone) {
    for (Ease ease : kAll) {
        const auto name = platform::tween::EaseName(ease);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(platform::tween::ParseEase(name), ease);
    }
    EXPECT_FALSE(platform::tween::ParseEase("outquad").has_value());
    EXPECT_FALSE(platform::tween::ParseEase("").has_value());
}
