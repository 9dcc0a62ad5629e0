/*
 * Checks that the time scale slows game time but not unscaled time, on a clock shared by the
 * process and reset around the test.
 */
#include <gtest/gtest.h>

#include "platform/core/Time.h"

TEST(Time, ScaledAndUnscaledAdvanceApart) {
    platform::Time::Reset();
    platform::Time::BeginFrame(0.5f);
    platform::Time::SetTimeScale(0.5f);
    platform::Time::BeginFrame(0.5f);
    EXPECT_EQ(platform::Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(platform::Time::unscaledTime(), 1.0f);
    // The first frame ran at full scale and the second at half: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(platform::Time::time(), 0.75f);
    EXPECT_FLOAT_EQ(platform::Time::deltaTime(), 0.25f);
    platform::Time::Reset();
}
