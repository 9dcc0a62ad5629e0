#pragma once
// The base of the tests that start the whole program on the headless window
// as a new run of the game would: English, headless, in a data folder of the
// test's own; torn down so the next test starts with the process-wide
// services (settings, preferences, data folder, assets root) fresh.

#include <gtest/gtest.h>

#include <memory>

#include "app/main/HeadlessRun.h"
#include "platform/core/Settings.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

template <class Base = ::testing::Test>
class HeadlessStartTest : public Base {
protected:
    void SetUp() override {
        env.Set("LANG", "en_US.UTF-8");
        env.Set("LC_ALL", std::nullopt);
        env.Set("LUMO_HEADLESS", "1");
        platform::DataFolder::Set(dir.path());
    }
    void TearDown() override {
        run.reset();
        platform::Settings::Reset();
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
        platform::Resources::ResetRoot();
    }

    EnvGuard env;
    testing_support::TempDir dir;  // the player's data folder
    std::unique_ptr<Lumo::HeadlessRun> run;
};
