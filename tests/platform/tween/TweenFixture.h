#pragma once
// Tweens on the standalone manager, stepped frame by frame with a fixed delta
// the way the engine's tweens stage does.

#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/tween/Manager.h"

namespace tweentest {

inline constexpr float kFrame = 1.0f / 60.0f;

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Time::Reset();
        platform::tween::Manager::ResetInstance();
    }
    void TearDown() override {
        platform::tween::Manager::ResetInstance();
        platform::Time::Reset();
    }
    // The tweens stage of the frame in progress (the creation frame, at first).
    static void UpdateThisFrame() {
        platform::tween::Manager::Instance().Update(platform::Time::deltaTime(),
                                                    platform::Time::unscaledDeltaTime());
    }
    // Starts and plays `count` more frames of `delta` seconds.
    static void Frames(int count, float delta = kFrame) {
        for (int i = 0; i < count; ++i) {
            platform::Time::BeginFrame(delta);
            UpdateThisFrame();
        }
    }
};

}  // namespace tweentest
