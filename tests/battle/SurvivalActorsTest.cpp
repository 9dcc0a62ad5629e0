// The Survival participants on a headless scene: undo prices, one death
// notice, the AI replay with owed time, the heartbeat's in-flight flag, the
// user-node follow and its release; and the drain, the rank and the
// countdown cut as the flows reckon them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "battle/DummyAIActor.h"
#include "battle/DummyActor.h"
#include "battle/SurvivalDrain.h"
#include "battle/SurvivalHud.h"
#include "battle/SurvivalMode.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

using namespace Battle::Survival;

namespace {

// Stands in for the app's services, so a test can cut the connection in mid-run by setting online
// to false and restore it later, as the AI replay test does.
class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return online; }
    bool online = true;
};

// Records what an actor tells its gauge. The flags show which kind of participant it was set up
// for, and the values are kept in order, so a test can read the last rate shown.
struct FakeGauge : ISurvivalHPGauge {
    void Initialize(bool isAI, bool isMine) override {
        ai = isAI;
        mine = isMine;
    }
    void SetValue(float rate) override { values.push_back(rate); }
    bool ai = false, mine = false;
    std::vector<float> values;
};

// Gives each test a fresh engine and one mode component that every actor shares. No matching runs:
// the tests set the mode's info, state or database by hand, then drive actors by direct calls and
// by frames.
class SurvivalActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        // The config lives in a singleton, outside the fixture, so it is set before every test
        // rather than relied on from an earlier one.
        AppDataMgr::Instance().battleConfig.survival.undo = 5;
        mode = &object.AddComponent<SurvivalMode>();
        mode->Initialize(nullptr);
        mode->info = std::make_shared<SurvivalInfo>();
        // The user-node test writes its records under survival/m1, so this id and those paths must
        // agree.
        mode->info->muid = "m1";
    }
    void TearDown() override {
        // The services object is a member of the fixture and dies with it, so the global pointer
        // to it is taken back first.
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
    }
    void Frames(int n) { engine.RunFrames(n); }

    // Makes the device's own player: the last argument to Initialize is true, where the test for
    // another person passes false. The caller keeps its own pointer to the user record, so it can
    // read hit points the actor changes. The gauge must outlive the actor's use of it.
    DummyActor& Player(std::shared_ptr<UserInfo> user, FakeGauge& gauge) {
        auto& actor = engine.scenes().ActiveScene().CreateGameObject("player").AddComponent<DummyActor>();
        actor.survivalMode = mode;
        actor.Initialize(std::move(user), false, &gauge, true);
        return actor;
    }

    // One stage per entry: the steps' types and their think times.
    static std::shared_ptr<RoomData> Room(std::vector<std::vector<std::pair<int, float>>> stages, int remainStock = 4) {
        auto room = std::make_shared<RoomData>();
        room->initialized = true;
        RoomData::AIData ai(0, 1);
        for (size_t s = 0; s < stages.size(); ++s) {
            RoomData::StageData stage;
            stage.remainStock = remainStock;
            RoomData::AiStageActionData timing;
            timing.indexStage = static_cast<int32_t>(s);
            for (auto [type, sec] : stages[s]) {
                // The step and its think time go into two separate lists that are matched by
                // position, so both must be pushed in the same pass. In these tests a step of type
                // 2 heals 3 and a step of type 1 costs 1.
                stage.solution.push_back({type, 1, 1});
                timing.listIdleSec.push_back(sec);
            }
            room->stages.push_back(stage);
            ai.stageActions.push_back(timing);
        }
        room->aiDatas.push_back(ai);
        return room;
    }

    // Starts an AI on a room that Room() built, which holds a single AI entry. The replay does not
    // run yet: a test calls PlayAI itself, which leaves it time to add owed time first.
    DummyAIActor& Ai(std::shared_ptr<AIInfo> info, std::shared_ptr<RoomData> room, FakeGauge& gauge) {
        auto& actor = engine.scenes().ActiveScene().CreateGameObject("ai").AddComponent<DummyAIActor>();
        actor.survivalMode = mode;
        actor.Initialize(std::move(info), std::move(room), 0, &gauge);
        return actor;
    }

    OnlineServices services;
    platform::Engine engine;
    // This initializer uses the engine, so the engine must stay declared above it; members are
    // built in the order of their declaration.
    platform::GameObject& object = engine.scenes().ActiveScene().CreateGameObject("MatchManager");
    SurvivalMode* mode = nullptr;
};

TEST_F(SurvivalActorsTest, UndosCostTheGrowingPriceAndTheGaugeFollows) {
    mode->info->isVersusAI = true;  // no heartbeat
    mode->info->undoPrice = 5;
    FakeGauge gauge;
    auto user = std::make_shared<UserInfo>();
    DummyActor& actor = Player(user, gauge);
    EXPECT_TRUE(gauge.mine);
    EXPECT_FALSE(gauge.ai);
    actor.OnUndo();
    actor.OnUndo();
    actor.OnUndo();
    // Starting from 50, the undos cost 5, 10 and 15, which leaves 20, and the next one would cost
    // 20.
    EXPECT_FLOAT_EQ(user->hp, 50 - 5 - 10 - 15);
    EXPECT_EQ(mode->info->undoPrice, 20);
    actor.StageClearHeal(4);
    // The clear gives the 4 passed in plus a fixed 5, so 20 becomes 29. The gauge takes a share of
    // 100, hence 0.29.
    EXPECT_FLOAT_EQ(user->hp, 29);
    EXPECT_FLOAT_EQ(gauge.values.back(), 0.29f);
}

TEST_F(SurvivalActorsTest, ADeathIsToldOnceWhateverBringsIt) {
    mode->info->isVersusAI = true;
    FakeGauge gauge;
    auto user = std::make_shared<UserInfo>();
    DummyActor& actor = Player(user, gauge);
    std::vector<std::string> deaths;
    actor.notifyDead = [&](const std::string& uid) { deaths.push_back(uid); };
    user->uid = "me";
    // Half a point is less than the one point a stock touch costs, so the first touch kills and
    // the result must stop at 0, not at -0.5. The drain, the second touch and the refresh that
    // follow each meet a player already dead and must not send a second notice.
    actor.SetHP(0.5f);
    actor.OnStockTouch();
    actor.ApplyDoT(3);
    actor.OnStockTouch();
    actor.RefreshFromRecord();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0], "me");
    EXPECT_FLOAT_EQ(user->hp, 0);
    // A card match would heal a living player; at 0 it must change neither the record nor the
    // gauge.
    actor.OnPlayCardMatch();
    EXPECT_FLOAT_EQ(user->hp, 0);
    EXPECT_FLOAT_EQ(gauge.values.back(), 0);
}

TEST_F(SurvivalActorsTest, AHeartbeatOutsidePlayStillAnswersSoTheNextOneGoesOut) {
    // The info is not marked as a game against the AIs, so heartbeats are wanted, but the mode is
    // out of play and answers them at once with a failure. That answer must still clear the
    // in-flight flag, or the actor would hold back every later heartbeat.
    mode->currentState = SurvivalMode::State::WAIT_RESULT;
    FakeGauge gauge;
    DummyActor& actor = Player(std::make_shared<UserInfo>(), gauge);
    std::vector<float> pushed;
    actor.NotifyHP = [&](float hp) { pushed.push_back(hp); };
    actor.OnStockTouch();
    EXPECT_FALSE(actor.requestHeartbeat);
    actor.OnStockTouch();
    EXPECT_FALSE(actor.requestHeartbeat);
    // The local notice of hit points does not depend on the heartbeat's success: both touches are
    // reported, 50 to 49 to 48.
    EXPECT_EQ(pushed, (std::vector<float>{49, 48}));
}

TEST_F(SurvivalActorsTest, AnAiOwedTimeTakesItsFirstStepAtOnceAndWaitsTheRest) {
    FakeGauge gauge;
    auto info = std::make_shared<AIInfo>(0);
    // Only the first stage has steps. The two empty ones give the AI somewhere to move on to, so
    // clearing the first leaves it at stage 1.
    DummyAIActor& ai = Ai(info, Room({{{2, 1.0f}, {2, 2.0f}, {1, 0.5f}}, {}, {}}), gauge);
    EXPECT_TRUE(gauge.ai);
    // Of the 1.5 s owed, the first think time uses up 1 s, which is why that step comes in the
    // very next frame and 0.5 s is left over.
    ai.OnPauseFinished(1.5f);
    ai.PlayAI();
    Frames(1);
    EXPECT_FLOAT_EQ(info->hp, 53);  // the first step in the next frame
    // The 0.5 s still owed shortens the second think time of 2 s.
    Frames(89);
    EXPECT_FLOAT_EQ(info->hp, 53);
    Frames(1);
    EXPECT_FLOAT_EQ(info->hp, 56);  // 1.5 s (90 frames) after the first
    EXPECT_FLOAT_EQ(ai.aiPausedTime, 0);

    // Offline the step waits and the time is owed.
    services.online = false;
    Frames(60);
    EXPECT_FLOAT_EQ(info->hp, 56);
    EXPECT_GT(ai.aiPausedTime, 0.4f);
    services.online = true;
    Frames(1);
    EXPECT_EQ(info->indexStage, 1);  // the stock step (-1), then the clear (+4 +5)
    // From 56 the stock step takes 1 and the clear adds the 4 stock cards left and the fixed 5,
    // which makes 64.
    EXPECT_FLOAT_EQ(info->hp, 64);
    EXPECT_EQ(info->indexAction, -1);
}

TEST_F(SurvivalActorsTest, AnAiThatClearsItsLastStageHealsRestsAndStopsButStaysIn) {
    FakeGauge gauge;
    auto info = std::make_shared<AIInfo>(0);
    DummyAIActor& ai = Ai(info, Room({{{2, 0.1f}}, {{2, 0.1f}}, {{2, 0.1f}}}, 0), gauge);
    std::vector<std::string> deaths;
    ai.notifyDead = [&](const std::string& uid) { deaths.push_back(uid); };
    ai.PlayAI();
    Frames(600);
    // The index ends one past the last stage, 0 to 2, so code that looks up the current stage must
    // check it first.
    EXPECT_EQ(info->indexStage, 3);
    // No stock is left in these stages, so each gives 3 for its step and 5 for its clear: 50 + 24
    // = 74.
    EXPECT_FLOAT_EQ(info->hp, 50 + 3 * (3 + 5));
    EXPECT_FALSE(ai.taskAIPlay.IsRunning());
    EXPECT_TRUE(deaths.empty());

    // Finishing the stages does not end the AI's part in the game. The drain still reaches it, and
    // 100 is more than its 74, so it dies with one notice.
    ai.ApplyDoT(100);
    EXPECT_EQ(deaths.size(), 1u);
    EXPECT_EQ(info->state, "dead");
}

TEST_F(SurvivalActorsTest, AnotherPersonFollowsTheUserNodeOnceAndNotAfterRelease) {
    platform::cloud::Backend backend;
    cloud_test::Game me(backend, "me");
    backend.database().Set("survival/m1/roomState", {{"state", "play"}, {"owner", "me"}, {"userCount", 2},
                                                      {"aiCount", 0}, {"userUIDs", {"me", "kim"}}});
    backend.database().Set("survival/m1/user/kim", {{"uid", "kim"}, {"hp", 40}, {"rank", 2}, {"name", "Kim"}});
    // The database is set before Initialize, so the actor has a connection from which to follow
    // kim's node.
    mode->firebaseDB = &me.db;
    FakeGauge gauge;
    auto kim = std::make_shared<UserInfo>();
    kim->uid = "kim";
    auto& actor = engine.scenes().ActiveScene().CreateGameObject("kim").AddComponent<DummyActor>();
    actor.survivalMode = mode;
    actor.Initialize(kim, false, &gauge, false);
    std::vector<std::string> deaths;
    actor.notifyDead = [&](const std::string& uid) { deaths.push_back(uid); };
    // Changes to the database reach the actor over the following frames, not inside the call that
    // writes them, so each write here is followed by a few frames before the checks.
    Frames(3);
    EXPECT_FLOAT_EQ(kim->hp, 40);
    EXPECT_EQ(kim->name, "Kim");

    backend.database().Update("survival/m1/user/kim", {{"hp", 250}});
    Frames(3);
    EXPECT_FLOAT_EQ(kim->hp, 100);  // held to the range
    backend.database().Update("survival/m1/user/kim", {{"hp", 0}, {"state", "dead"}});
    Frames(3);
    // The node reports the same death again with a new rank. The rank is taken over, as the 5
    // checked at the end shows, but the death is not told twice.
    backend.database().Update("survival/m1/user/kim", {{"hp", 0}, {"state", "dead"}, {"rank", 5}});
    Frames(3);
    EXPECT_EQ(deaths.size(), 1u);
    backend.database().Update("survival/m1/user/kim", {{"hp", 70}});
    Frames(3);
    EXPECT_FLOAT_EQ(kim->hp, 0);  // the dead stay dead

    // A finished game's actor hears nothing more.
    actor.Release();
    // Putting the record back above 0 makes the check count: an actor still listening would take
    // the 0 below as a new death and the 9 as its rank.
    kim->hp = 30;
    backend.database().Update("survival/m1/user/kim", {{"hp", 0}, {"rank", 9}});
    Frames(3);
    EXPECT_EQ(kim->rank, 5);
    EXPECT_EQ(deaths.size(), 1u);
}

// ---- the reckonings of the flow -----------------------------------------------

TEST(SurvivalDrainTable, RowsOwedTimeAndPauses) {
    const float dt = 1.0f / 60;
    auto run = [&](SurvivalDrain& drain, float seconds) {
        float lost = 0;
        // The quotient is rounded, not truncated, because a float dt can put it just under a whole
        // number and lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) lost += drain.Step(dt, true);
        return lost;
    };
    SurvivalDrain drain;
    drain.Start({{30, 0.5f}, {60, 1.0f}});
    // 30 s at 0.5 a second is 15, and the next 60 s at 1 a second add 60. The last row goes on
    // applying for as long as the drain runs.
    EXPECT_NEAR(run(drain, 30), 15, 0.02);
    EXPECT_NEAR(run(drain, 60), 60, 0.05);  // 75 after 90 s

    // A 6 s pause with 2 s left in the first row: two frames pay it, the time
    // left in the first row at its rate, the rest at the second row's.
    SurvivalDrain paused;
    paused.Start({{30, 0.5f}, {60, 1.0f}, {90, 2.0f}});
    run(paused, 28);
    paused.AddOwed(6);
    const float first = paused.Step(dt, true);
    EXPECT_NEAR(first, (2 - dt) * 0.5f, 1e-3);
    EXPECT_EQ(paused.rowIndex, 0u);
    const float second = paused.Step(dt, true);
    EXPECT_EQ(paused.rowIndex, 1u);
    // The two frames together charge (2 - dt) + (4 + dt) = 6 s, exactly the time owed; their own
    // dt is not added on top.
    EXPECT_NEAR(second, (4 + dt) * 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(paused.dotPausedTime, 0);
    EXPECT_NEAR(paused.Step(dt, true), dt * 1.0f, 1e-5);  // its own dt again

    // In the last row 4 s owed are paid in one frame at its rate.
    SurvivalDrain last;
    last.Start({{10, 1.0f}, {20, 3.0f}});
    run(last, 25);
    last.AddOwed(4);
    // 4 s at 3 a second is 12. The tolerance is far below one frame's 0.05, so charging the
    // frame's own dt as well would fail here.
    EXPECT_NEAR(last.Step(dt, true), 12, 1e-3);

    // Offline the clock stops and the time is owed; a pause adds to it.
    SurvivalDrain offline;
    offline.Start({{30, 1.0f}});
    EXPECT_FLOAT_EQ(offline.Step(0.5f, false), 0);
    offline.AddOwed(2);
    // The offline step's 0.5 s and the pause's 2 s add up, and the next online step charges all
    // 2.5 s at once.
    EXPECT_FLOAT_EQ(offline.dotPausedTime, 2.5f);
    EXPECT_NEAR(offline.Step(dt, true), 2.5f, 1e-4);
}

TEST(SurvivalReckoning, TheFinalRankCountsOnlyThoseStrictlyAbove) {
    SyncInfo sync;
    auto person = [&](const char* uid, float hp) {
        auto u = std::make_shared<UserInfo>();
        u->uid = uid;
        u->hp = hp;
        sync.userInfos.push_back(u);
    };
    person("me", 20);
    person("kim", 21);
    for (float hp : {35.0f, 20.0f, 0.0f}) {
        auto ai = std::make_shared<AIInfo>(static_cast<int32_t>(sync.aiStates.aiInfos.size()));
        ai->hp = hp;
        sync.aiStates.aiInfos.push_back(ai);
    }
    // Above 20 stand kim at 21 and the AI at 35, so the rank is 3; the AI that is also at 20 is a
    // tie and does not count.
    EXPECT_EQ(SurvivalMode::RankByHitPoints(sync, "me"), 3);
    EXPECT_EQ(SurvivalMode::RankByHitPoints(sync, "kim"), 2);
    // Taken as 0, an unknown player has four above it, and the AI at 0 only ties, which gives 5.
    EXPECT_EQ(SurvivalMode::RankByHitPoints(sync, "nobody"), 5);  // no entry counts as 0
}

TEST(SurvivalReckoning, TheCountdownIsCutToFourSecondsFromThreePeople) {
    struct Case {
        float remain;
        int users;
        float after;
    };
    // The cut only ever shortens: 3 s left stays 3 and exactly 4 stays 4. With two people 6 s is
    // left alone, while with three or more 6 and 8 both become 4.
    const Case cases[] = {{6, 3, 4}, {3, 3, 3}, {6, 2, 6}, {8, 10, 4}, {4, 5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remain << " s, " << c.users << " people");
        EXPECT_FLOAT_EQ(SurvivalMode::CutCountdown(c.remain, c.users), c.after);
    }
}

}  // namespace
