// The leaderboard service of lumo-server, started by the test on a free
// loopback port: signed requests, merges, reads, deletes and what it refuses.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "GamesServiceKey.h"
#include "LeaderboardClient.h"
#include "ServerProcess.h"
#include "backend/leaderboard/LeaderboardSettings.h"
#include "backend/leaderboard/Season.h"
#include "support/PgCluster.h"
#include "support/TempDir.h"

using leaderboard_test::LeaderboardClient;
using leaderboard_test::Prefix;
using leaderboard_test::Reply;
using leaderboard_test::UploadForm;
using nlohmann::json;

namespace {

// Each case runs on the embedded store and on PostgreSQL (a throwaway cluster).
class LeaderboardServerTest : public ::testing::TestWithParam<const char*> {
protected:
    // The settings file and the argument list have to be complete before the server is built,
    // because its process gets both at launch. On PostgreSQL the cluster must be up first, as its
    // connection string is one of those arguments. A fatal failure here makes gtest skip the test
    // body, so the cases can use `server` without a null check.
    void SetUp() override {
        // The time board's range opened down to 0: the least time a clear is booked with still holds.
        json settings = json::parse(leaderboard_test::SettingsJson());
        // Indexing creates the "leaderboard", "limits" and "time" objects on the way, so this adds
        // to the client key and secret and replaces neither. Even with this minimum a time of 0 is
        // refused with 400, as the "time of zero seconds" case below expects.
        settings["leaderboard"]["limits"]["time"]["min"] = 0;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // server finds the whole file.
        std::ofstream(settingsFile) << settings.dump();
        args = {"--settings", settingsFile.string()};
        if (std::string(GetParam()) == "postgres") {
            cluster = std::make_unique<testing_support::PgCluster>();
            ASSERT_TRUE(cluster->ok()) << cluster->error();
            args.insert(args.end(), {"--db", cluster->ConnectionString()});
        }
        // `args` stays in the fixture, so a second server can be started with exactly the same
        // store and settings.
        server = std::make_unique<server_test::ServerProcess>(dataDir.string(), args);
    }

    // One more server of the same store: the same database, or the same data folder.
    std::unique_ptr<server_test::ServerProcess> AnotherServer() {
        // The caller owns the process, and it runs beside `server` on the same store. Held in a
        // local of the test, it ends before the fixture's cluster and folder go.
        return std::make_unique<server_test::ServerProcess>(dataDir.string(), args);
    }

    // Signs in as `uid` (a games-service player id) and uploads.
    Reply Upload(LeaderboardClient& client, int group, const std::string& uid, const std::string& category,
                 const std::string& score, const std::string& direction) {
        // `client` must already hold a token for `uid`, since no sign-in happens here. The id and
        // the group go into both the path and the form, and the server answers 400 when the two
        // differ.
        return client.Post(Prefix() + "lb/" + std::to_string(group) + "/" + uid,
                           UploadForm(group, uid, category, score, direction));
    }
    // A status other than 200 is recorded but does not end the test, because a fatal assertion
    // can't be used in a function that returns a value. Without a connection the body is null, and
    // so is the value returned.
    json List(LeaderboardClient& client, const std::string& period, int group, const std::string& query) {
        Reply reply = client.Get(Prefix() + period + "/" + std::to_string(group) + "/board/list", query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body["value"];
    }
    // Keeps the server's row order, so comparing the result with a vector checks the ranking as
    // well as the scores. `value` must be an object with "ranks": it is const, so a missing key is
    // not created on access.
    static std::vector<std::pair<std::string, int64_t>> Rows(const json& value) {
        std::vector<std::pair<std::string, int64_t>> rows;
        for (const json& row : value["ranks"]) rows.emplace_back(row["uid"], row["score"]);
        return rows;
    }

    // Declared first because the two paths below are built from it. Members are destroyed in
    // reverse order, so the server goes before the cluster, and both go before the folder they
    // work in.
    testing_support::TempDir dir;
    std::filesystem::path settingsFile = dir.path() / "settings.json";
    std::filesystem::path dataDir = dir.path() / "server";
    std::vector<std::string> args;
    std::unique_ptr<testing_support::PgCluster> cluster;
    std::unique_ptr<server_test::ServerProcess> server;
};

// The parameter picks the store in SetUp and also ends the test's name, so a filter on "/postgres"
// runs one store alone. gtest takes just letters, digits and underscores in such a name.
INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardServerTest, ::testing::Values("file", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// Follows one set of boards from the first upload to a restart. The steps build on each other: the
// ranks read in the middle need the five times uploaded at the start, and the last check needs
// ann's rows deleted and those of bob and cat left in place. Group 9 ranks times upwards and group
// 8 ranks points downwards.
TEST_P(LeaderboardServerTest, UploadsMergeByDirectionListOwnEntryAndDelete) {
    LeaderboardClient ann(server->port()), bob(server->port()), cat(server->port());
    ASSERT_TRUE(ann.SignIn("ann"));
    ASSERT_TRUE(bob.SignIn("bob"));
    ASSERT_TRUE(cat.SignIn("cat"));

    // Time ranks ascending; a slower time does not replace a faster one.
    for (auto [who, uid, seconds] : {std::tuple{&ann, "ann", "120"}, {&bob, "bob", "95"}, {&ann, "ann", "150"},
                                     {&cat, "cat", "300"}, {&ann, "ann", "90"}}) {
        // ann's 120 puts her behind bob's 95, her 150 changes nothing and her 90 moves her ahead.
        // The list below therefore shows that a worse time is dropped and that a better one
        // replaces the row without adding a second.
        Reply reply = Upload(*who, 9, uid, "level_challenge", seconds, "ASC");
        ASSERT_EQ(reply.status, 200) << reply.body;
        // The slower 150 gets this same answer: a value of true says the upload was taken, not
        // that the stored time changed.
        EXPECT_EQ(reply.body, json({{"resultCode", 0}, {"value", true}}));
    }
    const json times = List(ann, "lb", 9, "category=level_challenge&minRank=1&maxRank=20&direction=ASC");
    EXPECT_EQ(Rows(times), (std::vector<std::pair<std::string, int64_t>>{{"ann", 90}, {"bob", 95}, {"cat", 300}}));
    EXPECT_EQ(times["ranks"][0]["rank"], 1);
    // The payload comes back as a string holding JSON. It is parsed before comparing, so key order
    // and spacing in the text do not matter.
    EXPECT_EQ(json::parse(times["ranks"][0]["payload"].get<std::string>()), json({{"nickname", "Ann"}, {"tier", 3}}));
    // Group 9 has no seasons, so its answer carries no period. The battle boards in the next test
    // do give "startDt" and "endDt".
    EXPECT_FALSE(times.contains("startDt"));
    // The rows are where --db says: the server's SQLite file only without it, never board files.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "server" / "database.sqlite"), std::string(GetParam()) == "file");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "server" / "leaderboard"));

    // Scores rank descending; the other category's board is its own.
    ASSERT_EQ(Upload(ann, 8, "ann", "daily_challenge", "800", "DESC").status, 200);
    // 650 is below ann's 800 and leaves it standing, so the list that follows must show bob's 900
    // and then ann's 800.
    ASSERT_EQ(Upload(ann, 8, "ann", "daily_challenge", "650", "DESC").status, 200);
    ASSERT_EQ(Upload(bob, 8, "bob", "daily_challenge", "900", "DESC").status, 200);
    EXPECT_EQ(Rows(List(bob, "lb", 8, "category=daily_challenge&minRank=1&maxRank=20&direction=DESC")),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", 900}, {"ann", 800}}));
    EXPECT_EQ(Rows(List(bob, "lb", 8, "category=level_challenge&minRank=1&maxRank=20&direction=DESC")).size(), 0u);
    // Ranks 2..2, and a range the server clamps (0..0 reads 1..11).
    EXPECT_EQ(Rows(List(bob, "lb", 9, "category=level_challenge&minRank=2&maxRank=2&direction=ASC")),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", 95}}));
    EXPECT_EQ(Rows(List(bob, "lb", 9, "category=level_challenge&minRank=0&maxRank=0&direction=ASC")).size(), 3u);
    // A lasting board has no previous period.
    EXPECT_EQ(List(bob, "lb-prev", 9, "category=level_challenge&minRank=1&maxRank=20&direction=ASC"),
              json({{"ranks", json::array()}}));

    // One user's entry, and a user without one.
    Reply own = ann.Get(Prefix() + "lb/9/board/bob", "category=level_challenge&direction=ASC");
    ASSERT_EQ(own.status, 200) << own.body;
    // Ranks count from 1 over the whole board: ann's 90 is ahead of bob's 95, so bob is second
    // although his entry is read alone.
    EXPECT_EQ(own.body["value"]["rank"], 2);
    EXPECT_EQ(own.body["value"]["score"], 95);
    EXPECT_EQ(own.body["value"]["uid"], "bob");
    Reply none = ann.Get(Prefix() + "lb/9/board/nobody", "category=level_challenge&direction=ASC");
    // A user without an entry is no error: the result code is 0 and the value is null, which tells
    // it apart from a refusal.
    EXPECT_EQ(none.body, json({{"resultCode", 0}, {"value", nullptr}}));

    // The rows around a user.
    Reply around = ann.Get(Prefix() + "lb/9/board/list-around/cat", "category=level_challenge&pageSize=2");
    ASSERT_EQ(around.status, 200) << around.body;
    // cat is last of three, so a page of two can't be filled from below and takes bob from above.
    // The request names no direction, and the rows still come in the board's ascending order.
    EXPECT_EQ(Rows(around.body["value"]), (std::vector<std::pair<std::string, int64_t>>{{"bob", 95}, {"cat", 300}}));

    // Delete is a real DELETE: one category, then all.
    ASSERT_EQ(Upload(ann, 9, "ann", "daily_challenge", "70", "ASC").status, 200);
    // Removes the level_challenge time alone. The daily_challenge 70 uploaded just before has to
    // survive, which the one-row check below proves before `categoryAll` clears it.
    Reply removed = ann.Delete(Prefix() + "lb/9/ann", "category=level_challenge");
    EXPECT_EQ(removed.body, json({{"resultCode", 0}, {"value", true}}));
    EXPECT_EQ(Rows(List(ann, "lb", 9, "category=level_challenge&minRank=1&maxRank=20&direction=ASC")),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", 95}, {"cat", 300}}));
    EXPECT_EQ(Rows(List(ann, "lb", 9, "category=daily_challenge&minRank=1&maxRank=20&direction=ASC")).size(), 1u);
    EXPECT_EQ(ann.Delete(Prefix() + "lb/9/ann", "categoryAll=true").body["value"], true);
    EXPECT_EQ(Rows(List(ann, "lb", 9, "category=daily_challenge&minRank=1&maxRank=20&direction=ASC")).size(), 0u);
    // The same delete again finds no rows and reports false. It is not refused as a replay,
    // because the client makes a new timestamp, and with it a new signature, for this request.
    EXPECT_EQ(ann.Delete(Prefix() + "lb/9/ann", "categoryAll=true").body["value"], false);

    // Everything answered was on disk: a restart keeps it.
    server->Restart();
    // This client has not signed in, so it sends no bearer token: reading a list takes the signed
    // headers alone.
    LeaderboardClient again(server->port());
    EXPECT_EQ(Rows(List(again, "lb", 9, "category=level_challenge&minRank=1&maxRank=20&direction=ASC")),
              (std::vector<std::pair<std::string, int64_t>>{{"bob", 95}, {"cat", 300}}));
}

// Covers what sets groups 17 and 18 apart from the lasting boards: a season with a start and an
// end, uploads that may lower a value, and entries under an install's id for a player without a
// games-service account.
TEST_P(LeaderboardServerTest, BattleBoardsRunBySeasonOverwriteAndTakeTheGuestId) {
    LeaderboardClient guest(server->port()), player(server->port());
    ASSERT_TRUE(guest.SignIn());  // not signed in to the games service: its id is the install's
    ASSERT_TRUE(player.SignIn("pia"));

    // Copied because the second `SignIn` below replaces `installId`, and the deletes there still
    // need the first id.
    const std::string guestId = guest.installId;
    // Enough battles for the points below: 45 each at most with the built-in rewards.
    ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), guest.token, guestId, 7));
    // The counts are the smallest that work: 7 x 45 = 315 covers the guest's 300 and 12 x 45 = 540
    // covers pia's 500. One battle less gives 270 and 495, and the uploads would be refused with
    // 403.
    ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), player.token, "pia", 12));
    // Leaves "overwrite" out of the form instead of sending "False", so the uploads without it
    // test the merge the server does by default.
    auto battle = [](int group, const std::string& uid, const std::string& points, bool overwrite) {
        auto form = UploadForm(group, uid, "battle", points, "DESC");
        if (overwrite) form.emplace_back("overwrite", "True");
        return form;
    };
    EXPECT_EQ(guest.Post(Prefix() + "lb/17/" + guestId, battle(17, guestId, "300", true)).status, 200);
    EXPECT_EQ(player.Post(Prefix() + "lb/17/pia", battle(17, "pia", "500", true)).status, 200);
    // "overwrite" replaces a better value; without it the better one stays.
    EXPECT_EQ(player.Post(Prefix() + "lb/17/pia", battle(17, "pia", "200", true)).status, 200);
    // pia goes from 500 to 200 by overwrite and stays there, since this 100 is worse and comes
    // without it. The weekly list therefore expects 200, neither her best nor her last upload.
    EXPECT_EQ(player.Post(Prefix() + "lb/17/pia", battle(17, "pia", "100", false)).status, 200);
    EXPECT_EQ(player.Post(Prefix() + "lb/18/pia", battle(18, "pia", "40", false)).status, 200);

    const json weekly = List(player, "lb", 17, "category=battle&minRank=1&maxRank=50&direction=DESC");
    EXPECT_EQ(Rows(weekly), (std::vector<std::pair<std::string, int64_t>>{{guestId, 300}, {"pia", 200}}));
    // Reset day 1 starts the week on Monday. The expected bounds come from the server's own season
    // code, which has a test with fixed dates at the end of the file. The answer carries them as
    // strings of Unix ms.
    const auto season = backend::leaderboard::SeasonAt(std::stoll(platform::net::TimestampNow()), 1);
    EXPECT_EQ(weekly["startDt"], std::to_string(season.startMs));
    EXPECT_EQ(weekly["endDt"], std::to_string(season.endMs));
    const json previous = List(player, "lb-prev", 17, "category=battle&minRank=1&maxRank=50&direction=DESC");
    EXPECT_EQ(previous["ranks"], json::array());
    // The previous season ends at the very millisecond the current one starts, so the two leave no
    // gap and do not overlap.
    EXPECT_EQ(previous["endDt"], std::to_string(season.startMs));
    EXPECT_EQ(Rows(List(player, "lb", 18, "category=battle&minRank=1&maxRank=50&direction=DESC")),
              (std::vector<std::pair<std::string, int64_t>>{{"pia", 40}}));

    // After sign-in the install's guest entries are its own to delete.
    ASSERT_TRUE(guest.SignIn());
    // `SignIn` registers a new install each time, so `guest` now stands for another id. Its token
    // gives it no right to the first install's entry, hence the 403 below.
    const std::string secondGuest = guest.installId;
    ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), guest.token, secondGuest, 1));
    EXPECT_EQ(guest.Delete(Prefix() + "lb/17/" + guestId, "categoryAll=true").status, 403);
    LeaderboardClient same(server->port());
    // The identity comes from the bearer token, not from the client object, so setting the token
    // is enough to act as pia here.
    same.token = player.token;  // pia's token names pia, not the other install
    EXPECT_EQ(same.Delete(Prefix() + "lb/17/" + guestId, "categoryAll=true").status, 403);
    EXPECT_EQ(guest.Post(Prefix() + "lb/17/" + secondGuest, battle(17, secondGuest, "10", true)).status, 200);
    EXPECT_EQ(guest.Delete(Prefix() + "lb/17/" + secondGuest, "categoryAll=true").body["value"], true);
}

// An upload to a battle board is checked against what the player's battles could have earned. The
// table raises the number of battles step by step and tries the highest value allowed and one
// point more; a Survival room then shows that its start counts too.
TEST_P(LeaderboardServerTest, BattleBoardUploadsAreBoundByTheBattlesThisServerStarted) {
    LeaderboardClient guest(server->port()), cara(server->port()), dan(server->port());
    ASSERT_TRUE(guest.SignIn());
    ASSERT_TRUE(cara.SignIn("cara"));
    // dan signs in on the guest's install: the guest's battles are his to hand over.
    httplib::Client http("127.0.0.1", server->port());
    // Done by hand because `SignIn("dan")` would register a new install. The assertion names the
    // guest's install, which ties dan to the battles played there, while `guest` keeps its own
    // token for the rows below.
    auto player = http.Post("/auth/player", {{"Authorization", "Bearer " + guest.token}},
                            json{{"assertion", server_test::PlayerAssertion("dan", guest.installId)}}.dump(),
                            "application/json");
    ASSERT_TRUE(player && player->status == 200);
    dan.token = json::parse(player->body)["token"].get<std::string>();
    const std::string guestId = guest.installId;

    // The counts in a row are added to those of the rows before it. The guest has 0, 1, 2 and then
    // 3 battles, which allow 0, 45, 90 and 135 points. A row moved or left out changes the limit
    // of the rows after it.
    struct Case {
        const char* what;
        LeaderboardClient* client;
        std::string uid;
        int battlesFirst;  // PvP battles started just before
        int group;
        const char* score;
        int status;
        int queueOnlyFirst = 0;  // match requests left again before any room
        int waitedOutFirst = 0;  // queue waits waited out alone, each ending in a game against AI
    };
    // The built-in rewards: 45 points a battle at most (40 and its video's 5), 100 honour a season.
    const Case cases[] = {
        {"twenty match requests left again are no battle", &guest, guestId, 0, 17, "1", 403, 20},
        {"no battle: nothing above 0", &guest, guestId, 0, 17, "1", 403},
        {"no battle: 0 is taken", &guest, guestId, 0, 17, "0", 200},
        {"no battle: no honour", &guest, guestId, 0, 18, "1", 403},
        {"one battle: its most", &guest, guestId, 1, 17, "45", 200},
        {"one battle: a point over", &guest, guestId, 0, 17, "46", 403},
        {"a season played: one reward", &guest, guestId, 0, 18, "100", 200},
        {"a season played: a point over", &guest, guestId, 0, 18, "101", 403},
        {"two battles: their most", &guest, guestId, 1, 17, "90", 200},
        {"two battles: a point over", &guest, guestId, 0, 17, "91", 403},
        {"another player's battles do not count", &cara, "cara", 0, 17, "1", 403},
        {"the install's guest battles count for its player", &dan, "dan", 0, 17, "90", 200},
        {"and no more", &dan, "dan", 0, 17, "91", 403},
        {"a queue waited out alone: the game against AI is a battle", &guest, guestId, 0, 17, "135", 200, 0, 1},
        {"and no more", &guest, guestId, 0, 17, "136", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal on failure, as later rows rely on these battles having been counted. A count of 0
        // does nothing and succeeds, so the three calls can run for every row. A wait played out
        // takes 4.2 s, from two sleeps of 2100 ms.
        ASSERT_TRUE(leaderboard_test::EnterAndLeaveQueue(server->port(), c.client->token, c.uid, c.queueOnlyFirst));
        ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), c.client->token, c.uid, c.battlesFirst));
        ASSERT_TRUE(leaderboard_test::WaitOutQueue(server->port(), c.client->token, c.uid, c.waitedOutFirst));
        auto form = UploadForm(c.group, c.uid, "battle", c.score, "DESC");
        // With overwrite the stored value is the one just uploaded, so the final list shows the
        // guest's last accepted points, 135.
        form.emplace_back("overwrite", "True");
        EXPECT_EQ(c.client->Post(Prefix() + "lb/" + std::to_string(c.group) + "/" + c.uid, form).status, c.status);
    }

    // A seat in a Survival room that starts is a battle too; the seat alone is none.
    const httplib::Headers caras = {{"Authorization", "Bearer " + cara.token}};
    auto joined = http.Post("/functions/survival-callJoinRoom", caras, json{{"uid", "cara"}, {"userName", "Cara"}}.dump(),
                            "application/json");
    ASSERT_TRUE(joined && joined->status == 200);
    EXPECT_EQ(cara.Post(Prefix() + "lb/17/cara", UploadForm(17, "cara", "battle", "1", "DESC")).status, 403);
    // Parsed twice: "result" is a string that itself holds JSON. The room's "muid" inside it is
    // needed to start the game.
    const json seat = json::parse(json::parse(joined->body)["result"].get<std::string>());
    auto started = http.Post("/functions/survival-callPlayStart", caras,
                             json{{"uid", "cara"}, {"muid", seat["muid"]}, {"aiCount", 6}}.dump(), "application/json");
    ASSERT_TRUE(started && started->status == 200);
    // A function call can answer HTTP 200 and still report a failure in its inner "code", so both
    // are checked before the upload that depends on the start.
    EXPECT_EQ(json::parse(json::parse(started->body)["result"].get<std::string>())["code"], 0);
    auto form = UploadForm(17, "cara", "battle", "45", "DESC");
    EXPECT_EQ(cara.Post(Prefix() + "lb/17/cara", form).status, 200);
    // The order also shows whose battles were counted: 135 for the guest's three, 90 for dan from
    // the two the guest had at that time, and 45 for cara's one Survival game. Her refused 1 left
    // no row.
    EXPECT_EQ(Rows(List(cara, "lb", 17, "category=battle&minRank=1&maxRank=50&direction=DESC")),
              (std::vector<std::pair<std::string, int64_t>>{{guestId, 135}, {"dan", 90}, {"cara", 45}}));
}

// Starts from one valid upload and spoils a single part of it per case, so the expected status can
// be put down to that part. Replays, the body limit and reads follow, with a look at the board to
// show that no refused request was stored.
TEST_P(LeaderboardServerTest, RefusesForgedStaleReplayedAndOutOfRangeRequests) {
    LeaderboardClient ann(server->port()), stranger(server->port());
    ASSERT_TRUE(ann.SignIn("ann"));
    ASSERT_TRUE(stranger.SignIn("eve"));
    const std::string path = Prefix() + "lb/8/ann";
    const auto good = UploadForm(8, "ann", "level_challenge", "500", "DESC");
    // Changes a field in place and keeps the order of the form. A name that is not in the form
    // changes nothing, so a misspelt one would send the valid upload and be accepted.
    auto with = [&](const char* field, const std::string& value) {
        auto form = good;
        for (auto& [name, text] : form)
            if (name == field) text = value;
        return form;
    };
    const int64_t now = std::stoll(platform::net::TimestampNow());
    LeaderboardClient::Forge badSignature;
    // A signature that is not empty is sent as it stands, and `Headers` computes none.
    badSignature.signature = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    LeaderboardClient::Forge wrongSecret;
    wrongSecret.secret = "guessed";
    LeaderboardClient::Forge wrongKey;
    // The key is not among the signed values, so the signature stays right and the unknown key
    // alone must cause the refusal.
    wrongKey.key = "other-app";
    LeaderboardClient::Forge stale;
    // Forged timestamps are signed correctly, so these requests can fail on their time alone. They
    // lie 301 s before and after `now`.
    stale.timestamp = std::to_string(now - 301'000);
    LeaderboardClient::Forge future;
    future.timestamp = std::to_string(now + 301'000);
    LeaderboardClient::Forge notANumber;
    notANumber.timestamp = "12e5";
    LeaderboardClient::Forge signedAsGet;
    // Changes just the method that goes into the signature; the request itself is still sent as a
    // POST.
    signedAsGet.signAs = "GET";

    struct Case {
        const char* name;
        LeaderboardClient* client;
        std::string path;
        platform::net::Fields form;
        LeaderboardClient::Forge forge;
        int status;
    };
    // A winning deal has 28 layout cards and 24 stock cards. Its best clear pays: the cards
    // in one run 10+20+30+40+50x24 = 1300, combos of 5,5,5,5,5,3 cards 5x1200+500 = 6500, the
    // clear 50, 23+5 stock cards left 60+70+80+90+100x24 = 2700, the time bonus 16666: 27216.
    const Case cases[] = {
        {"bad signature", &ann, path, good, badSignature, 401},
        {"signed with another secret", &ann, path, good, wrongSecret, 401},
        {"unknown client key", &ann, path, good, wrongKey, 401},
        {"stale timestamp", &ann, path, good, stale, 401},
        {"timestamp from the future", &ann, path, good, future, 401},
        {"timestamp not an integer", &ann, path, good, notANumber, 401},
        {"POST signed as GET", &ann, path, good, signedAsGet, 401},
        {"negative score", &ann, path, with("score", "-5"), {}, 400},
        {"score above the range", &ann, path, with("score", "10000001"), {}, 400},
        {"score not an integer", &ann, path, with("score", "12.5"), {}, 400},
        {"time of zero seconds", &ann, Prefix() + "lb/9/ann",
         UploadForm(9, "ann", "level_challenge", "0", "ASC"), {}, 400},
        {"ten million points, no deal pays that", &ann, path, with("score", "10000000"), {}, 400},
        {"the most a winning deal's clear pays", &ann, path,
         [&] { auto f = with("category", "winning_deal"); for (auto& [n, v] : f) if (n == "score") v = "27216"; return f; }(), {}, 200},
        {"a point more", &ann, path,
         [&] { auto f = with("category", "winning_deal"); for (auto& [n, v] : f) if (n == "score") v = "27217"; return f; }(), {}, 400},
        {"streak of zero", &ann, Prefix() + "lb/10/ann", UploadForm(10, "ann", "winning_deal", "0", "DESC"), {}, 400},
        {"foreign form uId", &ann, path, with("uId", "bob"), {}, 400},
        {"groupId other than the path's", &ann, path, with("groupId", "9"), {}, 400},
        {"unknown group", &ann, Prefix() + "lb/11/ann", UploadForm(11, "ann", "level_challenge", "5", "DESC"), {}, 404},
        {"unknown category", &ann, path, with("category", "weekly"), {}, 404},
        {"battle category on a classic board", &ann, path, with("category", "battle"), {}, 404},
        {"direction against the board's", &ann, path, with("direction", "ASC"), {}, 400},
        {"unknown direction", &ann, path, with("direction", "UP"), {}, 400},
        {"payload not an object", &ann, path, with("payload", "[1]"), {}, 400},
        {"overwrite neither True nor False", &ann, path, [&] { auto f = good; f.emplace_back("overwrite", "yes"); return f; }(), {}, 400},
        {"a field given twice", &ann, path, [&] { auto f = good; f.emplace_back("score", "900"); return f; }(), {}, 400},
        {"id outside the safe characters", &ann, Prefix() + "lb/8/a%20b", with("uId", "a b"), {}, 400},
        {"another player's token", &stranger, path, good, {}, 403},
    };
    // One row, the winning deal at its exact maximum, is accepted. It lands in the winning_deal
    // category and so stays out of the level_challenge list checked at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = c.client->Post(c.path, c.form, c.forge);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        // The body repeats the HTTP status as its result code on a refusal and has 0 on success.
        EXPECT_EQ(reply.body["resultCode"], c.status == 200 ? 0 : c.status);
    }
    LeaderboardClient anonymous(server->port());
    // The request is signed correctly but carries no token, so the caller is unknown: 401. With
    // eve's valid token the same upload gives 403, known but not allowed.
    EXPECT_EQ(anonymous.Post(path, good).status, 401);

    // A replay: the same signed request twice is taken once.
    const httplib::Headers headers = ann.Headers("POST", path, {});
    // A plain HTTP client is needed to repeat a request exactly, because `ann.Post` would make new
    // headers with another timestamp.
    httplib::Client raw("127.0.0.1", server->port());
    const std::string body = platform::net::EncodeForm(with("score", "700"));
    auto first = raw.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    auto again = raw.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(again->status, 409);
    const std::string deletePath = Prefix() + "lb/10/ann";
    // The path is signed without its query, so these headers fit the target built below. ann has
    // no row in group 10, and still the first delete is taken with 200 and uses up the signature.
    const httplib::Headers deleteHeaders = ann.Headers("DELETE", deletePath, {});
    const std::string target = deletePath + "?categoryAll=true";
    auto deleted = raw.Delete(target.c_str(), deleteHeaders);
    auto deletedAgain = raw.Delete(target.c_str(), deleteHeaders);
    ASSERT_TRUE(deleted && deletedAgain);
    EXPECT_EQ(deleted->status, 200);
    EXPECT_EQ(deletedAgain->status, 409);
    // A read changes nothing: the same signed read (two players, one millisecond) is served twice.
    const std::string listPath = Prefix() + "lb/8/board/list";
    const httplib::Headers listHeaders = ann.Headers("GET", listPath, {});
    const std::string listTarget = listPath + "?category=level_challenge&minRank=1&maxRank=5&direction=DESC";
    auto read = raw.Get(listTarget.c_str(), listHeaders);
    auto readAgain = raw.Get(listTarget.c_str(), listHeaders);
    ASSERT_TRUE(read && readAgain);
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(readAgain->status, 200);

    // Nothing refused reached the board; the body cap holds.
    EXPECT_EQ(Rows(List(ann, "lb", 8, "category=level_challenge&minRank=1&maxRank=20&direction=DESC")),
              (std::vector<std::pair<std::string, int64_t>>{{"ann", 700}}));
    // The 5000-character nickname alone makes the form too long, and the answer is 413, not the
    // 400 of a malformed payload.
    EXPECT_EQ(ann.Post(path, with("payload", json{{"nickname", std::string(5000, 'x')}, {"tier", 1}}.dump())).status, 413);
    // Reads check the same signature; a GET to the delete path is no delete.
    EXPECT_EQ(ann.Get(Prefix() + "lb/8/board/list", "category=level_challenge&minRank=1&maxRank=2&direction=DESC", stale).status, 401);
    EXPECT_EQ(ann.Get(Prefix() + "lb/8/board/list", "category=level_challenge&minRank=x&maxRank=2&direction=DESC").status, 400);
    EXPECT_EQ(ann.Get(path, "category=level_challenge").status, 404);
    // Still 700, so neither the GET on the delete path nor the oversized upload touched the entry.
    EXPECT_EQ(ann.Get(Prefix() + "lb/8/board/ann", "category=level_challenge&direction=DESC").body["value"]["score"], 700);
}

// A write's signature is taken once by every server of the store and a
// restart keeps it; one caller at its rate (a player's, an install's) holds
// back no one else.
TEST_P(LeaderboardServerTest, ReplaysAreRefusedByEveryServerOfTheStoreAndOneCallersRateHoldsNoOneElse) {
    // Runs through the whole test and stays up while `server` is restarted in one of the cases.
    auto other = AnotherServer();
    LeaderboardClient ann(server->port()), bob(server->port()), cat(server->port());
    ASSERT_TRUE(ann.SignIn("ann"));
    ASSERT_TRUE(bob.SignIn("bob"));
    // cat plays on an install whose guest token is kept too.
    ASSERT_TRUE(cat.SignIn());
    // The guest token and install id are kept before `cat.token` is replaced, so that one case can
    // write as the same install under its other identity.
    const std::string catGuest = cat.token, catInstall = cat.installId;
    httplib::Client auth("127.0.0.1", server->port());
    auto player = auth.Post("/auth/player", {{"Authorization", "Bearer " + catGuest}},
                            json{{"assertion", server_test::PlayerAssertion("cat", catInstall)}}.dump(),
                            "application/json");
    ASSERT_TRUE(player && player->status == 200);
    cat.token = json::parse(player->body)["token"].get<std::string>();

    // One signed request, sent as often as a case likes to either server.
    struct Signed {
        // Headers and body are fixed when the request is built, so sending it again repeats the
        // same timestamp and signature.
        std::string method, target;
        httplib::Headers headers;
        std::string body;
    };
    // Rises with each upload built, so a later one is a better score and the cases differ in
    // nothing but signature and rate.
    int score = 100;
    auto upload = [&](LeaderboardClient& who, const std::string& uid) {
        const std::string path = Prefix() + "lb/8/" + uid;
        return Signed{"POST", path, who.Headers("POST", path, {}),
                      platform::net::EncodeForm(UploadForm(8, uid, "level_challenge", std::to_string(++score), "DESC"))};
    };
    auto removal = [&](LeaderboardClient& who, const std::string& uid) {
        const std::string path = Prefix() + "lb/10/" + uid;
        return Signed{"DELETE", path + "?categoryAll=true", who.Headers("DELETE", path, {}), ""};
    };
    auto send = [](server_test::ServerProcess& to, const Signed& request) {
        httplib::Client http("127.0.0.1", to.port());
        auto answer = request.method == "POST"
                          ? http.Post(request.target.c_str(), request.headers, request.body,
                                      "application/x-www-form-urlencoded")
                          : http.Delete(request.target.c_str(), request.headers);
        // 0 stands for no answer at all. It matches no expected status, so a lost connection fails
        // the case.
        return answer ? answer->status : 0;
    };
    // The settings file leaves this value alone, so the server runs with the default and the test
    // follows it if it changes.
    const int64_t rate = backend::leaderboard::LeaderboardSettings::Defaults().writesPerMinute;

    struct Case {
        const char* name;
        // A function and not a ready list of statuses, so the requests go out in the loop below,
        // in table order and under the case's trace.
        std::function<std::vector<int>()> run;  // the statuses of its requests
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {"replayed to the same server", [&] {
             const Signed once = upload(ann, "ann");
             return std::vector<int>{send(*server, once), send(*server, once)};
         }, {200, 409}},
        {"replayed to another server of the store", [&] {
             const Signed once = upload(ann, "ann");
             return std::vector<int>{send(*server, once), send(*other, once)};
         }, {200, 409}},
        {"a delete replayed to another server", [&] {
             // Goes the other way round, to `other` first, which shows that the signatures taken
             // are shared in both directions.
             const Signed once = removal(ann, "ann");
             return std::vector<int>{send(*other, once), send(*server, once)};
         }, {200, 409}},
        {"replayed after a restart", [&] {
             const Signed once = upload(bob, "bob");
             const int first = send(*server, once);
             server->Restart();
             return std::vector<int>{first, send(*server, once)};
         }, {200, 409}},
        {"a player's writes up to the rate, then one over", [&] {
             std::vector<int> statuses;
             // Sends one more than the rate. With a rate of 3 that is four uploads, and positions
             // 0, 2 and 3 are kept: the first, the last one allowed and the one over. cat must not
             // have written before this case, or the limit would come sooner.
             for (int64_t i = 0; i <= rate; ++i) statuses.push_back(send(*server, upload(cat, "cat")));
             return std::vector<int>{statuses.front(), statuses[rate - 1], statuses.back()};
         }, {200, 200, 429}},
        {"the same install as its guest is over the rate too", [&] {
             LeaderboardClient guest(server->port());
             guest.token = catGuest;
             // The install has written nothing under its guest id so far. The 429 shows that cat's
             // uploads count against the install as well, so changing identity gives no fresh
             // allowance. It relies on the case before it.
             return std::vector<int>{send(*server, upload(guest, catInstall))};
         }, {429}},
        {"another player is not held back", [&] {
             return std::vector<int>{send(*server, upload(bob, "bob")), send(*server, removal(bob, "bob"))};
         }, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.statuses);
    }
    // The refusal is one the game's client keeps its upload for: not accepted.
    const Reply over = cat.Post(Prefix() + "lb/8/cat", UploadForm(8, "cat", "level_challenge", "5", "DESC"));
    // cat is still over the rate from the cases above, so this upload too must come within the
    // same minute.
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(over.body["resultCode"], 429);
}

// Needs no server: it checks the season arithmetic alone, with fixed times in UTC.
TEST(LeaderboardSeason, WeeksFromTheResetDayAndOneDaySeasons) {
    using backend::leaderboard::SeasonAt;
    constexpr int64_t kMonday = 1615161600000;  // 2021-03-08 00:00 UTC
    constexpr int64_t kDay = 86'400'000;
    // `reset` is the weekday a season starts on, 0 for Sunday and 1 for Monday; -1 makes a season
    // of one day. `end` is exclusive: 1615766399999, the last millisecond of Sunday, still belongs
    // to the week from 1615161600000, and the next millisecond starts a new one.
    struct Case { const char* name; int64_t now; int reset; int64_t start; int64_t end; };
    const Case cases[] = {
        {"Monday at its first millisecond", kMonday, 1, kMonday, kMonday + 7 * kDay},
        {"mid-week", kMonday + 2 * kDay + 43'200'000, 1, kMonday, kMonday + 7 * kDay},
        {"Sunday's last millisecond", kMonday + 7 * kDay - 1, 1, kMonday, kMonday + 7 * kDay},
        {"seasons from Sunday", kMonday + kDay, 0, kMonday - kDay, kMonday + 6 * kDay},
        {"one-day seasons", kMonday + 3 * kDay + 5, -1, kMonday + 3 * kDay, kMonday + 4 * kDay},
        {"an unknown reset day counts as Monday", kMonday + kDay, 9, kMonday, kMonday + 7 * kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto season = SeasonAt(c.now, c.reset);
        EXPECT_EQ(season.startMs, c.start);
        EXPECT_EQ(season.endMs, c.end);
    }
    // The season before is worked out from the bounds of a given one, not from a time. From the
    // week starting at `kMonday` it must go back exactly seven days and end where that week
    // starts.
    const auto previous = backend::leaderboard::PreviousSeason(SeasonAt(kMonday, 1));
    EXPECT_EQ(previous.startMs, kMonday - 7 * kDay);
    EXPECT_EQ(previous.endMs, kMonday);
}

}  // namespace
