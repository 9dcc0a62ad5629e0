#pragma once
// The real game scene with the classic screens, headless: a temporary data
// folder, a test clock, the data manager loaded from the repository's assets,
// the board and the screens built by their scene builders, a silent sound
// device that records what played, and an engine stepped at 1/60 s over a
// renderer that draws nothing. Tests set the game's state, open screens and
// read what a person would see.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/audio/AudioMgr.h"
#include "app/audio/AudioOutput.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/CommonUi.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/l10n/Localization.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/window/EngineSetup.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "support/GameSceneLoad.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/ClassicScreenHooks.h"
#include "ui/ClassicScreens.h"

namespace ui_test {

class ScreensFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::Clock::SetTestNow(1'709'640'000'000);  // 2024-03-05 12:00:00 UTC
        platform::Random::Seed(5);
        platform::Time::Reset();
        platform::Dispatch::Clear();
        platform::analytics::Analytics::Reset();
        platform::Localization::Instance().SetCurrentLanguage("English");
        testing_support::UseRepositoryStages();
        AudioOutput::SetDevice(&audio);
        ClassicScreenHooks::Reset();
        ClassicScreenHooks::Get().CheckGameClear = [this] { ++achievementChecks; };
    }

    void TearDown() override {
        engine.reset();
        ClearInGameSceneBuilders();
        ClassicScreenHooks::Reset();
        AudioOutput::Reset();
        platform::Dispatch::Clear();
        platform::analytics::Analytics::Reset();
        platform::Clock::SetTestNow(std::nullopt);
        platform::DataFolder::Reset();
    }

    // Loads the data, builds the game scene with the classic screens and
    // steps until its load task has settled.
    void Boot(int width = 540, int height = 960, std::function<void(AppDataMgr&)> beforeScene = {}) {
        platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
        platform::Screen::SetSize(width, height);
        renderer = std::make_unique<platform::render::NullRenderer>(width, height);
        engine = platform::MakeWindowEngine(*renderer);
        engine->MakeCurrent();

        ASSERT_TRUE(testing_support::LoadGameData(*engine)) << "the data never loaded";
        if (beforeScene) beforeScene(AppDataMgr::Instance());

        AddInGameSceneBuilder([this](platform::Scene& scene, InGameMgr& game) {
            screens = ClassicScreens::Build(scene, game);
        });
        ASSERT_TRUE(testing_support::OpenGameScene(*engine)) << "the scene load never settled";
    }

    InGameMgr& Game() { return *InGameMgr::Instance(); }
    AppDataMgr& Data() { return AppDataMgr::Instance(); }
    AppDefine::GamePlayingData& Playing() { return *AppDataMgr::Instance().Data_Playing; }
    CommonUi& Common() { return *CommonUi::Instance(); }

    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1200) {
        return engine->RunUntil(pred, maxFrames, kFrame);
    }
    void Frames(int count) { engine->RunFrames(count, kFrame); }

    // How many times the clip of a sound key was started.
    int Played(std::string_view soundKey) const {
        const auto* clip = AudioMgr::Instance().AssetData_GameSound.GetGameSoundByKey(soundKey);
        if (!clip) return -1;
        int count = 0;
        for (const auto& call : audio.Calls())
            if (call.kind == platform::audio::AudioCall::Kind::Play && call.clip == clip->name()) ++count;
        return count;
    }

    testing_support::TempDir dir;
    LogCapture log;
    platform::audio::SilentAudio audio;
    std::unique_ptr<platform::render::NullRenderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    ClassicScreens screens;
    int achievementChecks = 0;
};

// The button on an object (a face built with uikit::Button), pressed as a click would.
inline void Click(platform::GameObject* object) {
    ASSERT_NE(object, nullptr);
    auto* button = object->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr) << object->name();
    button->Press();
}

}  // namespace ui_test
