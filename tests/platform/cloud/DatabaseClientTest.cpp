/*
 * Drives database clients against an in-memory server and checks when answers arrive as well as
 * what they say. A call on a client only queues work. `Frame` advances time and drains the
 * dispatch queue, and completions and subscription events run there, so each test issues calls,
 * steps frames and then looks at what its handlers recorded. Writes made through `server()` act as
 * the server and are not held to the client rules, which is how tests prepare data and cause
 * changes. Each `Game` stands for one connected player with its own identity, latency and
 * connection state.
 */
#include "CloudTestSupport.h"

#include <functional>

using namespace platform::cloud;
using cloud_test::CloudTest;
using cloud_test::Game;
using cloud_test::Heard;
using nlohmann::json;

namespace {

class DatabaseClientTest : public CloudTest {
protected:
    // The base version runs first because it clears the dispatch queue and resets the clock that
    // the tests count on.
    void SetUp() override {
        CloudTest::SetUp();
        // A PvP room in play with players "A" and "B", as the match functions leave it.
        backend.database().Set("pvpmatch/m1/roomData",
                               {{"owner", "A"}, {"state", "play"}, {"players", {{"A", {{"uid", "A"}}}, {"B", {{"uid", "B"}}}}}});
        backend.database().Set("config/Battle", {{"activate", true}});
    }
    Database& server() { return backend.database(); }
};

// An action stream as the game writes it: the score and the (here empty) list of actions.
json Stream(int score) { return {{"score", score}, {"actions", json::array()}}; }

TEST_F(DatabaseClientTest, EveryCompletionArrivesInALaterFrameNeverInsideTheCall) {
    Game a(backend, "A");
    struct Case {
        const char* name;
        // Starts one operation and calls `done` from its completion whatever the outcome, so
        // successes, refusals and malformed input all pass the same timing check.
        std::function<void(std::function<void()> done)> start;
    };
    const Case cases[] = {
        {"read", [&](auto done) { a.db.GetValue("config/Battle", [done](const ReadResult&) { done(); }); }},
        {"write", [&](auto done) { a.db.SetValue("save_data/A", {{"n", 1}}, [done](const Error&) { done(); }); }},
        {"remove", [&](auto done) { a.db.RemoveValue("save_data/A", [done](const Error&) { done(); }); }},
        {"raw write", [&](auto done) { a.db.SetRawJsonValue("save_data/A", "{\"n\":2}", [done](const Error&) { done(); }); }},
        {"refused write", [&](auto done) { a.db.SetValue("config/Battle", 1, [done](const Error&) { done(); }); }},
        {"bad path", [&](auto done) { a.db.GetValue("a/../b", [done](const ReadResult&) { done(); }); }},
        {"bad JSON", [&](auto done) { a.db.SetRawJsonValue("save_data/A", "{oops", [done](const Error&) { done(); }); }},
        {"connection state", [&](auto done) { a.db.GetValue(".info/connected", [done](const ReadResult&) { done(); }); }},
        {"subscription", [&](auto done) { a.db.Subscribe("config", [done](const ValueChangedEvent&) { done(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // The callback refers to `calls`, which lives for one pass of the loop, so no completion
        // may still be pending when the pass ends.
        c.start([&] { ++calls; });
        EXPECT_EQ(calls, 0) << "ran inside the call";
        Frame();
        EXPECT_EQ(calls, 1);
        // Ends the subscription case's listener, which would otherwise stay registered with a
        // reference to a counter that is gone.
        a.db.UnsubscribeAll();
    }

    // A call made from inside a completion answers in a later frame, not in
    // the same drain.
    int inner = 0;
    // The inner read is issued while the first frame drains. It must wait for the second frame, so
    // a handler that keeps issuing calls cannot keep one drain running for ever.
    a.db.GetValue("config/Battle", [&](const ReadResult&) {
        a.db.GetValue("config/Battle", [&](const ReadResult&) { ++inner; });
    });
    Frame();
    EXPECT_EQ(inner, 0);
    Frame();
    EXPECT_EQ(inner, 1);
}

TEST_F(DatabaseClientTest, ReadsAndWritesCarryTheDataAndTheOutcome) {
    Game a(backend, "A");
    // Starting from an error means the check for success cannot pass unless the completion really
    // ran.
    Error written{ErrorCode::Internal, "not yet"};
    a.db.SetRawJsonValue("save_data/A", R"({"nickname":"Ann","tier_exp":700,"list":[]})",
                         [&](const Error& e) { written = e; });
    Frame();
    EXPECT_TRUE(written.ok()) << written.message;
    // Empty containers are not kept, as in any node-based store.
    EXPECT_EQ(server().Get("save_data/A"), json({{"nickname", "Ann"}, {"tier_exp", 700}}));

    ReadResult read;
    a.db.GetValue("save_data/A", [&](const ReadResult& r) { read = r; });
    ReadResult missing;
    // The path is valid and readable, but nothing is stored there. Absence is reported through the
    // snapshot, not through the error.
    a.db.GetValue("save_data/A/none", [&](const ReadResult& r) { missing = r; });
    Frame();
    ASSERT_TRUE(read.error.ok());
    EXPECT_EQ(read.snapshot.Child("tier_exp").Value(), 700);
    EXPECT_EQ(read.snapshot.Key(), "A");
    EXPECT_TRUE(missing.error.ok()) << "a node without data is a successful read";
    EXPECT_FALSE(missing.snapshot.Exists());
    EXPECT_EQ(missing.snapshot.GetRawJsonValue(), "");

    Error bad;
    // A dot is not allowed in a key, so the whole value is refused and the nickname stored before
    // stays as it was.
    a.db.SetValue("save_data/A", {{"bad.key", 1}}, [&](const Error& e) { bad = e; });
    Frame();
    EXPECT_EQ(bad.code, ErrorCode::InvalidData);
    EXPECT_EQ(server().Get("save_data/A/nickname"), "Ann");
}

TEST_F(DatabaseClientTest, RulesRefuseAnotherIdsSaveAndAnyClientWriteToConfig) {
    server().Set("save_data/B", {{"nickname", "Bea"}});
    Game a(backend, "A");
    // All four requests are sent before one frame, and each reports its own refusal.
    Error saveOther, writeConfig, removeConfig;
    ReadResult readOther;
    a.db.SetValue("save_data/B", {{"nickname", "stolen"}}, [&](const Error& e) { saveOther = e; });
    a.db.GetValue("save_data/B", [&](const ReadResult& r) { readOther = r; });
    a.db.SetValue("config/Battle", {{"activate", false}}, [&](const Error& e) { writeConfig = e; });
    // The same protection holds for the config node below the `Dev` prefix.
    a.db.RemoveValue("Dev/config/Battle", [&](const Error& e) { removeConfig = e; });
    Frame();
    EXPECT_EQ(saveOther.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(readOther.error.code, ErrorCode::PermissionDenied);
    EXPECT_FALSE(readOther.snapshot.Exists());
    EXPECT_EQ(writeConfig.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(removeConfig.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(server().Get("save_data/B/nickname"), "Bea");
    EXPECT_EQ(server().Get("config/Battle/activate"), true);

    // The rules follow the connection's identity, not the path the game builds.
    a.connection.SetIdentity({"B", ""});
    Error asB;
    a.db.SetValue("save_data/B/nickname", "Bea2", [&](const Error& e) { asB = e; });
    Frame();
    EXPECT_TRUE(asB.ok());
}

TEST_F(DatabaseClientTest, SubscriptionHearsTheCurrentValueFirstThenEveryChangeInOrder) {
    server().Set("config/MoreGame", {{"a", 1}});
    Game a(backend, "A");
    Heard heard;
    a.db.Subscribe("config/MoreGame", heard.Handler());
    // Delivers the starting value before the server changes anything, so the initial event holds
    // `{"a": 1}` and not a later state.
    Frame();
    server().Set("config/MoreGame/a", 2);                  // below the node
    server().Set("config/MoreGame/a", 2);                  // no change: no event
    server().Set("config/Other", 5);                       // beside it: no event
    server().Set("config", {{"MoreGame", {{"b", true}}}});  // above it
    server().Update("config/MoreGame", {{"c", 3}, {"b", nullptr}});  // one change, one event
    server().Remove("config/MoreGame");
    Frames(2);
    // Five events come from the initial value and six server calls: the repeated 2 and the write
    // to `config/Other` add nothing. The update removes `b` and adds `c` in one step, so no state
    // between the two is heard. The final null stands for the removed node.
    const std::vector<json> expected = {{{"a", 1}}, {{"a", 2}}, {{"b", true}}, {{"c", 3}}, json()};
    EXPECT_EQ(heard.values, expected);
    EXPECT_TRUE(heard.errors.empty());
}

TEST_F(DatabaseClientTest, TwoInstancesOnOneServerSeeEachOthersWrites) {
    Game a(backend, "A"), b(backend, "B");
    Heard bHearsA, aHearsRoom;
    b.db.Subscribe("pvpmatch/m1/playersAction/A", bHearsA.Handler());
    a.db.Subscribe("pvpmatch/m1/roomData/state", aHearsRoom.Handler());
    // Both subscriptions get their first value here: null for A's stream, which does not exist
    // yet, and "play" for the room state.
    Frame();
    a.db.SetValue("pvpmatch/m1/playersAction/A", Stream(10));
    Frame();
    a.db.SetValue("pvpmatch/m1/playersAction/A", Stream(25));
    server().Set("pvpmatch/m1/roomData/state", "gameover");
    // A's write has to reach the server before the change can travel on to B, so more than one
    // frame is needed.
    Frames(3);
    // An empty list is stored as nothing.
    EXPECT_EQ(bHearsA.values, (std::vector<json>{json(), {{"score", 10}}, {{"score", 25}}}));
    EXPECT_EQ(aHearsRoom.values, (std::vector<json>{"play", "gameover"}));

    // B may read the room but not write A's stream or the room node.
    Error forge, room;
    // The path is well formed and B is a player of the room, so the refusal rests on whose stream
    // it is.
    b.db.SetValue("pvpmatch/m1/playersAction/A", Stream(0), [&](const Error& e) { forge = e; });
    b.db.SetValue("pvpmatch/m1/roomData/state", "result", [&](const Error& e) { room = e; });
    Frame();
    EXPECT_EQ(forge.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(room.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(server().Get("pvpmatch/m1/playersAction/A/score"), 25);
}

TEST_F(DatabaseClientTest, RefusedSubscriptionHearsOneErrorAndNothingMore) {
    Game c(backend, "C");  // not a player of the room
    Heard heard;
    // The id is not 0 even though access will be refused: the refusal is the server's answer and
    // comes later through the handler. An id of 0 means the path itself was bad and nothing was
    // registered.
    EXPECT_NE(c.db.Subscribe("pvpmatch/m1/roomData", heard.Handler()), 0u);
    Frame();
    server().Set("pvpmatch/m1/roomData/state", "play");
    Frames(2);
    // Exactly one error is expected, since a refused subscription ends there and later changes to
    // the room are not reported to it.
    EXPECT_EQ(heard.errors, std::vector<ErrorCode>{ErrorCode::PermissionDenied});
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(c.db.Subscribe("pvpmatch//roomData", heard.Handler()), 0u) << "no reference for a bad path";
}

TEST_F(DatabaseClientTest, UnsubscribeSilencesEvenEventsAlreadyOnTheWay) {
    Game a(backend, "A");
    Heard kept, dropped;
    // Declared ahead of the handler that reads it. Events arrive in a later frame, so the id has
    // been assigned by the time the handler uses it to remove itself.
    SubscriptionId selfRemoving = 0;
    int selfHeard = 0;
    a.db.Subscribe("config/Battle", kept.Handler());
    const SubscriptionId id = a.db.Subscribe("config/Battle", dropped.Handler());
    selfRemoving = a.db.Subscribe("config/Battle", [&](const ValueChangedEvent&) {
        ++selfHeard;
        // Removing a subscription from inside its own handler must work, and must not disturb the
        // other listeners on the same node.
        a.db.Unsubscribe(selfRemoving);
    });
    Frame();
    server().Set("config/Battle/activate", false);  // events now on their way
    // The order matters: the change is made first, so the event for this subscription is already
    // queued when it is removed.
    a.db.Unsubscribe(id);
    Frames(2);
    server().Set("config/Battle/activate", true);
    Frames(2);
    // `kept` hears the initial value, then false, then true. `dropped` and the self-removing
    // handler hear the initial value alone.
    EXPECT_EQ(kept.values.size(), 3u);
    EXPECT_EQ(dropped.values.size(), 1u);
    EXPECT_EQ(selfHeard, 1);
}

TEST_F(DatabaseClientTest, LatencyDelaysByFramesAndBySeconds) {
    struct Case {
        const char* name;
        int frames;
        double seconds;
        float frameSeconds;
        int expectedFrame;
    };
    // An answer waits until both the frame count and the time have passed. Half a second at 0.125
    // s a frame takes 4 frames, more than the 1 asked for. In the last case 0.25 s is over after 2
    // frames, but the count of 6 holds the answer back. 0.125 is exact in binary, so adding it up
    // brings no rounding error that could shift a result by a frame.
    const Case cases[] = {
        {"one frame by default", 1, 0, 0.125f, 1},
        {"three frames", 3, 0, 0.125f, 3},
        {"half a second", 1, 0.5, 0.125f, 4},
        {"frames outlast the seconds", 6, 0.25, 0.125f, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Time::Reset();
        Game a(backend, "A");
        a.connection.SetLatencyFrames(c.frames);
        a.connection.SetLatencySeconds(c.seconds);
        // Frames are counted from 1, so 0 means that the completion has not run.
        int writtenAt = 0, readAt = 0;
        int frame = 0;
        a.db.SetValue("save_data/A/n", 1, [&](const Error&) { writtenAt = frame; });
        a.db.GetValue("save_data/A/n", [&](const ReadResult& r) {
            readAt = frame;
            EXPECT_EQ(r.snapshot.Value(), 1) << "the read follows the write it was sent after";
        });
        // The limit of 20 frames ends the loop if no answer comes, and the checks below then fail
        // instead of hanging.
        while (frame < 20 && readAt == 0) {
            ++frame;
            Frame(c.frameSeconds);
        }
        EXPECT_EQ(writtenAt, c.expectedFrame);
        EXPECT_EQ(readAt, c.expectedFrame);
    }
}

TEST_F(DatabaseClientTest, DisconnectionShowsOnInfoConnectedAndOperationsFailCleanly) {
    Game a(backend, "A"), b(backend, "B");
    // A delay of three frames leaves room to cut the connection while a write is still on its way.
    a.connection.SetLatencyFrames(3);
    Heard connected, stream;
    std::vector<std::string> order;
    a.db.Subscribe(".info/connected", [&, record = connected.Handler()](const ValueChangedEvent& e) {
        order.push_back(e.snapshot.Value() == true ? "online" : "offline");
        record(e);
    });
    a.db.Subscribe("pvpmatch/m1/playersAction/B", stream.Handler());
    Frames(3);
    EXPECT_EQ(connected.values, std::vector<json>{true});
    // The one value so far is the initial null, as B has not written its stream yet. It is the
    // baseline for the counts that follow.
    ASSERT_EQ(stream.values.size(), 1u);

    Error inFlight;
    a.db.SetValue("pvpmatch/m1/playersAction/A", Stream(1), [&](const Error& e) {
        inFlight = e;
        order.push_back("write failed");
    });
    // No frame has run since the write was sent, so it is still in flight and has to fail without
    // reaching the server.
    a.connection.SetConnected(false);
    Error offlineWrite;
    ReadResult offlineRead, offlineState;
    a.db.SetValue("pvpmatch/m1/playersAction/A", Stream(2), [&](const Error& e) { offlineWrite = e; });
    a.db.GetValue("pvpmatch/m1/roomData", [&](const ReadResult& r) { offlineRead = r; });
    // The connection state is answered on the client's side, so this read succeeds with false
    // while the read of the room fails.
    a.db.GetValue(".info/connected", [&](const ReadResult& r) { offlineState = r; });
    // B has its own connection, which stays up, so this write lands while A is offline and becomes
    // the value A misses.
    b.db.SetValue("pvpmatch/m1/playersAction/B", Stream(7));
    // Four frames are more than A's latency of three, so whatever was going to arrive has arrived.
    Frames(4);
    EXPECT_EQ(connected.values, (std::vector<json>{true, false}));
    EXPECT_EQ(inFlight.code, ErrorCode::Disconnected);
    EXPECT_EQ(order, (std::vector<std::string>{"online", "offline", "write failed"}))
        << "the state turns before the failures of what was on the way arrive";
    EXPECT_EQ(offlineWrite.code, ErrorCode::Disconnected);
    EXPECT_EQ(offlineRead.error.code, ErrorCode::Disconnected);
    EXPECT_EQ(offlineState.snapshot.Value(), false);
    EXPECT_EQ(server().Get("pvpmatch/m1/playersAction/A"), json()) << "a failed write changes nothing";
    EXPECT_EQ(stream.values.size(), 1u) << "offline, changes are not heard";

    // Back online: the state flips, and the subscription hears the value it missed, once.
    a.connection.SetConnected(true);
    Frames(4);
    EXPECT_EQ(connected.values, (std::vector<json>{true, false, true}));
    // The missed value is heard once on return, after the null from the start.
    EXPECT_EQ(stream.values, (std::vector<json>{json(), {{"score", 7}}}));

    // Nothing changed during the next outage: nothing is heard again.
    a.connection.SetConnected(false);
    a.connection.SetConnected(true);
    Frames(4);
    // The client compares the value found after reconnecting with the last one it reported, and an
    // equal value makes no event.
    EXPECT_EQ(stream.values.size(), 2u);
}

TEST_F(DatabaseClientTest, SubscriptionMadeOfflineStartsOnReconnection) {
    Game a(backend, "A");
    a.connection.SetConnected(false);
    Heard heard;
    a.db.Subscribe("config/Battle", heard.Handler());
    Frames(2);
    // Subscribing while offline is not an error: the subscription waits without calling its
    // handler.
    EXPECT_TRUE(heard.values.empty());
    a.connection.SetConnected(true);
    Frames(1);
    EXPECT_EQ(heard.values, (std::vector<json>{{{"activate", true}}}));
}

TEST_F(DatabaseClientTest, InjectedWriteFailuresFailWithoutStoring) {
    Game a(backend, "A");
    std::vector<ErrorCode> outcomes;
    auto record = [&](const Error& e) { outcomes.push_back(e.code); };
    // A positive number makes that many of the next writes fail, so 1 is used up by the first
    // write and the second succeeds. A negative number makes writes fail until the setting
    // changes, and 0 turns the failures off.
    a.db.InjectWriteFailures(1);
    a.db.SetValue("save_data/A/n", 1, record);
    a.db.SetValue("save_data/A/n", 2, record);
    Frame();
    a.db.InjectWriteFailures(-1);
    a.db.SetValue("save_data/A/n", 3, record);
    a.db.SetValue("save_data/A/n", 4, record);
    // The results are collected before the setting is changed, so writes sent under one setting
    // are not mixed with those of the next.
    Frame();
    a.db.InjectWriteFailures(0);
    a.db.SetValue("save_data/A/n", 5, record);
    Frame();
    EXPECT_EQ(outcomes, (std::vector<ErrorCode>{ErrorCode::WriteFailed, ErrorCode::None, ErrorCode::WriteFailed,
                                                ErrorCode::WriteFailed, ErrorCode::None}));
    // Value 2 was stored along the way, while 1, 3 and 4 failed. The final 5 shows that normal
    // writing has resumed.
    EXPECT_EQ(server().Get("save_data/A/n"), 5);
}

TEST_F(DatabaseClientTest, DestroyedClientHearsNothingMore) {
    int calls = 0;
    {
        // The inner scope destroys the client before a frame has run, with a subscription's first
        // event and a write both pending. `calls` lives outside the scope, so a late callback
        // would be counted.
        Game a(backend, "A");
        a.db.Subscribe("config/Battle", [&](const ValueChangedEvent&) { ++calls; });
        a.db.SetValue("save_data/A/n", 1, [&](const Error&) { ++calls; });
    }
    server().Set("config/Battle/activate", false);
    Frames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server().Get("save_data/A/n"), json()) << "the write never left";
}

}  // namespace
