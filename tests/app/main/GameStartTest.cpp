// The program's start-up and self-test, headless, with the real services
// facade: a fresh data folder goes title -> consent -> game scene and the next
// start skips the consent; a new player plays the tutorial and half of level
// 1, and the next start resumes that board, finishes it and starts level 2.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/define/PlayerPrefsKey.h"
#include "app/main/AutoTest.h"
#include "app/main/GameScenes.h"
#include "app/main/HeadlessRun.h"
#include "tests/app/main/HeadlessStartTest.h"
#include "platform/core/Settings.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/window/HeadlessWindow.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

namespace {

namespace Key = AppDefine::PlayerPrefsKey;

class GameStartTest : public HeadlessStartTest<> {
protected:
    // One start of the program with its self-test; true when it finished.
    bool StartAndPlay(const std::string& goal) {
        platform::Preferences::ResetForTests(dir.path());  // as a new run reads them
        run = Lumo::HeadlessRun::Start(360, 640);
        if (!run) return false;
        autotest = std::make_unique<Lumo::AutoTest>(
            run->window().engine(), [](platform::Vector2 screen) { platform::Input::InjectTap(screen); },
            [] {}, goal);
        if (!autotest->Install()) return false;
        return run->RunUntil([this] { return autotest->done(); }, 30000);
    }

    std::unique_ptr<Lumo::AutoTest> autotest;
};

TEST_F(GameStartTest, AFreshDataFolderAgreesOnceAndTheNextStartGoesStraightToTheGame) {
    ASSERT_TRUE(StartAndPlay("reachgame"));
    EXPECT_EQ(autotest->exitCode(), 0) << autotest->message();
    EXPECT_TRUE(autotest->consentShown());
    EXPECT_EQ(run->SceneName(), Lumo::GameScenes::kGameScene);
    EXPECT_EQ(platform::Preferences::GetInt(Key::AgreeTerm), 1);
    EXPECT_EQ(platform::Preferences::GetInt(Key::AgreePrivacy), 1);

    run.reset();
    ASSERT_TRUE(StartAndPlay("reachgame"));
    EXPECT_EQ(autotest->exitCode(), 0) << autotest->message();
    EXPECT_FALSE(autotest->consentShown()) << "consent was stored by the first start";
    EXPECT_EQ(run->SceneName(), Lumo::GameScenes::kGameScene);
}

// The program's own scenes and self-test, as under the virtual display: the
// new player's path, then the next start's, which must find the half-played
// level 1 (not the tutorial again). The first run ends without a clean quit,
// as a killed program: what the next start needs was saved when it was stored.
TEST_F(GameStartTest, ANewPlayerPlaysTheTutorialAndHalfALevelAndTheNextStartResumesIt) {
    ASSERT_TRUE(StartAndPlay(Lumo::AutoTest::kDefaultGoal));
    ASSERT_EQ(autotest->exitCode(), 0) << autotest->message();
    EXPECT_TRUE(autotest->consentShown());
    // On disk before any quit: what the flows stored for the next start.
    std::ifstream file(dir.path() / platform::Preferences::kFileName);
    const auto stored = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(stored.is_object());
    for (const char* key : {"AGREETERM", "AGREEPRIVACY", "TUTORIAL_PLAYED", "PREREGISTRATION"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(stored.contains(key));
        EXPECT_EQ(stored[key].value("v", 0), 1);
    }

    run.reset();  // the window closed
    ASSERT_TRUE(StartAndPlay("resume"));
    EXPECT_EQ(autotest->exitCode(), 0) << autotest->message();
}

TEST_F(GameStartTest, AnUnknownGoalIsRefused) {
    platform::Preferences::ResetForTests(dir.path());
    run = Lumo::HeadlessRun::Start(360, 640);
    ASSERT_TRUE(run);
    Lumo::AutoTest unknown(run->window().engine(), [](platform::Vector2) {}, [] {}, "nosuchgoal");
    EXPECT_FALSE(unknown.Install());
    EXPECT_TRUE(unknown.done());
    EXPECT_NE(unknown.exitCode(), 0);
    EXPECT_NE(unknown.message().find("newplayer"), std::string::npos) << unknown.message();
}

TEST_F(GameStartTest, TheSelfTestFailsWhenTheGameSceneNeverLoads) {
    platform::Preferences::ResetForTests(dir.path());
    run = Lumo::HeadlessRun::Start(360, 640);
    ASSERT_TRUE(run);
    // A self-test that never taps: the consent panel holds the start-up.
    Lumo::AutoTest stuck(run->window().engine(), [](platform::Vector2) {}, [] {},
                         "reachgame", 240);
    stuck.Install();
    ASSERT_TRUE(run->RunUntil([&] { return stuck.done(); }, 250));
    EXPECT_EQ(stuck.exitCode(), 1);
    EXPECT_NE(stuck.message().find("gave up on \"TitleScene\" at the step \"agree on the consent panel\""),
              std::string::npos)
        << stuck.message();
}

}  // namespace
