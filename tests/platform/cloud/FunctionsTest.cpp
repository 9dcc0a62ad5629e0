/*
 * Calls named server functions through Game clients and checks the answers. Each test registers
 * handlers on the backend, then calls them through one or more clients; answers come only as
 * frames run, so CallAndWait runs frames until its callback fires. Between them the tests cover
 * the developer name prefix, the identity a handler is given, the single answer to a call, and
 * calls caught by a lost connection.
 */
#include "CloudTestSupport.h"

#include <stdexcept>

using namespace platform::cloud;
using cloud_test::CloudTest;
using cloud_test::Game;
using nlohmann::json;

namespace {

class FunctionsTest : public CloudTest {
protected:
    // Calls and runs frames until the answer arrives (at most 10).
    FunctionResult CallAndWait(Game& game, std::string_view name, json params) {
        // Starts as an error, so a call that is not answered within the ten frames cannot pass for
        // a success.
        FunctionResult result{MakeError(ErrorCode::Internal, "no answer"), {}};
        bool answered = false;
        game.functions.Call(name, std::move(params), [&](const FunctionResult& r) {
            result = r;
            answered = true;
        });
        // Callers may rely on the callback not running before Call returns, so an immediate answer
        // counts as a failure.
        EXPECT_FALSE(answered) << "answered inside the call";
        for (int i = 0; i < 10 && !answered; ++i) Frame();
        return result;
    }
    Functions& server() { return backend.functions(); }
};

TEST_F(FunctionsTest, TheDeveloperPrefixRunsTheSameHandlerUnderTheDeveloperRoot) {
    // Enters the caller in the queue, as the match functions do.
    server().Register("pvp-callEnterMatchQueue", [](const CallContext& ctx, const json& params, Reply reply) {
        // ctx.Path places the node under the root of the call: "pvpqueue/A" for the plain name,
        // "Dev/pvpqueue/A" for the prefixed one. The handler itself needs no branch for the two.
        ctx.database.Set(ctx.Path("pvpqueue/" + ctx.callerId), {{"grade", params.at("grade")}});
        reply({{}, json({{"code", 0}, {"caller", ctx.callerId}, {"dev", ctx.devMode}}).dump()});
    });
    Game a(backend, "A");
    const FunctionResult live = CallAndWait(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"grade", 3}});
    // Only the unprefixed name was registered. The grade differs from the live call's (4, not 3),
    // so the database checks below show which call wrote which node.
    const FunctionResult dev = CallAndWait(a, "dev_v2_pvp-callEnterMatchQueue", {{"uid", "A"}, {"grade", 4}});
    ASSERT_TRUE(live.error.ok()) << live.error.message;
    ASSERT_TRUE(dev.error.ok()) << dev.error.message;
    EXPECT_EQ(json::parse(live.data), json({{"code", 0}, {"caller", "A"}, {"dev", false}}));
    EXPECT_EQ(json::parse(dev.data), json({{"code", 0}, {"caller", "A"}, {"dev", true}}));
    EXPECT_EQ(backend.database().Get("pvpqueue/A/grade"), 3);
    EXPECT_EQ(backend.database().Get("Dev/pvpqueue/A/grade"), 4);
    // The prefix does not get round the lookup: an unregistered name is still NotFound.
    EXPECT_EQ(CallAndWait(a, "dev_v2_pvp-callNope", {}).error.code, ErrorCode::NotFound);
}

TEST_F(FunctionsTest, TheCallerIsWhoTheConnectionSaysNotWhatTheParametersClaim) {
    // The last argument names the parameter that has to equal the caller's id. The handler
    // contains no check of its own, so each refusal below comes from the registration.
    server().Register("survival-callHeartBeat",
                      [](const CallContext& ctx, const json&, Reply reply) { reply({{}, ctx.callerId}); }, "uid");
    Game a(backend, "A"), anonymous(backend, "");
    struct Case {
        const char* name;
        Game* game;
        json params;
        ErrorCode expected;
    };
    // A wrong id is PermissionDenied, but a missing or non-text one is InvalidArgument. In the
    // last case the empty "uid" equals the empty caller id and must still fail, so a plain
    // comparison of the two is not enough.
    const Case cases[] = {
        {"own id", &a, {{"uid", "A"}, {"hp", 40.5}}, ErrorCode::None},
        {"another id", &a, {{"uid", "B"}, {"hp", 40.5}}, ErrorCode::PermissionDenied},
        {"id missing", &a, {{"hp", 40.5}}, ErrorCode::InvalidArgument},
        {"id not text", &a, {{"uid", 7}}, ErrorCode::InvalidArgument},
        {"not signed in", &anonymous, {{"uid", ""}}, ErrorCode::Unauthenticated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses the prefixed name, so the id check is shown to hold for developer calls too.
        const FunctionResult result = CallAndWait(*c.game, "dev_v2_survival-callHeartBeat", c.params);
        EXPECT_EQ(result.error.code, c.expected) << result.error.message;
        if (c.expected == ErrorCode::None) {
            EXPECT_EQ(result.data, "A");
        }
    }
}

TEST_F(FunctionsTest, EveryCallEndsWithOneAnswer) {
    // Holds a copy of the reply after the handler returns, which keeps that call open until the
    // test answers it. The "silent" handler lets its reply go unused and gets an Internal error
    // instead.
    Reply kept;
    server().Register("later", [&](const CallContext&, const json&, Reply reply) { kept = reply; });
    // The first reply settles the call; the second must have no effect.
    server().Register("twice", [](const CallContext&, const json&, Reply reply) {
        reply({{}, "first"});
        reply({{}, "second"});
    });
    server().Register("silent", [](const CallContext&, const json&, Reply) {});
    server().Register("throws", [](const CallContext&, const json&, Reply) { throw std::runtime_error("boom"); });
    // A default result carries no error, so it is a success with empty data.
    server().Register("empty", [](const CallContext&, const json&, Reply reply) { reply({}); });
    Game a(backend, "A");

    EXPECT_EQ(CallAndWait(a, "twice", {}).data, "first");
    EXPECT_EQ(CallAndWait(a, "silent", {}).error.code, ErrorCode::Internal);
    const FunctionResult thrown = CallAndWait(a, "throws", {});
    EXPECT_EQ(thrown.error.code, ErrorCode::Internal);
    EXPECT_NE(thrown.error.message.find("boom"), std::string::npos);
    const FunctionResult empty = CallAndWait(a, "empty", {});
    EXPECT_TRUE(empty.error.ok());
    EXPECT_EQ(empty.data, "");

    // An answer given frames later still arrives, in a frame after it was given.
    std::vector<std::string> answers;
    a.functions.Call("later", {}, [&](const FunctionResult& r) { answers.push_back(r.data); });
    // Gives the call time to reach the handler, which sets kept.
    Frames(5);
    ASSERT_TRUE(kept);
    kept({{}, "late"});
    // Covers both the five frames without a reply and the reply itself, which must not run the
    // callback on the spot.
    EXPECT_TRUE(answers.empty());
    Frame();
    EXPECT_EQ(answers, std::vector<std::string>{"late"});
}

TEST_F(FunctionsTest, OfflineOrCutOffCallsFailWithDisconnected) {
    int runs = 0;
    server().Register("count", [&](const CallContext&, const json&, Reply reply) {
        ++runs;
        reply({{}, "{}"});
    });
    Game a(backend, "A");
    // The latency has to be set before the first call, so that the call is still travelling when
    // the connection drops.
    a.connection.SetLatencyFrames(3);
    std::vector<ErrorCode> outcomes;
    auto record = [&](const FunctionResult& r) { outcomes.push_back(r.error.code); };
    a.functions.Call("count", {}, record);  // on its way when the connection drops
    a.connection.SetConnected(false);
    a.functions.Call("count", {}, record);  // offline
    // One frame more than the latency, so a call that had survived the drop would have reached the
    // handler and raised runs.
    Frames(4);
    EXPECT_EQ(outcomes, (std::vector<ErrorCode>{ErrorCode::Disconnected, ErrorCode::Disconnected}));
    EXPECT_EQ(runs, 0);
}

}  // namespace
