#pragma once
// What card views need to move, without a scene: an engine with its tween
// stage, a silent sound device as the game's audio output, and the cards'
// animation timings read from the assets. Fixtures inherit it and open it in
// SetUp, close it in TearDown.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/audio/AudioOutput.h"
#include "app/ui/TweenAssetData.h"
#include "platform/audio/SilentAudio.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Manager.h"

namespace play_test {

struct CardStage {
    // Fails the test when the timings cannot be read.
    void OpenCardStage() {
        engine = std::make_unique<platform::Engine>();
        platform::tween::Install(*engine);
        AudioOutput::SetDevice(&audio);
        std::optional<TweenAssetData> asset = TweenAssetData::Load();
        ASSERT_TRUE(asset.has_value());
        timing = *asset;
    }
    void CloseCardStage() {
        engine.reset();
        AudioOutput::Reset();
    }

    platform::audio::SilentAudio audio;
    std::unique_ptr<platform::Engine> engine;
    TweenAssetData timing;
};

}  // namespace play_test
