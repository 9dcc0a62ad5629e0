// The battle modes' shared pieces: the cloud-function call and its records,
// the numbered waits, the subscription registry, the room record and the
// own action stream.

#include <gtest/gtest.h>

#include <optional>

#include "battle/BattleBackend.h"
#include "battle/FirebaseDBSubscriber.h"
#include "battle/PvpActionStream.h"
#include "battle/PvpInfo.h"
#include "battle/SimpleWaitTimer.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

using namespace platform::cloud;
using Battle::PvP::Info;
using Battle::PvP::PlayerSync;
using nlohmann::json;

namespace {

class BattleBackendTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Dispatch::Clear(); }
    void TearDown() override { platform::Dispatch::Clear(); }
    void Frames(int n) { engine.RunFrames(n); }

    platform::Engine engine;
    platform::GameObject& object = engine.scenes().ActiveScene().CreateGameObject("MatchManager");
    Backend backend;
};

TEST_F(BattleBackendTest, ACallEndsOnceInItsAnswerOrInACodeMinusOneRecord) {
    cloud_test::Game a(backend, "A");
    backend.functions().Register("pvp-callEcho", [](const CallContext& ctx, const json&, Reply reply) {
        reply({{}, json({{"code", 0}, {"error", ""}, {"error_msg", ""}, {"muid", ctx.devMode ? "dev" : "live"}}).dump()});
    });
    Reply kept;
    backend.functions().Register("pvp-callSilent", [&](const CallContext&, const json&, Reply reply) { kept = reply; });
    auto& host = object.AddComponent<SimpleWaitTimer>();

    std::vector<std::string> answers;
    auto hear = [&](const std::string& text) { answers.push_back(text); };
    host.StartTask(BattleBackend::CallCloudFunction(&a.functions, true, "pvp-callEcho", {{"uid", "A"}}, hear));
    Frames(3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(BattleMatchResult::Parse(answers[0])->muid, "dev");  // the developer prefix went on the wire

    // Refused on the device: -1 with the called name.
    host.StartTask(BattleBackend::CallCloudFunction(&a.functions, true, "pvp-callNope", {}, hear));
    Frames(3);
    ASSERT_EQ(answers.size(), 2u);
    auto failed = FirebaseFuncResult::Parse(answers[1]);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, -1);
    EXPECT_EQ(failed->error, "dev_v2_pvp-callNope");
    EXPECT_EQ(answers[1].substr(0, 9), "{\"code\":-");  // keys in order: code, error, error_msg

    // No answer: the time-out ends it, even when the task was stopped; a late answer is dropped.
    auto handle = host.StartTask(BattleBackend::CallCloudFunction(&a.functions, false, "pvp-callSilent", {}, hear, 1.0));
    Frames(2);
    host.StopTask(handle);
    Frames(50);
    EXPECT_EQ(answers.size(), 2u);
    Frames(12);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(FirebaseFuncResult::Parse(answers[2])->code, -1);
    kept({{}, "{\"code\":0}"});
    Frames(3);
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(BattleBackendTest, WaitTimersNeverReuseIdsAndACallbackRunsBeforeItsRecordGoes) {
    auto& timers = object.AddComponent<SimpleWaitTimer>();
    std::vector<std::string> calls;
    EXPECT_EQ(timers.AddTimer(0.5f, [&] { calls.push_back("a"); }), 0);
    const int b = timers.AddTimer(0.5f, [&] { calls.push_back("b"); });
    EXPECT_EQ(b, 1);
    timers.KillTimer(-1);
    timers.KillTimer(b);
    // A callback that kills every timer (a state change does) runs to its end.
    int c = -1;
    c = timers.AddTimer(1.0f, [&] {
        timers.KillAllTimer();
        calls.push_back("c");
        EXPECT_EQ(timers.AddTimer(0.1f, [&] { calls.push_back("d"); }), 4);
    });
    EXPECT_EQ(timers.AddTimer(1.0f, [&] { calls.push_back("never"); }), 3);
    Frames(70);
    EXPECT_FALSE(timers.Has(c));
    timers.KillTimer(0);  // finished: nothing happens
    Frames(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(BattleBackendTest, OneSubscriptionPerPath) {
    cloud_test::Game a(backend, "A");
    backend.database().Set("pvpqueue/A", {{"muid", "m1"}});
    auto& subscriber = object.AddComponent<FirebaseDBSubscriber>();
    int first = 0, second = 0;
    EXPECT_FALSE(subscriber.Subscribe("pvpqueue/A", [&](const ValueChangedEvent&) { ++first; }));  // no database yet
    subscriber.Initialize(&a.db);
    EXPECT_TRUE(subscriber.Subscribe("pvpqueue/A", [&](const ValueChangedEvent&) { ++first; }));
    EXPECT_FALSE(subscriber.Subscribe("pvpqueue/A", [&](const ValueChangedEvent&) { ++second; }));
    {
        LogCapture log;
        EXPECT_FALSE(subscriber.Subscribe("", [&](const ValueChangedEvent&) {}));
        EXPECT_FALSE(subscriber.Subscribe("a/../b", [&](const ValueChangedEvent&) {}));
    }
    Frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    subscriber.Unsubscribe("pvpqueue/A");
    EXPECT_TRUE(subscriber.Subscribe("pvpqueue/A", [&](const ValueChangedEvent&) { ++second; }));
    Frames(2);
    EXPECT_EQ(second, 1);
    subscriber.UnsubscribeAll();  // before the client goes
}

TEST_F(BattleBackendTest, TheRoomRecordAccumulatesAndAWronglyTypedNodeChangesNothing) {
    Info::PvpSyncInfo::RoomData room;
    EXPECT_FALSE(room.Parse("", "A"));
    EXPECT_FALSE(room.Parse("[1]", "A"));
    ASSERT_TRUE(room.Parse(R"({"init":false,"owner":"A","grade":"2","players":{"A":{"uid":"A","name":"me"}}})", "A"));
    EXPECT_EQ(room.owner, "A");
    EXPECT_EQ(room.grade, 2);  // numbers read from their text form
    EXPECT_EQ(room.otherData.uid, "");  // the own entry is skipped
    ASSERT_TRUE(room.Parse(R"({"init":true,"stage":3,"players":{"B":{"uid":"B","name":"Bo","grade":1}}})", "A"));
    EXPECT_TRUE(room.init);
    EXPECT_EQ(room.owner, "A");  // absent keys keep their values
    EXPECT_EQ(room.otherData.name, "Bo");

    const auto before = room;
    EXPECT_FALSE(room.Parse(R"({"state":"play","stage":4,"seed":"x"})", "A"));
    EXPECT_FALSE(room.Parse(R"({"state":"play","init":"true"})", "A"));
    EXPECT_EQ(room.state, before.state);  // nothing of a bad node is taken
    EXPECT_EQ(room.stage, 3);
}

TEST_F(BattleBackendTest, TheActionStreamKeepsOneWriteInFlightAndWritesAgainAfterAFailure) {
    cloud_test::Game a(backend, "A");
    backend.database().Set("pvpmatch/m1/roomData",
                           {{"state", "play"}, {"players", {{"A", {{"uid", "A"}}}, {"B", {{"uid", "B"}}}}}});
    const std::string path = "pvpmatch/m1/playersAction/A";
    a.connection.SetLatencyFrames(5);
    auto& stream = object.AddComponent<PvpActionStream>();
    stream.Begin(&a.db, path);
    PvpActionStream::Snapshot now{10, 58.5f, 51, 53};
    stream.Push({{2, 8, 60}, 0}, now);
    for (int i = 0; i < 3; ++i) stream.Push({{1, 0, 0}, 0}, now);  // during the slow write
    EXPECT_EQ(stream.writesStarted(), 1);
    Frames(20);
    EXPECT_EQ(stream.writesStarted(), 2);  // one more write, with all three
    auto stored = PlayerSync::Parse(backend.database().Get(path).dump());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->actions.size(), 4u);
    EXPECT_EQ(stored->actions[0].cardID, 8);  // 60 relative to the lowest card 53
    EXPECT_EQ(stream.myActions().ToJson().substr(0, 10), "{\"score\":1");  // keys in order on the wire

    // The last move of the game fails to go out: it is written again.
    a.connection.SetLatencyFrames(0);
    a.db.InjectWriteFailures(2);
    {
        LogCapture log;
        stream.Push({{3, 0, 0}, 0}, now);
        Frames(90);
    }
    stored = PlayerSync::Parse(backend.database().Get(path).dump());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->actions.size(), 5u);
}

}  // namespace
