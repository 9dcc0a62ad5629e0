/*
 * Gives each test its own window and freshly set process-wide services, and puts the services back
 * afterwards. A derived test calls Build to load a scene and run its first frame, then changes
 * state and steps on with Frames. Calling Open again replaces the window, and any scene built
 * before must then be built anew.
 */
#pragma once
// A headless screen for the UI foundation's tests: a temporary data folder,
// English, a 720 x 1280 screen, the silent sound device behind the audio
// manager, and a scene built by the test and stepped at 1/60 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/audio/AudioOutput.h"
#include "app/ui/BackKeyHandler.h"
#include "app/ui/UIAssetData.h"
#include "platform/core/Time.h"
#include "platform/input/Screen.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/audio/SilentAudio.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

namespace ui_test {

class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Set("LANG", "en_US.UTF-8");
        env.Set("LC_ALL", std::nullopt);
        env.Set("LUMO_HEADLESS", "1");
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::Localization::Instance().SetCurrentLanguage("English");
        UIAssetData::ResetInstance();
        BackKeyHandler::ClearHooks();
        AudioMgr::SetVolumeApmSource({});
        // Comes last, so that the window opens with the folder, preferences and language already
        // in place.
        Open(720, 1280);
    }
    void TearDown() override {
        // The window goes first, while the services its scene may use are still set.
        window.reset();
        AppServices::Set(nullptr);
        AudioOutput::Reset();
        platform::Screen::Reset();
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
    }

    void Open(int width, int height) {
        // The old window is released before the new one is made, so two do not exist at once.
        window.reset();
        window = platform::HeadlessWindow::Open(width, height);
        ASSERT_TRUE(window);
        AudioOutput::SetDevice(&window->audio());
    }

    // Builds a scene with `build` and runs its first frame.
    void Build(std::function<void()> build) {
        auto& scenes = window->engine().scenes();
        // The builder is copied into the registration, since the scene calls it on loading.
        scenes.RegisterScene("Test", [build](platform::Scene&) { build(); });
        scenes.LoadScene("Test");
        Frames(1);
    }
    void Frames(int count) { window->RunFrames(count); }
    void Tap(const platform::GameObject& widget) {
        auto* rect = widget.GetComponent<platform::RectTransform>();
        ASSERT_TRUE(rect);
        platform::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 lie opposite each other, so their mean is the centre of the widget.
        window->Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    }

    EnvGuard env;
    testing_support::TempDir dir;
    std::unique_ptr<platform::HeadlessWindow> window;
};

}  // namespace ui_test
