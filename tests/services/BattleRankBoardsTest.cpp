// The battle boards and the battle upload queue over a client whose requests
// the test answers by hand, with a data manager and an engine stepping the
// upload tasks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

// Stands in for the app services. Both flags are read at each call, so a test can go offline or
// sign in midway. signedIn also decides the identity that the client reports.
class Services : public AppServices {
public:
    bool online = true;
    bool signedIn = false;
    std::string ev_uuid() const override { return "device-1"; }
    bool isInternetConnected() const override { return online; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
};

// The payload is JSON written as text inside the row, so a reader has to parse it a second time.
// The score may have a fraction, while the boards keep whole numbers.
Json Row(const std::string& uid, int rank, double score) {
    return Json{{"uid", uid}, {"rank", rank}, {"score", score},
                {"payload", Json{{"nickname", "N" + uid}, {"tier", 2}}.dump()}};
}

// The envelope of a reply the server accepted: resultCode 0 with the result in value. A request
// can still be refused inside it, as with Accepted(false).
Json Accepted(Json value) { return Json{{"resultCode", 0}, {"value", std::move(value)}}; }

class BattleRankBoardsTest : public ::testing::Test {
protected:
    // Folder, preferences, clock and services are put in place before the engine and the data
    // manager are used.
    void SetUp() override {
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        // Milliseconds, 2024-05-06 12:53:20 UTC. This lies inside the week from 1714953600000 to
        // 1715558400000 that the replies use.
        platform::Clock::SetTestNow(1'715'000'000'000);
        platform::Time::Reset();
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        engine = std::make_unique<platform::Engine>();
        // Called only so that the manager exists once the services and the engine are set; the
        // result is not needed.
        AppDataMgr::Instance();
        // Requests are collected instead of sent. Nothing is answered until a test calls Answer,
        // which makes the time in between visible.
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        client.SetConfig([] { return LeaderboardClient::Config{"https://lb.test", "k", "s"}; });
        // Evaluated when the client asks, not once at the start, so SignIn changes the id of later
        // requests from device-1 to player-1.
        client.SetIdentity([this] {
            return LeaderboardClient::Identity{services.signedIn ? "player-1" : "", "", 1,
                                               services.signedIn ? "player-1" : "device-1", ""};
        });
        boards.onWeeklyRank = [this](int rank) { bestRanks.push_back(rank); };
    }
    void TearDown() override {
        // The engine goes first, while the services and the test clock are still in place for
        // anything that ends with it.
        engine.reset();
        // The services are a member of the fixture and are about to be destroyed, so the global
        // pointer must not outlive them.
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(std::nullopt);
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
    }
    AppDataMgr& Data() { return AppDataMgr::Instance(); }
    // Sets both the service flag and the user's id, so that the two agree on who is signed in.
    void SignIn() {
        services.signedIn = true;
        Data().Data_User.UserID = "player-1";
    }
    // Answers the oldest unanswered request.
    void Answer(bool ok, const Json& reply) {
        // A failed check leaves only this helper, not the test that called it.
        ASSERT_LT(answered, sent.size());
        // The callback is copied out and the counter advanced before the call, because the
        // callback may send another request. That adds to sent, which can move its elements and
        // would leave a reference into it dangling.
        auto callBack = sent[answered++].callBack;
        callBack(ok, reply);
    }
    std::shared_ptr<AppDefine::BattleRankUploadData> Upload(int value, int64_t tick) {
        auto upload = std::make_shared<AppDefine::BattleRankUploadData>(
            value, AppDataMgr::Rank_GroupID::battle_weekly, AppDataMgr::Rank_CategoryID::battle,
            AppDataMgr::SortingDirection::DESC);
        // Replaces the tick so that a test decides which of two uploads is the newer one.
        upload->tick = tick;
        return upload;
    }
    std::string FieldOf(size_t i, const std::string& name) {
        for (const auto& [key, value] : *sent.at(i).sendData)
            if (key == name) return Vexa::WebRequestQueue::FormText(value);
        return "<none>";
    }

    testing_support::TempDir dir;
    Services services;
    std::unique_ptr<platform::Engine> engine;
    LeaderboardClient client;
    // Built from the client, so the client has to be declared above it.
    BattleRankBoards boards{client};
    std::vector<Vexa::NetRequestUrlData> sent;
    // Answered requests stay in sent, so a test can still look at them by index; this only marks
    // the next one to answer.
    size_t answered = 0;
    std::vector<int> bestRanks;
};

TEST_F(BattleRankBoardsTest, CallersDuringARefreshShareOneRequestAndHearOneResult) {
    std::vector<std::string> heard;
    for (const char* who : {"lobby", "scene", "screen"})
        boards.RefreshBattleWeekRank([&heard, who](bool ok) { heard.push_back(std::string(who) + (ok ? "+" : "-")); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].tag.find("/lb/17/board/list?category=battle&minRank=1&maxRank=50&direction=DESC"),
              std::string::npos);
    // The transport succeeded but the result code is not 0, which counts as a failure for all
    // three waiting callers, told in the order they asked.
    Answer(true, Json{{"resultCode", 9}});
    EXPECT_EQ(heard, (std::vector<std::string>{"lobby-", "scene-", "screen-"}));
    EXPECT_FALSE(boards.refreshingBattleWeekRank());
    // The listeners were dropped: the next refresh tells only its own.
    boards.RefreshBattleWeekRank([&heard](bool ok) { heard.push_back(ok ? "again+" : "again-"); });
    EXPECT_EQ(sent.size(), 2u);
    Answer(false, Json());
    EXPECT_EQ(heard.back(), "again-");
    // Three results from the first refresh and one from the second. Listeners that had not been
    // dropped would have been told again.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(BattleRankBoardsTest, TheFirstWeeklyAnswerStartsTheSeasonClockAndLaterOnesOnlyTheDates) {
    ASSERT_FALSE(BattleSeasonManager::Instance().Initialized());
    Json rows = Json::array();
    rows.push_back(Row("device-1", 4, 120.7));
    boards.RefreshBattleWeekRank();
    // The start and end of the week come as text holding milliseconds, one week apart.
    Answer(true, Accepted({{"ranks", rows}, {"startDt", "1714953600000"}, {"endDt", "1715558400000"}}));
    EXPECT_TRUE(BattleSeasonManager::Instance().Initialized());
    const platform::DateTime end = BattleSeasonManager::Instance().dtCurrentSeasonEndTime();
    auto& battle = Data().Data_BattleRanking.Battle;
    EXPECT_EQ(battle.dtWeekEnd, "1715558400000");
    ASSERT_TRUE(battle.Weekly.MyRank);
    EXPECT_EQ(battle.Weekly.MyRank, battle.Weekly.Ranking[0]);  // the own row is the row itself
    // The score 120.7 is cut to 120, not rounded to 121.
    EXPECT_EQ(battle.Weekly.MyRank->value, 120);
    EXPECT_EQ(bestRanks, (std::vector<int>{4}));

    boards.RefreshBattleWeekRank();
    Answer(true, Accepted({{"ranks", rows}, {"startDt", "1715558400000"}, {"endDt", "1716163200000"}}));
    EXPECT_EQ(battle.dtWeekStart, "1715558400000");
    EXPECT_EQ(battle.dtWeekEnd, "1716163200000");
    // The board now shows the following week, but the season clock keeps the end it got from the
    // first answer.
    EXPECT_EQ(BattleSeasonManager::Instance().dtCurrentSeasonEndTime(), end);
}

TEST_F(BattleRankBoardsTest, BothWeeksWithoutThePlayerWaitForTheOwnEntryHonourDoesNot) {
    Json rows = Json::array();
    // A full page of 50 rows without device-1, which makes the board ask for the player's own
    // entry in a second request.
    for (int i = 1; i <= 50; ++i) rows.push_back(Row("other-" + std::to_string(i), i, 1000 - i));
    std::vector<std::string> heard;
    boards.RefreshBattleWeekRank([&](bool ok) { heard.push_back(ok ? "week+" : "week-"); });
    Answer(true, Accepted({{"ranks", rows}, {"startDt", "1"}, {"endDt", "2"}}));
    auto& battle = Data().Data_BattleRanking.Battle;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].tag.find("/lb/17/board/device-1?category=battle&direction=DESC"), std::string::npos);
    EXPECT_EQ(battle.Weekly.Ranking.size(), 50u);
    // The list is already stored while the own rank is -1, the value for a rank not known.
    // Listeners are told only after the second answer.
    EXPECT_EQ(battle.Weekly.MyRank->rank, -1);
    EXPECT_TRUE(heard.empty());
    Answer(true, Accepted({{"rank", 77}, {"score", 12.9}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"week+"}));
    EXPECT_EQ(battle.Weekly.MyRank->rank, 77);
    // The own entry is cut the same way as a row: 12.9 becomes 12.
    EXPECT_EQ(battle.Weekly.MyRank->value, 12);
    EXPECT_EQ(bestRanks, (std::vector<int>{77}));

    // The previous week's season reward is granted from the own entry: its
    // listeners wait for it, and a failed own-entry request fails the refresh.
    boards.RefreshBattlePrevWeekRank([&](bool ok) { heard.push_back(ok ? "prev+" : "prev-"); });
    Answer(true, Accepted({{"ranks", rows}}));
    // Still the result of the weekly refresh, so nobody has been told about the previous week yet.
    EXPECT_EQ(heard.back(), "week+");
    EXPECT_NE(sent.back().tag.find("/lb-prev/17/board/device-1"), std::string::npos);
    EXPECT_EQ(battle.PrevWeekly.MyRank->rank, -1);
    Answer(true, Json{{"resultCode", 4}});
    EXPECT_EQ(heard.back(), "prev-");
    EXPECT_EQ(battle.PrevWeekly.MyRank->rank, -1);
    // A refresh that failed can simply be repeated; it asks for the list and the own entry again.
    boards.RefreshBattlePrevWeekRank([&](bool ok) { heard.push_back(ok ? "prev+" : "prev-"); });
    Answer(true, Accepted({{"ranks", rows}}));
    Answer(true, Accepted({{"rank", 77}, {"score", 1234}}));
    EXPECT_EQ(heard.back(), "prev+");
    EXPECT_EQ(battle.PrevWeekly.MyRank->rank, 77);
    EXPECT_EQ(battle.PrevWeekly.MyRank->value, 1234);
    // No entry at all is an answer: the refresh succeeds with no rank.
    boards.RefreshBattlePrevWeekRank([&](bool ok) { heard.push_back(ok ? "prev+" : "prev-"); });
    Answer(true, Accepted({{"ranks", rows}}));
    Answer(true, Json{{"resultCode", 0}, {"value", nullptr}});
    EXPECT_EQ(heard.back(), "prev+");
    // The 77 from the refresh before is gone: a new list without the player resets the own rank,
    // and an empty entry leaves it at -1.
    EXPECT_EQ(battle.PrevWeekly.MyRank->rank, -1);

    boards.RefreshBattleHonorRank([&](bool ok) { heard.push_back(ok ? "honor+" : "honor-"); });
    // An accepted reply without ranks gives an empty board and counts as a success. The listener
    // hears it before the own entry is answered, so the failure that follows does not change the
    // result.
    Answer(true, Accepted(Json::object()));
    EXPECT_EQ(heard.back(), "honor+");
    Answer(false, Json());
    // The honour board keeps rank 0 here, where the weekly boards use -1. Code that tests for no
    // rank must allow for both.
    EXPECT_EQ(battle.Honor.MyRank->rank, 0);
    EXPECT_TRUE(battle.Honor.Ranking.empty());
    EXPECT_EQ(bestRanks, (std::vector<int>{77}));  // only the current week reports a best rank
}

TEST_F(BattleRankBoardsTest, OfflineQueueingKeepsTheLatestAndOnlineSendsItOnce) {
    // While offline, nothing is sent and one pending slot holds the entry, so 450 takes the place
    // of 300 instead of queueing behind it.
    services.online = false;
    Data().Data_User.BattlePoint.SetNumber(300);
    boards.UploadToBattleRankingServer();
    Data().Data_User.BattlePoint.SetNumber(450);
    // The clock moves on a second between uploads, so that the later one can count as newer.
    platform::Clock::SetTestNow(1'715'000'001'000);
    boards.UploadToBattleRankingServer();
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);
    EXPECT_EQ(Data().Data_BattleRankForUpload.pendingWeeklyRankData->value, 450);

    services.online = true;
    Data().Data_User.BattlePoint.SetNumber(500);
    platform::Clock::SetTestNow(1'715'000'002'000);
    boards.UploadToBattleRankingServer();
    // The request goes out within the call itself, before the engine has run a frame, and carries
    // 500 rather than the 450 stored while offline.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FieldOf(0, "score"), "500");
    EXPECT_EQ(FieldOf(0, "overwrite"), "True");
    EXPECT_EQ(FieldOf(0, "uId"), "device-1");  // a network is enough: the device id stands in
    boards.UploadToBattleRankingServer();      // a task already runs: nothing more is sent
    engine->RunFrames(3);
    EXPECT_EQ(sent.size(), 1u);
    Answer(true, Accepted(true));
    // The reply alone does not finish the upload; the task has to run again to see it and empty
    // the slot.
    engine->RunFrames(2);
    EXPECT_FALSE(boards.WeeklyUploadRunning());
    EXPECT_FALSE(Data().Data_BattleRankForUpload.pendingWeeklyRankData);
    ASSERT_TRUE(Data().Data_BattleRankForUpload.guestWeeklyRankData);  // accepted while signed out
    EXPECT_EQ(Data().Data_BattleRankForUpload.guestWeeklyRankData->value, 500);
}

TEST_F(BattleRankBoardsTest, ANewerUploadQueuedDuringTheSendStaysPending) {
    auto& queue = Data().Data_BattleRankForUpload;
    boards.AddWeeklyBattleRankData(Upload(10, 100));
    // The entry with tick 100 is now on its way, and the slot can take a newer one before the
    // answer arrives.
    boards.UploadWeeklyBattleRank();
    ASSERT_EQ(sent.size(), 1u);
    boards.AddWeeklyBattleRankData(Upload(20, 200));
    boards.AddWeeklyBattleRankData(Upload(5, 150));  // older than the pending one: dropped
    Answer(true, Accepted(true));
    engine->RunFrames(2);
    ASSERT_TRUE(queue.pendingWeeklyRankData);
    // The acceptance was for the value 10, so it must not clear the slot, which by now holds 20.
    EXPECT_EQ(queue.pendingWeeklyRankData->value, 20);
    // A refused upload keeps its slot, and the next start sends it.
    boards.UploadWeeklyBattleRank();
    ASSERT_EQ(sent.size(), 2u);
    // The result code is 0 but the value is false, which means the upload was refused. The entry
    // is kept for the next start, while the task itself ends.
    Answer(true, Accepted(false));
    engine->RunFrames(2);
    EXPECT_TRUE(queue.pendingWeeklyRankData);
    EXPECT_FALSE(boards.WeeklyUploadRunning());
}

TEST_F(BattleRankBoardsTest, AfterSignInTheGuestEntriesAreDeletedAndTheCopyIsSentUnderThePlayersId) {
    auto& queue = Data().Data_BattleRankForUpload;
    Data().Data_User.Cloud_Statistics.Cnt_HonorPoint.SetNumber(40);
    // Prepares the guest copies: uploads accepted while signed out are remembered, 700 for the
    // week and 40 for honour, both sent under device-1.
    boards.AddWeeklyBattleRankData(Upload(700, 100));
    boards.UploadWeeklyBattleRank();
    Answer(true, Accepted(true));
    boards.UploadHonorRankingServer();
    Answer(true, Accepted(true));
    engine->RunFrames(2);
    ASSERT_TRUE(queue.guestWeeklyRankData && queue.guestHornorRankData);
    EXPECT_EQ(queue.guestHornorRankData->value, 40);

    SignIn();
    const size_t before = sent.size();
    boards.OverWriteGuestBattleRank();
    // Four requests, in the order delete and upload for board 17, then delete and upload for board
    // 18. The deletes name the device id, the uploads the player's id.
    ASSERT_EQ(sent.size(), before + 4);
    EXPECT_EQ(sent[before].method, Vexa::NetMethod::Delete);
    EXPECT_NE(sent[before].tag.find("/lb/17/device-1?categoryAll=true"), std::string::npos);
    EXPECT_NE(sent[before + 1].tag.find("/lb/17/player-1"), std::string::npos);
    EXPECT_EQ(FieldOf(before + 1, "score"), "700");
    EXPECT_EQ(sent[before + 2].method, Vexa::NetMethod::Delete);
    EXPECT_NE(sent[before + 2].tag.find("/lb/18/device-1?categoryAll=true"), std::string::npos);
    EXPECT_EQ(FieldOf(before + 3, "uId"), "player-1");
    // The copies are cleared as soon as the uploads start, before any of the four requests is
    // answered.
    EXPECT_FALSE(queue.guestWeeklyRankData);
    EXPECT_FALSE(queue.guestHornorRankData);
}

TEST_F(BattleRankBoardsTest, AGuestCopyMeetingAPendingUploadStaysAGuestCopy) {
    auto& queue = Data().Data_BattleRankForUpload;
    // The guest copy is older than the pending upload, tick 50 against 60, and there is no honour
    // copy, so only board 17 is involved.
    queue.guestWeeklyRankData = Upload(1, 50);
    queue.pendingWeeklyRankData = Upload(2, 60);
    SignIn();
    boards.OverWriteGuestBattleRank();
    // The guest entry is still deleted on the server, but the upload that follows carries the
    // pending value 2, not the guest's 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, Vexa::NetMethod::Delete);
    EXPECT_EQ(FieldOf(1, "score"), "2");
    ASSERT_TRUE(queue.guestWeeklyRankData);
    EXPECT_EQ(queue.guestWeeklyRankData->value, 1);
}

TEST_F(BattleRankBoardsTest, AStartWithNothingPendingOrOfflineLeavesNoTaskMarked) {
    boards.UploadWeeklyBattleRank();
    EXPECT_FALSE(boards.WeeklyUploadRunning());
    services.online = false;
    boards.AddWeeklyBattleRankData(Upload(3, 10));
    auto& object = Data();
    // Started directly rather than through UploadWeeklyBattleRank, so the task itself meets the
    // missing network and has to end without leaving its mark.
    object.StartTask(boards.DoUploadWeeklyBattleRank());
    engine->RunFrames(1);
    EXPECT_TRUE(sent.empty());
    services.online = true;
    boards.UploadWeeklyBattleRank();
    // A mark left over from either earlier start would have blocked this one. The entry queued
    // while offline is still there and is sent.
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace

TEST_F(BattleRankBoardsTest, AReplyOfTheWrongShapeFailsAndTheBoardKeepsItsRows) {
    Json rows = Json::array();
    rows.push_back(Row("device-1", 1, 300));
    // Gives the board one good row and a known end date, against which each bad reply is compared.
    boards.RefreshBattleWeekRank();
    Answer(true, Accepted({{"ranks", rows}, {"startDt", "1714953600000"}, {"endDt", "1715558400000"}}));
    auto& battle = Data().Data_BattleRanking.Battle;
    ASSERT_EQ(battle.Weekly.Ranking.size(), 1u);

    Json noNickname = Row("x", 1, 5);
    // Valid JSON in the payload text, but without the nickname that a row needs.
    noNickname["payload"] = Json{{"tier", 1}}.dump();
    Json textPayload = Row("x", 1, 5);
    // Text that is not JSON at all, so the second parse of the payload fails.
    textPayload["payload"] = "<b>boss</b>";
    // In each case only the shape is wrong: the reply arrives with result code 0, so nothing but
    // the reading of its value can reject it.
    const struct {
        const char* name;
        Json value;
    } cases[] = {
        {"no startDt", {{"ranks", Json::array()}, {"endDt", "1715558400000"}}},
        {"no endDt", {{"ranks", Json::array()}, {"startDt", "1714953600000"}}},
        {"ranks not a list", {{"ranks", "all"}, {"startDt", "1"}, {"endDt", "2"}}},
        {"payload without nickname", {{"ranks", Json::array({noNickname})}, {"startDt", "1"}, {"endDt", "2"}}},
        {"payload not an object", {{"ranks", Json::array({textPayload})}, {"startDt", "1"}, {"endDt", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the comparison also shows that the listener was told
        // exactly once.
        std::vector<bool> heard;
        boards.RefreshBattleWeekRank([&heard](bool ok) { heard.push_back(ok); });
        // Some of these replies carry valid dates "1" and "2" beside bad rows. Neither may be
        // stored, so the whole reply has to be read before the board is changed.
        Answer(true, Accepted(c.value));
        EXPECT_EQ(heard, std::vector<bool>{false});
        // Guards the read of the first row on the next line.
        ASSERT_EQ(battle.Weekly.Ranking.size(), 1u);
        EXPECT_EQ(battle.Weekly.Ranking[0]->value, 300);
        EXPECT_EQ(battle.dtWeekEnd, "1715558400000");
    }
}
