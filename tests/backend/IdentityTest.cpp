// Who a caller of lumo-server is: an install proven by its secret, a
// games-service player proven by the service's signed assertion for that
// install, and the token that states either, checked on every path and call.
// Each case runs on both stores.

#include <httplib.h>

#include "platform/core/Base64Url.h"
#include "ServerProcess.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using nlohmann::json;
using server_test::AssertionFor;
using server_test::NetGame;
using server_test::PlayerAssertion;
using server_test::PumpUntil;
using server_test::ServerProcess;

namespace {

// Each case gets a fresh folder and server on the store named by its parameter. `NetGame` clients
// do the honest sign-ins and calls, while `Send` makes bare HTTP requests with whatever token and
// body a case wants, so it can present what a proper client would not.
class IdentityTest : public ::testing::TestWithParam<server_test::Store> {
protected:
    void SetUp() override {
        // The fixture's server is already running at this point, as members are built before
        // `SetUp`; the reset comes before any `NetGame` exists.
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    // Runs after the test body's clients are gone but before the server member is destroyed.
    void TearDown() override { platform::Dispatch::Clear(); }

    struct Answer {
        // Stays 0 when no HTTP answer came, which matches none of the expected statuses.
        int status = 0;
        json body;
    };
    // One request with `token` as its bearer (none when empty).
    static Answer Send(int port, const std::string& method, const std::string& path, const std::string& token,
                       const std::string& body = {}) {
        // A new client for each request, so nothing but the given token says who is calling.
        httplib::Client http("127.0.0.1", port);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // Any method other than GET and PUT goes out as a POST; a GET ignores `body`.
        httplib::Result result = method == "GET"   ? http.Get(path.c_str(), headers)
                                 : method == "PUT" ? http.Put(path.c_str(), headers, body, "application/json")
                                                   : http.Post(path.c_str(), headers, body, "application/json");
        if (!result) return {};
        // Parsing without exceptions: a body that isn't JSON becomes a discarded value, so the
        // status can still be checked.
        return {result->status, json::parse(result->body, nullptr, false)};
    }
    static std::string ClaimBody(const std::string& assertion) { return json{{"assertion", assertion}}.dump(); }

    // `token` with the first character of its signature changed (its first byte flipped).
    static std::string FlipSignature(std::string token) {
        // The signature starts after the first dot: "abc.Qxyz" becomes "abc.Axyz", and "abc.Axyz"
        // becomes "abc.Bxyz". The first character is used because all six of its bits belong to
        // the first byte; a last character can hold unused bits, and changing those may leave the
        // decoded bytes the same.
        const size_t at = token.find('.') + 1;
        token[at] = token[at] == 'A' ? 'B' : 'A';
        return token;
    }
    // Claims of the attacker's choosing under the signature of a real token.
    static std::string ForgeClaims(const std::string& token, const json& claims) {
        // The kept part begins at the dot itself, so the result has the form of a token but its
        // signature was made over other claims.
        return platform::Base64Url(claims.dump()) + token.substr(token.find('.'));
    }

    testing_support::TempDir dir;
    // Must follow `dir`, whose path it uses; being declared later, it is also destroyed first.
    ServerProcess server{(dir.path() / "server").string(), server_test::StoreArgs(GetParam())};
};

TEST_P(IdentityTest, NoCallerIsAnotherWithoutItsSecretItsAssertionOrItsToken) {
    // The guest: an install only, with a save, in the PvP queue and then in a room.
    NetGame guest(server.url()), mate(server.url()), a(server.url()), attacker(server.url()), owner(server.url());
    // Signing in without a name leaves the uid equal to the install id, while `a` becomes the
    // player "pA". The owner too has only an install for now, so "pOwner" is still unclaimed when
    // the cases run.
    ASSERT_TRUE(guest.SignIn());
    ASSERT_TRUE(mate.SignIn());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(attacker.SignIn());
    ASSERT_TRUE(owner.SignIn());
    const std::string guestId = guest.uid();
    ASSERT_EQ(guestId, guest.credentials.installId);
    ASSERT_TRUE(guest.Write("save_data/" + guestId, {{"coins", 1}}).ok());
    // The guest has to be waiting before the mate enters: it is the mate's call that makes the
    // pair and returns the room's `muid`.
    ASSERT_FALSE(guest.Call("pvp-callEnterMatchQueue", {{"uid", guestId}, {"grade", 1}}).error);
    const FunctionResult paired = mate.Call("pvp-callEnterMatchQueue", {{"uid", mate.uid()}, {"grade", 1}});
    ASSERT_FALSE(paired.error) << paired.error.message;
    const std::string muid = json::parse(paired.data, nullptr, false).value("muid", "");
    ASSERT_FALSE(muid.empty()) << paired.data;

    const std::string attackerToken = attacker.link.token(), aToken = a.link.token();
    const std::string attackerInstall = attacker.credentials.installId;
    // A second, valid key pair: its signature is well formed, but the server checks with another
    // public key.
    const auto otherKeys = platform::gamesvc::NewKeyPair();
    ASSERT_TRUE(otherKeys);
    struct Case {
        const char* name;
        std::string method, path, token, body;
        int status;
    };
    // The cases expect 401 where the proof itself fails: missing, expired, altered, or made for
    // another key, server or install. They expect 403 where the proof holds but the caller may not
    // have what it asks for, such as A's real token on the guest's save. The forged claims carry
    // an `exp` far ahead, so expiry can't be what refuses them. All run in order on one server, so
    // a refused claim must leave nothing behind for the checks after the loop.
    const Case cases[] = {
        // Player sign-in.
        {"another install claims the guest's id with no assertion", "POST", "/auth/player", attackerToken,
         json{{"playerId", guestId}}.dump(), 401},
        {"another install claims the guest's id with an assertion naming it", "POST", "/auth/player", attackerToken,
         ClaimBody(PlayerAssertion(guestId, attackerInstall)), 403},
        {"an assertion given to the guest's install, shown by another", "POST", "/auth/player", attackerToken,
         ClaimBody(PlayerAssertion("pGuest", guestId)), 401},
        {"a games-service id claimed before its owner, with no assertion", "POST", "/auth/player", attackerToken,
         json{{"playerId", "pOwner"}}.dump(), 401},
        {"an assertion signed with another key", "POST", "/auth/player", attackerToken,
         ClaimBody(PlayerAssertion(AssertionFor{"pOwner", attackerInstall, 300, "lumo-server", otherKeys->privateKey})),
         401},
        {"an expired assertion", "POST", "/auth/player", attackerToken,
         ClaimBody(PlayerAssertion(AssertionFor{"pOwner", attackerInstall, -60})), 401},
        {"an assertion for another server", "POST", "/auth/player", attackerToken,
         ClaimBody(PlayerAssertion(AssertionFor{"pOwner", attackerInstall, 300, "another-server"})), 401},
        {"an assertion whose signature is altered", "POST", "/auth/player", attackerToken,
         ClaimBody(FlipSignature(PlayerAssertion("pOwner", attackerInstall))), 401},
        {"a valid assertion with no install token", "POST", "/auth/player", "",
         ClaimBody(PlayerAssertion("pOwner", attackerInstall)), 401},
        // Install sign-in.
        {"the guest's install id with a wrong secret", "POST", "/auth/token", "",
         json{{"installId", guestId}, {"secret", std::string(64, '0')}}.dump(), 401},
        {"the guest's install id with no secret", "POST", "/auth/token", "", json{{"installId", guestId}}.dump(), 401},
        {"an unknown install", "POST", "/auth/token", "",
         json{{"installId", std::string(32, 'a')}, {"secret", guest.credentials.secret}}.dump(), 401},
        // Tokens.
        {"A's token with a flipped MAC byte, on A's own node", "GET", "/save_data/pA.json", FlipSignature(aToken), "",
         401},
        {"A's MAC under claims naming the guest, on the guest's save", "GET", "/save_data/" + guestId + ".json",
         ForgeClaims(aToken, {{"uid", guestId}, {"did", guestId}, {"exp", 4102444800}}), "", 401},
        {"A's MAC under claims naming the guest, calling as the guest", "POST", "/functions/pvp-callExitRoom",
         ForgeClaims(aToken, {{"uid", guestId}, {"did", guestId}, {"exp", 4102444800}}),
         json{{"uid", guestId}, {"muid", muid}}.dump(), 401},
        {"A's token reads the guest's save", "GET", "/save_data/" + guestId + ".json", aToken, "", 403},
        {"A's token overwrites the guest's save", "PUT", "/save_data/" + guestId + ".json", aToken,
         json{{"coins", 99}}.dump(), 403},
        {"another install's token reads the guest's queue entry", "GET", "/pvpqueue/" + guestId + ".json",
         attackerToken, "", 403},
        {"A's token leaves the guest's room", "POST", "/functions/pvp-callExitRoom", aToken,
         json{{"uid", "pA"}, {"muid", muid}}.dump(), 403},
        {"A's token leaves the guest's room in the guest's name", "POST", "/functions/pvp-callExitRoom", aToken,
         json{{"uid", guestId}, {"muid", muid}}.dump(), 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Send(server.port(), c.method, c.path, c.token, c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // A refusal must not hand out a token, whatever its status says.
        EXPECT_FALSE(answer.body.contains("token")) << answer.body;
    }

    // Nothing the attacker tried changed the guest: its save, its room, its name.
    EXPECT_EQ(guest.Read("save_data/" + guestId).snapshot.Value(), json({{"coins", 1}}));
    const json room = guest.Read("pvpmatch/" + muid + "/roomData").snapshot.Value();
    // Three cases tried to leave this room, two of them in the guest's name; a missing state reads
    // as "" and so counts as not having left.
    EXPECT_NE(room["players"][guestId].value("state", ""), "exit") << room;
    EXPECT_EQ(attacker.uid(), attackerInstall);
    // The owner of the games-service id still gets it, on its own install only.
    const Answer own = Send(server.port(), "POST", "/auth/player", owner.link.token(),
                            ClaimBody(PlayerAssertion("pOwner", owner.credentials.installId)));
    // A 200 here shows that the refused claims on "pOwner" did not reserve it for the attacker's
    // install.
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.body["uid"], "pOwner");
    // This assertion is valid in signature, audience, lifetime and install, unlike the earlier
    // ones for "pOwner". What refuses it is that the id now belongs to the owner's install, so
    // this step has to come after the owner's sign-in.
    EXPECT_EQ(Send(server.port(), "POST", "/auth/player", attackerToken,
                   ClaimBody(PlayerAssertion("pOwner", attackerInstall))).status,
              403);
    // The guest's own install hands the guest over to its player.
    const Answer handOver = Send(server.port(), "POST", "/auth/player", guest.link.token(),
                                 ClaimBody(PlayerAssertion("pGuest", guestId)));
    // The same player and install were refused with 401 when the attacker showed such an
    // assertion; what differs is the install token sent with it.
    ASSERT_EQ(handOver.status, 200) << handOver.body;
    EXPECT_EQ(handOver.body["uid"], "pGuest");
    // The player id replaces the guest as uid, while the install id remains as the device.
    EXPECT_EQ(handOver.body["deviceId"], guestId);
}

TEST_P(IdentityTest, AServerWithoutTheGamesServiceKeyRefusesEveryPlayerSignIn) {
    // A folder of its own, since the fixture's server is running on the other one.
    testing_support::TempDir other;
    // The last argument, false, starts this server without the games service's public key.
    ServerProcess keyless{(other.path() / "server").string(), server_test::StoreArgs(GetParam()), false};
    NetGame game(keyless.url());
    // An install signs in by its secret, so this works without the key.
    ASSERT_TRUE(game.SignIn());
    // The assertion is sound and made for this very install, so the missing key is the only reason
    // left for the 401.
    const Answer answer = Send(keyless.port(), "POST", "/auth/player", game.link.token(),
                               ClaimBody(PlayerAssertion("pA", game.credentials.installId)));
    EXPECT_EQ(answer.status, 401) << answer.body;
    // The refused claim leaves the client what it was, an install.
    EXPECT_EQ(game.uid(), game.credentials.installId);
}

// Each test above runs once per store, with `StoreName` supplying the name of each variant.
INSTANTIATE_TEST_SUITE_P(Stores, IdentityTest,
                         ::testing::Values(server_test::Store::Embedded, server_test::Store::Postgres),
                         server_test::StoreName);

}  // namespace
