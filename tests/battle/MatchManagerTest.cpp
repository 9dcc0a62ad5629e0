// The battle entry point: one manager per game scene, its modes, its stage pick
// and its kept time-out.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/MatchManager.h"
#include "engine/data/DataStageList.h"
#include "engine/data/StageListLoader.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Resources.h"

namespace {

// A mode that records what reaches it.
class FakeMode : public platform::ComponentOf<FakeMode>, public MatchMode {
public:
    // Counts the calls instead of acting on them, so a test can tell whether the manager passed
    // the quit on, and how often.
    void OnAppQuit() override { ++quits; }
    int quits = 0;
    platform::cloud::DatabaseClient* db = nullptr;
};

class MatchManagerTest : public ::testing::Test {
protected:
    // Nothing here creates the manager. The first Instance() call in a test does, so the scene
    // must be loaded and the installers set before it.
    void SetUp() override {
        platform::Dispatch::Clear();
        Lumo::Data::StageListLoader::Instance().SetTextSource(
            [](std::string_view name) { return platform::Resources::LoadText(name); });
        engine.scenes().RegisterScene("InGameScene", [](platform::Scene&) {});
        engine.scenes().LoadScene("InGameScene");
        // Builds an installer that notes its name in the order list, then adds a FakeMode to the
        // object it is handed. It captures the fixture, so it must not outlive it.
        auto install = [this](const char* name) {
            return [this, name](platform::GameObject& object, platform::cloud::DatabaseClient* db) -> MatchMode* {
                order.push_back(name);
                auto& mode = object.AddComponent<FakeMode>();
                mode.db = db;
                return &mode;
            };
        };
        MatchManager::SetModeInstallers(install("pvp"), install("survival"));
    }
    void TearDown() override {
        // The installers belong to the class, not to one manager. Left in place, they would point
        // into this fixture after it is gone.
        MatchManager::SetModeInstallers({}, {});
        platform::Dispatch::Clear();
    }

    platform::Engine engine;
    std::vector<std::string> order;
};

TEST_F(MatchManagerTest, OneManagerPerSceneWithPvpSetUpFirstAndAFreshOneAfterAReload) {
    MatchManager& manager = MatchManager::Instance();
    EXPECT_EQ(&MatchManager::Instance(), &manager);
    EXPECT_EQ(manager.gameObject().name(), "MatchManager");
    EXPECT_EQ(order, (std::vector<std::string>{"pvp", "survival"}));
    ASSERT_NE(manager.pvpMode, nullptr);
    // Both modes are FakeModes on one object, so only their addresses tell them apart.
    // GetComponent returns the one added first, the PvP mode.
    ASSERT_NE(manager.survivalMode, manager.pvpMode);
    EXPECT_EQ(manager.gameObject().GetComponent<FakeMode>(), manager.pvpMode);  // on the manager's own object

    manager.OnAppQuit();
    EXPECT_EQ(static_cast<FakeMode*>(manager.pvpMode)->quits, 1);
    EXPECT_EQ(static_cast<FakeMode*>(manager.survivalMode)->quits, 1);

    // The reference named manager must not be used from here on, as its object goes with the old
    // scene.
    engine.scenes().LoadScene("InGameScene");
    engine.RunFrames(1);
    EXPECT_EQ(MatchManager::InstanceOrNull(), nullptr);  // gone with its scene
    MatchManager& fresh = MatchManager::Instance();
    // Two installers ran for each of the two managers, 2 + 2 = 4.
    EXPECT_EQ(order.size(), 4u);
    EXPECT_EQ(static_cast<FakeMode*>(fresh.pvpMode)->quits, 0);
}

TEST_F(MatchManagerTest, TheRandomStageIsAnEntryOfTheBattleListDrawnOverAllOfIt) {
    MatchManager& manager = MatchManager::Instance();
    auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
    ASSERT_TRUE(loaded);
    const auto& stages = loaded.list->m_listStage;
    ASSERT_GT(stages.size(), 1u);
    std::set<int> seen;
    // Fifty draws per stage on average. With n stages drawn evenly, one given stage is missed with
    // a chance of about e to the power -50, so a gap in the set means the draw cannot reach it.
    for (int i = 0; i < 50 * static_cast<int>(stages.size()); ++i) {
        const Lumo::Data::DataStageInfo* stage = manager.GetRandomBattleStage();
        ASSERT_NE(stage, nullptr);
        seen.insert(stage->m_stage);
    }
    std::set<int> all;
    for (const auto& stage : stages) all.insert(stage.m_stage);
    EXPECT_EQ(seen, all);
}

TEST_F(MatchManagerTest, TheKeptTimeOutFiresOnceAndAKilledOneNever) {
    MatchManager& manager = MatchManager::Instance();
    int fired = 0;
    manager.Timer(0.5f, [&] { ++fired; });
    // The 0.5 s must end after frame 20 and by frame 40.
    engine.RunFrames(20);
    EXPECT_EQ(fired, 0);
    engine.RunFrames(20);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(manager.HasTimeoutTimer());

    // The sum shows which callbacks ran: 1 + 100 = 101 if the second replaced the first, 111 if
    // both fired.
    manager.Timer(0.5f, [&] { fired += 10; });
    manager.Timer(0.5f, [&] { fired += 100; });  // replaces the first
    engine.RunFrames(40);
    EXPECT_EQ(fired, 101);
    manager.Timer(0.5f, [&] { ++fired; });
    manager.KillTimeoutTimer();
    // Killing with no timer kept must do nothing.
    manager.KillTimeoutTimer();
    engine.RunFrames(60);
    EXPECT_EQ(fired, 101);
}

}  // namespace
