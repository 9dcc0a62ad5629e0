/*
 * Plays whole battle rounds, matched pairs and survival rooms alike, against a real server
 * process, with NetGame clients that sign in over the network. A case calls server functions by
 * name, then checks what the database nodes hold, either by reading them or by subscribing and
 * pumping until the expected value arrives. The room id in a queue or join answer, muid, ties the
 * steps together, since the later paths and calls are built from it. Some cases start a second
 * server with test options or kill the running one, to show that pairing, time-outs and deadlines
 * do not depend on a smooth run.
 */
#include <chrono>

#include "GreedyStream.h"
#include "ServerProcess.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using nlohmann::json;
using server_test::NetGame;
using server_test::PumpUntil;
using server_test::ServerProcess;

namespace {

// Each case runs on both stores.
class NetworkBattleTest : public ::testing::TestWithParam<server_test::Store> {
protected:
    // The server member is already constructed when this runs, since the fixture's members are
    // initialised before SetUp. Dispatch and Time are static state shared by the whole test
    // process, so a case must not inherit them from the one before.
    void SetUp() override {
        backend_test::UseGameStageLists();
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    // By now the clients local to the test body are destroyed, while the server and its directory
    // still exist. Tasks left in the queue are dropped here so that none runs in a later case.
    void TearDown() override { platform::Dispatch::Clear(); }

    // Folds both outcomes into one JSON value, so a test can compare either with a single lookup.
    // A refusal holds no "code", so looking that up on the returned temporary gives null, which
    // fails the comparison with 0. Parsing is told not to throw; text that is not JSON gives a
    // discarded value.
    static json Answer(const FunctionResult& result) {
        if (result.error) return {{"refused", std::string(ErrorCodeName(result.error.code))}};
        return json::parse(result.data, nullptr, false);
    }

    // Puts the store's own arguments after the given ones. It is static and runs during member
    // initialisation, which works because GetParam is already set when the fixture is constructed.
    static std::vector<std::string> Args(std::vector<std::string> extra) {
        auto args = server_test::StoreArgs(GetParam());
        extra.insert(extra.end(), args.begin(), args.end());
        return extra;
    }

    // Must stay declared before the server: the server's path is built from it, and reverse
    // destruction then ends the server before its directory goes.
    testing_support::TempDir dir;
    ServerProcess server{(dir.path() / "server").string(), Args({})};
};

// Follows one match from queue to result. The order matters: A must be waiting before B enters,
// the room must be set up before anyone is ready, and play must begin before a stream may be
// written.
TEST_P(NetworkBattleTest, TwoClientsArePairedAndSetTheirRoomUpThroughTheServer) {
    NetGame a(server.url()), b(server.url()), c(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    ASSERT_TRUE(c.SignIn("pC"));

    // A waits in the queue, following its entry as the game does.
    std::string heardMuid;
    // An entry without a muid leaves heardMuid empty, so it changes only once the pairing has been
    // written into A's entry.
    a.db.Subscribe("Dev/pvpqueue/pA", [&](const ValueChangedEvent& e) {
        if (!e.error && e.snapshot.Value().is_object()) heardMuid = e.snapshot.Value().value("muid", "");
    });
    EXPECT_EQ(Answer(a.Call("dev_v2_pvp-callEnterMatchQueue", {{"uid", "pA"}, {"username", "Ann"}, {"grade", 1}}))["code"], 0);
    // The uid a client names must be its token's.
    EXPECT_EQ(Answer(c.Call("dev_v2_pvp-callEnterMatchQueue", {{"uid", "pA"}, {"grade", 1}}))["refused"], "PermissionDenied");
    // A is the one waiting, as C's call was refused, so B's call makes the pair and its answer
    // already carries the room id.
    const std::string muid = Answer(b.Call("dev_v2_pvp-callEnterMatchQueue", {{"uid", "pB"}, {"username", "Bo"}, {"grade", 1}}))["muid"];
    ASSERT_FALSE(muid.empty());
    ASSERT_TRUE(PumpUntil([&] { return heardMuid == muid; }));

    const std::string roomPath = "Dev/pvpmatch/" + muid + "/roomData";
    // Holds the latest whole roomData; the later waits look only at this copy, which the
    // subscription keeps current.
    json seen;
    b.db.Subscribe(roomPath, [&](const ValueChangedEvent& e) {
        if (!e.error) seen = e.snapshot.Value();
    });
    ASSERT_TRUE(PumpUntil([&] { return seen.is_object(); }));
    EXPECT_EQ(seen["owner"], "pA");
    // C is signed in but is not one of the pair, so the room is closed to it even for reading.
    EXPECT_EQ(c.Read(roomPath).error.code, ErrorCode::PermissionDenied);
    // Only the server writes the room; a player writes only its own action stream.
    EXPECT_EQ(b.Write(roomPath + "/init", true).code, ErrorCode::PermissionDenied);
    EXPECT_EQ(b.Write("Dev/pvpmatch/" + muid + "/playersAction/pA", {{"score", 1}}).code, ErrorCode::PermissionDenied);
    // Nor before play.
    EXPECT_EQ(b.Write("Dev/pvpmatch/" + muid + "/playersAction/pB", {{"actions", json::array()}}).code,
              ErrorCode::PermissionDenied);

    EXPECT_EQ(Answer(a.Call("dev_v2_pvp-callSetRoomData", {{"uid", "pA"}, {"muid", muid}, {"stage", 2}, {"seed", 5}, {"difficult", 1}}))["code"], 0);
    // The default of false covers room data in which init has not been set.
    ASSERT_TRUE(PumpUntil([&] { return seen.value("init", false); }));
    EXPECT_EQ(seen["stage"], 2);

    // Both ready: play. Each writes its own stream; the results are judged on the replays.
    EXPECT_EQ(Answer(a.Call("dev_v2_pvp-callSetPlayerReady", {{"uid", "pA"}, {"muid", muid}, {"name", "Ann"}, {"grade", 1}}))["code"], 0);
    EXPECT_EQ(Answer(b.Call("dev_v2_pvp-callSetPlayerReady", {{"uid", "pB"}, {"muid", muid}, {"name", "Bo"}, {"grade", 1}}))["code"], 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.value("state", "") == "play"; }));
    // The same values the room was given, stage 2, difficult 1 and seed 5, here in the order
    // stage, difficult, seed. If they differed, the server's replay would not match these actions.
    const auto game = backend_test::PlayGreedy(2, 1, 5);
    // With a single play the first action would be the whole stream, and the shortened write below
    // would shorten nothing.
    ASSERT_GT(game.plays, 1);
    const std::string streams = "Dev/pvpmatch/" + muid + "/playersAction/";
    json first = json::array({game.actions[0]});
    EXPECT_TRUE(a.Write(streams + "pA", {{"score", 0}, {"actions", first}}).ok());
    EXPECT_TRUE(a.Write(streams + "pA", {{"score", 0}, {"actions", game.actions}}).ok());
    EXPECT_EQ(a.Write(streams + "pA", {{"score", 0}, {"actions", first}}).code, ErrorCode::PermissionDenied)
        << "a stream only grows";
    // Both players claim the same 100000 points, time and empty hand, but B has written no
    // actions. Only the replays can tell them apart, so A must win.
    EXPECT_EQ(Answer(a.Call("dev_v2_pvp-callSetResult", {{"uid", "pA"}, {"muid", muid}, {"remainSec", 30.0}, {"remainCard", 0}, {"score", 100000}}))["code"], 0);
    EXPECT_EQ(Answer(b.Call("dev_v2_pvp-callSetResult", {{"uid", "pB"}, {"muid", muid}, {"remainSec", 30.0}, {"remainCard", 0}, {"score", 100000}}))["code"], 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.value("state", "") == "result"; }));
    EXPECT_EQ(seen["winner"]["uid"], "pA");
    // The bound follows from the plays made, not from the claim: 20 plays, for instance, allow
    // 9000 + 50 + 16667 + 5200 = 30917, far below 100000.
    EXPECT_LE(seen["winner"]["score"].get<int64_t>(), int64_t(game.plays) * 450 + 50 + 16667 + 100 * 52);
    // Comes from the replay too; A claimed 0 cards left.
    EXPECT_EQ(seen["players"]["pA"]["result"]["remainCard"], game.remainCard);
}

// A server that runs every call twice (as after lost answers): the pair still
// gets one room, each entry naming it.
TEST_P(NetworkBattleTest, CallsRunTwiceStillPairIntoOneRoom) {
    testing_support::TempDir other;
    // Runs beside the fixture's server with a directory of its own, so the two share no files
    // there.
    ServerProcess twice{(other.path() / "server").string(), Args({"--test-duplicate-calls"})};
    NetGame a(twice.url()), b(twice.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    // Nobody else waits yet, so the muid is empty, and A's repeated call must not pair A with
    // itself.
    EXPECT_EQ(Answer(a.Call("pvp-callEnterMatchQueue", {{"uid", "pA"}, {"username", "Ann"}, {"grade", 1}}))["muid"], "");
    const std::string muid = Answer(b.Call("pvp-callEnterMatchQueue", {{"uid", "pB"}, {"username", "Bo"}, {"grade", 1}}))["muid"];
    ASSERT_FALSE(muid.empty());
    EXPECT_EQ(a.Read("pvpqueue/pA/muid").snapshot.Value(), muid);
    EXPECT_EQ(b.Read("pvpqueue/pB/muid").snapshot.Value(), muid);
    EXPECT_EQ(Answer(a.Call("pvp-callSetRoomData", {{"uid", "pA"}, {"muid", muid}, {"stage", 2}, {"seed", 5}, {"difficult", 1}}))["code"], 0);
    EXPECT_EQ(Answer(a.Call("pvp-callSetPlayerReady", {{"uid", "pA"}, {"muid", muid}, {"name", "Ann"}, {"grade", 1}}))["code"], 0);  // the second run answers as the first
    EXPECT_EQ(b.Read("pvpmatch/" + muid + "/roomData/init").snapshot.Value(), true);
}

// Answers later than the client waits: the call fails on the device in its
// time-out, the work is done on the server, and the link stays up.
TEST_P(NetworkBattleTest, ALateAnswerEndsInTheClientsTimeOutAndNothingHangs) {
    testing_support::TempDir other;
    ServerProcess slow{(other.path() / "server").string(), Args({"--test-delay-calls", "6"})};
    NetGame a(slow.url());
    ASSERT_TRUE(a.SignIn("pA"));
    // Measured on the real clock, since the server's delay passes in another process.
    const auto started = std::chrono::steady_clock::now();
    const FunctionResult late = a.Call("pvp-callEnterMatchQueue", {{"uid", "pA"}, {"username", "Ann"}, {"grade", 1}});
    EXPECT_TRUE(late.error);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));  // the 3 s request time-out, not the answer
    EXPECT_TRUE(a.connection.IsConnected());
    // The entry may not exist when the call gives up, so it is read again until the delayed work
    // shows.
    EXPECT_TRUE(PumpUntil([&] { return a.Read("pvpqueue/pA/uid").snapshot.Value() == "pA"; }));
}

TEST_P(NetworkBattleTest, AStreamIsCancelledWhenItsReaderLeavesTheRoom) {
    NetGame a(server.url()), b(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    const std::string muid = Answer(a.Call("survival-callJoinRoom", {{"uid", "pA"}, {"userName", "Ann"}}))["muid"];
    ASSERT_EQ(Answer(b.Call("survival-callJoinRoom", {{"uid", "pB"}, {"userName", "Bo"}}))["muid"], muid);
    std::vector<json> values;
    std::vector<ErrorCode> errors;
    // Values and errors are kept apart, so the end of the stream can be told from a last value.
    b.db.Subscribe("survival/" + muid + "/roomState", [&](const ValueChangedEvent& e) {
        if (e.error) errors.push_back(e.error.code);
        else values.push_back(e.snapshot.Value());
    });
    ASSERT_TRUE(PumpUntil([&] { return !values.empty(); }));
    // B subscribed after both had joined, so the first value already counts two. After the exit no
    // value with a count of one may follow.
    EXPECT_EQ(values.back()["userCount"], 2);
    EXPECT_EQ(Answer(b.Call("survival-callExitRoom", {{"uid", "pB"}, {"muid", muid}}))["code"], 0);
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<ErrorCode>{ErrorCode::PermissionDenied});
    EXPECT_EQ(values.size(), 1u);  // the change that removed B was not delivered to B
}

// The room deadlines outlive the server: a result still comes when the server restarted inside
// the grace period, and an unanswered rematch request still closes.
TEST_P(NetworkBattleTest, RoomDeadlinesSurviveARestart) {
    NetGame a(server.url()), b(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    Answer(a.Call("pvp-callEnterMatchQueue", {{"uid", "pA"}, {"grade", 1}}));
    const std::string muid = Answer(b.Call("pvp-callEnterMatchQueue", {{"uid", "pB"}, {"grade", 1}})).value("muid", "");
    ASSERT_FALSE(muid.empty());
    const std::string room = "pvpmatch/" + muid + "/roomData";
    ASSERT_EQ(Answer(a.Call("pvp-callSetRoomData", {{"uid", "pA"}, {"muid", muid}, {"stage", 2}, {"seed", 5}, {"difficult", 1}}))["code"], 0);
    Answer(a.Call("pvp-callSetPlayerReady", {{"uid", "pA"}, {"muid", muid}}));
    Answer(b.Call("pvp-callSetPlayerReady", {{"uid", "pB"}, {"muid", muid}}));
    // Only A reports, so the room stops at "gameover" and waits for B's result instead of going
    // straight to "result".
    const json result = Answer(a.Call("pvp-callSetResult", {{"uid", "pA"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}}));
    ASSERT_EQ(result["code"], 0) << result.dump();
    ASSERT_EQ(a.Read(room + "/state").snapshot.Value(), "gameover");
    // SIGKILL leaves the server no chance to save on the way out, so the deadline has to be in the
    // store already.
    server.Kill(SIGKILL);
    server.Restart();
    // Polls with fresh reads instead of a subscription. A failed read counts as "not yet", because
    // the client may still be reconnecting after the restart.
    auto stateIs = [&](NetGame& game, const std::string& path, const std::string& want) {
        return PumpUntil([&] {
            const ReadResult read = game.Read(path);
            return !read.error && read.snapshot.Value() == want;
        }, 14);
    };
    // B never sends a result: the grace period ends after the restart all the same.
    EXPECT_TRUE(stateIs(a, room + "/state", "result"));
    // A wins with a score of 0 and 52 cards left, simply because B gave no result.
    EXPECT_EQ(a.Read(room + "/winner/uid").snapshot.Value(), "pA");

    // Only A asks, so the request stays open until its own deadline, which again has to outlive a
    // kill.
    EXPECT_EQ(Answer(a.Call("pvp-callRematchReq", {{"uid", "pA"}, {"muid", muid}}))["code"], 0);
    server.Kill(SIGKILL);
    server.Restart();
    EXPECT_TRUE(stateIs(b, room + "/rematch/state", "close")) << "the unanswered request never closed";
}

// Survival's silence watch outlives the server: after a crash in play, a person who beats on
// stays alive and one who went silent is dead 10 s after the last beat.
TEST_P(NetworkBattleTest, SurvivalSilenceIsJudgedAfterARestart) {
    NetGame a(server.url()), b(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    const std::string muid = Answer(a.Call("survival-callJoinRoom", {{"uid", "pA"}, {"userName", "Ann"}}))["muid"];
    ASSERT_EQ(Answer(b.Call("survival-callJoinRoom", {{"uid", "pB"}, {"userName", "Bo"}}))["muid"], muid);
    ASSERT_EQ(Answer(a.Call("survival-callPlayStart", {{"uid", "pA"}, {"muid", muid}, {"aiCount", 5}}))["code"], 0);
    auto beat = [&](NetGame& game, const std::string& uid) {
        return Answer(game.Call("survival-callHeartBeat", {{"uid", uid}, {"muid", muid}, {"hp", 50}}));
    };
    // B's only beat, sent just before the crash; its silence is counted from here.
    ASSERT_EQ(beat(b, "pB")["code"], 0);
    server.Kill(SIGKILL);
    server.Restart();
    const std::string user = "survival/" + muid + "/user/";
    const auto restarted = std::chrono::steady_clock::now();
    bool bDead = false;
    // Leaves room beyond the 10 s of silence, and ends early once B is dead.
    while (std::chrono::steady_clock::now() - restarted < std::chrono::seconds(14) && !bDead) {
        // Each round also keeps A alive, so the loop checks both halves at once: a beating player
        // must never be judged dead.
        const json answer = beat(a, "pA");
        ASSERT_EQ(answer["code"], 0);
        ASSERT_EQ(answer["isDead"], false);
        // A condition that never holds turns PumpUntil into a pause that still lets the client
        // work between beats.
        PumpUntil([] { return false; }, 1);
        bDead = a.Read(user + "pB/state").snapshot.Value() == "dead";
    }
    EXPECT_TRUE(bDead) << "the silent player was never judged after the restart";
    // Death sets the health to 0, although B's last beat reported 50.
    EXPECT_EQ(a.Read(user + "pB/hp").snapshot.Value(), 0);
    EXPECT_EQ(a.Read(user + "pA/state").snapshot.Value(), "");
}

// Registers each case once for either store; StoreName supplies the suffix that tells the two runs
// apart.
INSTANTIATE_TEST_SUITE_P(Stores, NetworkBattleTest,
                         ::testing::Values(server_test::Store::Embedded, server_test::Store::Postgres),
                         server_test::StoreName);

}  // namespace
