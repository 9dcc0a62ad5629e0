// The game's own leaderboard client, through its web request queue, against
// lumo-server started by the test on a free loopback port: what the game
// sends is what the server takes, and what the server refuses the game hears
// as a refusal.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "LeaderboardClient.h"
#include "ServerProcess.h"
#include "backend/leaderboard/LeaderboardSettings.h"
#include "platform/core/Dispatch.h"
#include "services/LeaderboardClient.h"
#include "services/WebRequestQueue.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;
using Group = ::LeaderboardClient::Rank_GroupID;
using Category = ::LeaderboardClient::Rank_CategoryID;
using Direction = ::LeaderboardClient::SortingDirection;

// Each test gets its own server process, settings file and request queue, with the game client
// wired to them through callbacks. A test changes `config`, `identity` or `fixedTimestamp` and the
// next request picks it up. Answers come back only while `Pump` turns the queue, so `Upload` and
// `List` send, pump until their callback has run, and return its result.
class GameLeaderboardClientTest : public ::testing::Test {
protected:
    GameLeaderboardClientTest() {
        // The stream is a temporary, closed at the end of this statement, so the settings are
        // wholly on disk before the server is started with their path.
        std::ofstream(settingsFile) << leaderboard_test::SettingsJson();
        server = std::make_unique<server_test::ServerProcess>(
            (dir.path() / "server").string(), std::vector<std::string>{"--settings", settingsFile.string()});
        platform::Dispatch::Clear();
        queue = std::make_unique<Vexa::WebRequestQueue>();
        // The callbacks hold `this` and read the members when called, not now; that is why a test
        // can set `urlRoot` or switch players after construction.
        game.SetSender([this](Vexa::NetRequestUrlData data) { queue->NetRequestUrl(std::move(data)); });
        game.SetConfig([this] { return config; });
        game.SetIdentity([this] { return identity; });
        game.SetTimestamp([this] {
            // A non-empty `fixedTimestamp` wins and is repeated for each request until cleared;
            // otherwise every request asks `signer` for a new one.
            if (!fixedTimestamp.empty()) return fixedTimestamp;
            return signer.UniqueTimestamp();
        });
    }
    ~GameLeaderboardClientTest() override { platform::Dispatch::Clear(); }

    // Makes `uid` the game's player, with its server token (a player signs in once: the
    // server binds a player id to its first install).
    void Player(const std::string& uid) {
        // The token is kept per uid, so going back to an earlier player only restores the
        // identity. A failed sign-in returns from this helper alone and leaves the former identity
        // in place.
        if (!tokens.count(uid)) {
            leaderboard_test::LeaderboardClient auth(server->port());
            ASSERT_TRUE(auth.SignIn(uid));
            tokens[uid] = auth.token;
        }
        // The empty nickname and the 4 are what the list test later reads back as the name
        // "Userann" and tier 4.
        identity = {uid, "", 4, uid, tokens[uid]};
    }
    std::map<std::string, std::string> tokens;
    template <class Done>
    bool Pump(Done done) {
        // The queue is updated before `done` is asked, so an answer delivered in this turn ends
        // the wait at once.
        return server_test::PumpUntil([&] {
            queue->Update(1.0f / 60);
            return done();
        });
    }
    bool Upload(int value, Group group = Group::score, Direction direction = Direction::DESC) {
        // Empty means no answer yet, which keeps a timeout apart from a refusal: both return
        // false, but the timeout also fails the test.
        std::optional<bool> accepted;
        game.UploadRankData({value, group, Category::level_challenge, direction}, [&](bool a) { accepted = a; });
        EXPECT_TRUE(Pump([&] { return accepted.has_value(); }));
        return accepted.value_or(false);
    }
    Json List(Group group, Direction direction) {
        std::optional<Json> value;
        // Asks for ranks 1 to 20. A refused request gives the JSON string "failed", a timeout
        // gives null and a failed expectation.
        game.GetRankInfo_MinMaxRank(1, 20, group, Category::level_challenge, direction,
                                    [&](bool ok, const Json& v) { value = ok ? v : Json("failed"); }, false);
        EXPECT_TRUE(Pump([&] { return value.has_value(); }));
        return value.value_or(Json());
    }

    testing_support::TempDir dir;
    std::filesystem::path settingsFile = dir.path() / "settings.json";
    // Declared after `dir` and before `queue` and `game`: members are destroyed in reverse, so the
    // client and its queue go first, then the server, and the folder it writes to last.
    std::unique_ptr<server_test::ServerProcess> server;
    std::unique_ptr<Vexa::WebRequestQueue> queue;
    ::LeaderboardClient game;
    leaderboard_test::LeaderboardClient signer{0};  // only its unique timestamps
    ::LeaderboardClient::Config config{"", leaderboard_test::kKey, leaderboard_test::kSecret};
    ::LeaderboardClient::Identity identity;
    // Empty: a fresh timestamp for each request.
    std::string fixedTimestamp;
};

TEST_F(GameLeaderboardClientTest, UploadMergeListOwnEntryAndDelete) {
    // The port is known only once the server runs, so `config` starts with an empty root and each
    // test fills it in.
    config.urlRoot = server->url();
    Player("ann");
    EXPECT_TRUE(Upload(5000));
    // Accepted means the request was taken, not that the row changed: ann's score stays 5000, as
    // the list below shows.
    EXPECT_TRUE(Upload(4000));  // the server keeps the better one
    EXPECT_TRUE(Upload(95, Group::time, Direction::ASC));
    // With ASC the lower value is the better one, so 120 is taken but 95 stays.
    EXPECT_TRUE(Upload(120, Group::time, Direction::ASC));
    Player("bob");
    EXPECT_TRUE(Upload(6000));

    // Bob's 6000 comes before ann's 5000, and ranks count from 1, so ann is 2.
    const auto rows = ::LeaderboardClient::ReadRows(List(Group::score, Direction::DESC));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].uid, "bob");
    EXPECT_EQ(rows[1].uid, "ann");
    EXPECT_EQ(rows[1].value, 5000);
    EXPECT_EQ(rows[1].rank, 2);
    EXPECT_EQ(rows[1].name, "Userann");  // no nickname: "User" and the id's last characters
    EXPECT_EQ(rows[1].tier, 4);
    const auto times = ::LeaderboardClient::ReadRows(List(Group::time, Direction::ASC));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].value, 95);

    std::optional<Json> own;
    // The identity is still bob here: one player can ask for another's entry by uid.
    game.GetRankInfo_UserRank("ann", Group::score, Category::level_challenge, Direction::DESC,
                              [&](bool ok, const Json& v) { own = ok ? v : Json("failed"); });
    ASSERT_TRUE(Pump([&] { return own.has_value(); }));
    ASSERT_TRUE(own->is_object()) << own->dump();
    EXPECT_EQ(::LeaderboardClient::ReadNumber((*own)["rank"]).value_or(-1), 2);
    EXPECT_EQ(::LeaderboardClient::ReadNumber((*own)["score"]).value_or(-1), 5000);

    // The delete call names no player, so the identity has to be ann again before it.
    Player("ann");
    std::optional<std::pair<bool, bool>> deleted;
    game.DeleteRankInfo_UserRank(true, Group::score, Category::level_challenge,
                                 [&](bool ok, bool value) { deleted = {ok, value}; });
    ASSERT_TRUE(Pump([&] { return deleted.has_value(); }));
    // Both the request's success and the value in its answer must be true.
    EXPECT_EQ(*deleted, (std::pair<bool, bool>{true, true}));
    const auto after = ::LeaderboardClient::ReadRows(List(Group::score, Direction::DESC));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].uid, "bob");
}

TEST_F(GameLeaderboardClientTest, RefusalsReachTheGameAsNotAccepted) {
    config.urlRoot = server->url();
    Player("ann");
    const int64_t now = std::stoll(platform::net::TimestampNow());
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int value;
    } cases[] = {
        {"bad signature", [&] { config.clientSecret = "guessed"; }, 100},
        {"stale timestamp", [&] { fixedTimestamp = std::to_string(now - 301'000); }, 100},
        {"negative score", [] {}, -1},
        {"another player's token", [&] {
             Player("eve");
             // Only the ids change: the identity keeps eve's token, so a valid token meets a form
             // and path that name someone else.
             identity.userId = identity.battleId = "ann";  // the form and path say ann
         }, 100},
        {"a player over its write rate (429)", [&] {
             Player("fay");
             leaderboard_test::LeaderboardClient raw(server->port());
             raw.token = tokens["fay"];
             // The loop spends exactly one minute's allowance, and each post must be answered 200,
             // so the upload after it is the first one over the rate.
             const int64_t rate = backend::leaderboard::LeaderboardSettings::Defaults().writesPerMinute;
             for (int64_t i = 0; i < rate; ++i)
                 ASSERT_EQ(raw.Post(leaderboard_test::Prefix() + "lb/8/fay",
                                    leaderboard_test::UploadForm(8, "fay", "daily_challenge", "10", "DESC")).status, 200);
         }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a good secret, fresh timestamps and ann's own identity, since
        // `arrange` changes them and the changes would carry over into the next case.
        config.clientSecret = leaderboard_test::kSecret;
        fixedTimestamp.clear();
        Player("ann");
        c.arrange();
        EXPECT_FALSE(Upload(c.value));
    }

    // A replay: the same signed upload twice in its window is taken once.
    config.clientSecret = leaderboard_test::kSecret;
    // The last case left fay as the player.
    Player("ann");
    // With the timestamp held, both uploads of 700 are the same request, signature included; a
    // fresh timestamp would make the second a new one.
    fixedTimestamp = signer.UniqueTimestamp();
    EXPECT_TRUE(Upload(700));
    EXPECT_FALSE(Upload(700));
    fixedTimestamp.clear();
    const auto rows = ::LeaderboardClient::ReadRows(List(Group::score, Direction::DESC));
    // Fay's accepted posts went to daily_challenge, so this level_challenge list holds ann alone.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, 700);
}

}  // namespace
