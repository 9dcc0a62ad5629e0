// The battle upload queue and the guest hand-over of the game, through its
// web request queue, against lumo-server started by the test on a free
// loopback port: what was queued offline is sent once by the next queueing,
// a resend of an upload the server already stored changes nothing, and the
// hand-over after a sign-in moves the guest's entry to the player and can
// delete no other install's entries.

#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "LeaderboardClient.h"
#include "ServerProcess.h"
#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "services/WebRequestQueue.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;
using Group = ::LeaderboardClient::Rank_GroupID;
using Category = ::LeaderboardClient::Rank_CategoryID;
using Direction = ::LeaderboardClient::SortingDirection;

class Services : public AppServices {
public:
    bool online = false;
    bool signedIn = false;
    std::string guestId;
    std::string ev_uuid() const override { return guestId; }
    bool isInternetConnected() const override { return online; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
};

// An install's id and token, and the token of a player signed in on it.
struct Install {
    std::string id, token, playerToken;
};

Install NewInstall(int port, const std::string& playerId) {
    httplib::Client http("127.0.0.1", port);
    Install out;
    auto install = http.Post("/auth/install", "", "application/json");
    if (!install || install->status != 200) return out;
    const Json ids = Json::parse(install->body);
    auto issued = http.Post("/auth/token", ids.dump(), "application/json");
    if (!issued || issued->status != 200) return out;
    out.id = ids["installId"].get<std::string>();
    out.token = Json::parse(issued->body)["token"].get<std::string>();
    auto player = http.Post("/auth/player", {{"Authorization", "Bearer " + out.token}},
                            Json{{"assertion", server_test::PlayerAssertion(playerId, out.id)}}.dump(), "application/json");
    if (player && player->status == 200) out.playerToken = Json::parse(player->body)["token"].get<std::string>();
    return out;
}

class BattleUploadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(settingsFile) << leaderboard_test::SettingsJson();
        server = std::make_unique<server_test::ServerProcess>(
            (dir.path() / "server").string(), std::vector<std::string>{"--settings", settingsFile.string()});
        platform::DataFolder::Set(dir.path() / "game");
        platform::Preferences::ResetForTests(dir.path() / "game");
        platform::Time::Reset();
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        engine = std::make_unique<platform::Engine>();
        AppDataMgr::Instance();
        queue = std::make_unique<Vexa::WebRequestQueue>();
        client.SetSender([this](Vexa::NetRequestUrlData data) { queue->NetRequestUrl(std::move(data)); });
        client.SetConfig([this] { return ::LeaderboardClient::Config{server->url(), leaderboard_test::kKey, leaderboard_test::kSecret}; });
        client.SetIdentity([this] { return identity; });
        client.SetTimestamp([this] { return signer.UniqueTimestamp(); });
    }
    void TearDown() override {
        engine.reset();
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
        platform::Preferences::ResetForTests(dir.path() / "game");
        platform::DataFolder::Reset();
    }
    AppDataMgr& Data() { return AppDataMgr::Instance(); }
    template <class Done>
    bool Pump(Done done) {
        return server_test::PumpUntil([&] {
            queue->Update(1.0f / 60);
            engine->Step(1.0f / 60);
            return done();
        });
    }
    bool Idle() { return !queue->InFlight() && queue->Count() == 0 && !boards.WeeklyUploadRunning(); }
    // The current weekly board as the server holds it: "uid value" per row.
    std::vector<std::string> Weekly() {
        std::optional<Json> value;
        client.GetRankInfo_MinMaxRank(1, 50, Group::battle_weekly, Category::battle, Direction::DESC,
                                      [&](bool ok, const Json& v) { value = ok ? v : Json("failed"); }, false);
        EXPECT_TRUE(Pump([&] { return value.has_value(); }));
        std::vector<std::string> rows;
        for (const auto& row : ::LeaderboardClient::ReadRows(value.value_or(Json())))
            rows.push_back(row.uid + " " + std::to_string(row.value));
        return rows;
    }
    void Points(int value) { Data().Data_User.BattlePoint.SetNumber(value); }

    testing_support::TempDir dir;
    std::filesystem::path settingsFile = dir.path() / "settings.json";
    std::unique_ptr<server_test::ServerProcess> server;
    Services services;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<Vexa::WebRequestQueue> queue;
    ::LeaderboardClient client;
    BattleRankBoards boards{client};
    leaderboard_test::LeaderboardClient signer{0};
    ::LeaderboardClient::Identity identity;
};

TEST_F(BattleUploadQueueTest, AnOfflineUploadSurvivesARestartIsSentOnceAndTheHandOverMovesTheGuestEntry) {
    const Install mine = NewInstall(server->port(), "ann");
    ASSERT_FALSE(mine.playerToken.empty());
    services.guestId = mine.id;
    identity = {"", "Ann", 3, mine.id, mine.token};
    // Three battles as the guest: up to 3 x 45 points (the built-in best reward and its video).
    ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), mine.token, mine.id, 3));

    // Offline: kept and saved, nothing sent.
    Points(120);
    boards.UploadToBattleRankingServer();
    Points(125);
    boards.UploadToBattleRankingServer();
    ASSERT_TRUE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);
    EXPECT_EQ(queue->Count(), 0u);
    EXPECT_TRUE(Weekly().empty());

    // The game is killed and started again: the pending upload comes back
    // from its file and the next start of the upload sends it.
    engine.reset();
    engine = std::make_unique<platform::Engine>();
    boards.Reset();
    Data().InitGameData();
    ASSERT_TRUE(Pump([&] { return Data().LoadedData; }));
    ASSERT_TRUE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);
    EXPECT_EQ(Data().Data_BattleRankForUpload.pendingWeeklyRankData->value, 125);
    services.online = true;
    boards.UploadWeeklyBattleRank();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(Weekly(), (std::vector<std::string>{mine.id + " 125"}));
    EXPECT_FALSE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);

    // The next queueing sends the new value once.
    Points(130);
    boards.UploadToBattleRankingServer();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(Weekly(), (std::vector<std::string>{mine.id + " 130"}));
    EXPECT_FALSE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);
    ASSERT_TRUE(Data().Data_BattleRankForUpload.guestWeeklyRankData);

    // A reply lost after the server stored it: the resend with "overwrite" is harmless.
    std::optional<bool> again;
    client.UploadBattleRankData(*Data().Data_BattleRankForUpload.guestWeeklyRankData, [&](bool ok) { again = ok; });
    ASSERT_TRUE(Pump([&] { return again.has_value(); }));
    EXPECT_TRUE(*again);
    EXPECT_EQ(Weekly(), (std::vector<std::string>{mine.id + " 130"}));

    // Signed in on this install: the guest's entry becomes the player's.
    services.signedIn = true;
    Data().Data_User.UserID = "ann";
    identity = {"ann", "Ann", 3, "ann", mine.playerToken};
    boards.OverWriteGuestBattleRank();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(Weekly(), (std::vector<std::string>{"ann 130"}));
    EXPECT_FALSE(Data().Data_BattleRankForUpload.guestWeeklyRankData);
}

TEST_F(BattleUploadQueueTest, ThePlayersTokenCannotDeleteAnotherInstallsEntries) {
    const Install other = NewInstall(server->port(), "bob");
    const Install mine = NewInstall(server->port(), "ann");
    services.online = true;
    services.guestId = other.id;
    identity = {"", "Bob", 3, other.id, other.token};
    ASSERT_TRUE(leaderboard_test::PlayBattles(server->port(), other.token, other.id, 7));
    Points(300);
    boards.UploadToBattleRankingServer();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    ASSERT_EQ(Weekly(), (std::vector<std::string>{other.id + " 300"}));

    identity = {"ann", "Ann", 3, "ann", mine.playerToken};
    std::optional<std::pair<bool, bool>> deleted;
    client.DeleteRankInfo_UserRank(other.id, true, Group::battle_weekly, Category::battle,
                                   [&](bool ok, bool value) { deleted = {ok, value}; });
    ASSERT_TRUE(Pump([&] { return deleted.has_value(); }));
    EXPECT_FALSE(deleted->first && deleted->second);
    EXPECT_EQ(Weekly(), (std::vector<std::string>{other.id + " 300"}));
}

}  // namespace
