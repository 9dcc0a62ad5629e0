// Rank uploads after a clear: three values queued per clear and merged per
// board, one walk at a time sending them last first, an entry removed only
// when the service took it unchanged; the local boards; the developer clears
// and the rank report.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "ControllerFixture.h"
#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "platform/core/Settings.h"
#include "services/LeaderboardClient.h"

using namespace play_test;
using AppDefine::GameMode;
using Json = nlohmann::json;
using Group = AppDataMgr::Rank_GroupID;
using Category = AppDataMgr::Rank_CategoryID;
using Direction = AppDataMgr::SortingDirection;

namespace {

// Stands in for the platform's connection, login and developer switches. The overrides read the
// public fields at call time, so a test can flip one halfway and the next call sees it. Signed
// out, Vexa_UserID falls back to the same id as ev_uuid.
class RankServices : public ClearServices {
public:
    bool online = true;
    bool signedIn = true;
    bool dev = true;
    bool isInternetConnected() const override { return online; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
    bool DevMode() const override { return dev; }
    std::string ev_uuid() const override { return "device-1"; }
    std::string Vexa_UserID() const override { return signedIn ? "player-1" : "device-1"; }
    std::string Vexa_Nickname() const override { return "Me"; }
};

// No request leaves this fixture through LeaderboardClient: the sender parks each one in `sent`,
// and the walk stays suspended until the test calls Answer for it.
class RankUploadTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Installed after the base SetUp, so this object is the one in place when the test body
        // starts.
        AppServices::Set(&rankServices);
        Data().Data_User.UserID = "player-1";
        LeaderboardClient& client = LeaderboardClient::Instance();
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        client.SetConfig([] { return LeaderboardClient::Config{"https://lb.test", "k", "s"}; });
        client.SetIdentity([] { return LeaderboardClient::Identity{"player-1", "Me", 1, "player-1", ""}; });
    }
    void TearDown() override {
        // The client is a singleton and its sender lambda holds this fixture's `this`. Replacing
        // the whole client drops that pointer before the fixture is destroyed.
        LeaderboardClient::Instance() = LeaderboardClient();
        ControllerFixture::TearDown();
    }
    // Sets the state a clear is scored from. streakBefore is the count before the clear, so 4 here
    // leads to 5 on the board; all three counters get it, which makes the result independent of
    // the counter a mode reads.
    void Game(GameMode mode, int score, int time, int streakBefore) {
        Playing().NowGameMode = mode;
        Playing().score = score;
        Playing().playingTime = time;
        auto& stats = Data().Data_User.Statistics;
        stats.Cnt_CurrentLevelWinStreak.SetNumber(streakBefore);
        stats.Cnt_CurrentDailyWinStreak.SetNumber(streakBefore);
        stats.Cnt_CurrentWinningWinStreak.SetNumber(streakBefore);
    }
    std::string Field(size_t i, const std::string& name) {
        for (const auto& [key, value] : *sent.at(i).sendData)
            if (key == name) return Vexa::WebRequestQueue::FormText(value);
        return "<none>";
    }
    void Answer(size_t i, bool accepted) {
        // Copied out of `sent` first: if the callback leads to another send, the vector may
        // reallocate and would move the function while it is running.
        auto callBack = sent.at(i).callBack;
        callBack(true, Json{{"resultCode", 0}, {"value", accepted}});
    }
    // Shows the queue in its stored order as "group:value", where 8 is score, 9 is time and 10 is
    // streak.
    std::vector<std::string> Queue() {
        std::vector<std::string> out;
        for (const auto& e : Data().Data_RankForUpload)
            out.push_back(std::to_string(static_cast<int>(e.groupID)) + ":" + std::to_string(e.value));
        return out;
    }

    RankServices rankServices;
    // Requests stay here after their answer, so the size is the running total of sends and an
    // index is the order of sending.
    std::vector<Vexa::NetRequestUrlData> sent;
};

TEST_F(RankUploadTest, TwoClearsBeforeASendLeaveTheBestPerBoardSentLastFirst) {
    Game(GameMode::LevelChallenge, 5000, 200, 4);
    game->UploadToRankingServer();
    // The walk has sent the last entry (the streak) and waits for its answer.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(0, "groupId"), "10");
    EXPECT_EQ(Field(0, "score"), "5");  // a streak of 4 before the clear uploads 5
    Game(GameMode::LevelChallenge, 4000, 150, 2);
    game->UploadToRankingServer();
    // The clears bring 5000, 200, 5 and then 4000, 150, 3. Score and streak keep the larger value
    // and time the smaller, which leaves 5000, 150 and 5.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"8:5000", "9:150", "10:5"}));
    EXPECT_EQ(sent.size(), 1u);  // one walk at a time

    Answer(0, true);
    ASSERT_TRUE(RunUntil([&] { return sent.size() == 2; }, 10));
    EXPECT_EQ(Field(1, "groupId"), "9");
    // 150 was merged after the walk had started, so the walk reads an entry when its turn comes
    // and not from a copy taken at the start.
    EXPECT_EQ(Field(1, "score"), "150");
    EXPECT_EQ(Field(1, "category"), "level_challenge");
    Answer(1, true);
    ASSERT_TRUE(RunUntil([&] { return sent.size() == 3; }, 10));
    EXPECT_EQ(Field(2, "score"), "5000");
    Answer(2, true);
    // Gives the walk frames to act on the last answer: removing the entry and ending both happen
    // after the callback.
    engine->RunFrames(3);
    EXPECT_TRUE(Queue().empty());

    // The walk ended with an empty queue and let go of its handle: the next
    // clear starts a new one.
    Game(GameMode::DailyChallenge, 10, 99, 0);
    game->UploadToRankingServer();
    engine->RunFrames(2);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(Field(3, "category"), "daily_challenge");
}

TEST_F(RankUploadTest, ABetterValueMergedWhileInFlightIsKeptWhenTheOlderIsAccepted) {
    Data().AddUploadRankData({100, Group::score, Category::winning_deal, Direction::DESC});
    // StartTask runs the coroutine up to its first wait, so the request is already in `sent`
    // without a frame having run.
    game->StartTask(game->DoUploadAllRankData());
    ASSERT_EQ(sent.size(), 1u);
    // Same board and DESC order, so 200 replaces 100 in the entry whose request is still open. The
    // acceptance that follows is for 100; removing by board alone would lose the 200.
    Data().AddUploadRankData({200, Group::score, Category::winning_deal, Direction::DESC});
    Answer(0, true);
    engine->RunFrames(3);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"8:200"}));
}

TEST_F(RankUploadTest, ARefusedEntryStaysQueuedAcrossARestartAndIsRetried) {
    Game(GameMode::WinningDeal, 700, 80, 0);
    game->UploadToRankingServer();
    // Sending runs streak, time, score. A refusal does not end the walk: the streak is refused,
    // the time accepted, the score refused, leaving 8:700 and 10:1 in their old order.
    Answer(0, false);
    ASSERT_TRUE(RunUntil([&] { return sent.size() == 2; }, 10));
    Answer(1, true);
    ASSERT_TRUE(RunUntil([&] { return sent.size() == 3; }, 10));
    Answer(2, false);
    engine->RunFrames(3);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"8:700", "10:1"}));
    // Read back from the save file and not from memory, which shows that the accepted removal
    // reached the disk as well.
    const auto saved = AppUtil::LoadBinaryData<std::vector<AppDefine::RankUploadData>>(
        AppDefine::SaveDataName::RankForUpload);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0].value, 700);
    EXPECT_EQ((*saved)[1].groupID, Group::streak_win);

    // The ranking screen's walk while the clear's walk runs joins it.
    Data().Data_RankForUpload = *saved;
    sent.clear();
    game->StartTask(game->DoUploadAllRankData());
    bool joinedEnded = false;
    // The lambda takes its pointers as parameters because a coroutine frame copies those. Captures
    // would live in the temporary lambda, which is gone once this statement ends, while the task
    // is still waiting.
    game->StartTask([](InGameMgr* g, bool* ended) -> platform::Task {
        co_await g->DoUploadAllRankData();
        *ended = true;
    }(game, &joinedEnded));
    ASSERT_EQ(sent.size(), 1u);
    Answer(0, true);
    ASSERT_TRUE(RunUntil([&] { return sent.size() == 2; }, 10));
    // The joining caller waits for the whole walk and not for the next answer. It also adds no
    // sends of its own, so two entries make two requests.
    EXPECT_FALSE(joinedEnded);
    Answer(1, true);
    ASSERT_TRUE(RunUntil([&] { return joinedEnded; }, 10));
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RankUploadTest, AWalkStoppedMidwayLetsTheNextWalkRun) {
    Data().AddUploadRankData({100, Group::score, Category::winning_deal, Direction::DESC});
    const platform::TaskHandle walk = game->StartTask(game->DoUploadAllRankData());
    ASSERT_TRUE(game->IsRankUploadWalking());
    // Stopping destroys the walk while its request is unanswered. If the walking mark survived
    // that, the next caller would join a walk that can never finish.
    game->StopTask(walk);  // as when the ranking panel running it closes
    EXPECT_FALSE(game->IsRankUploadWalking());
    game->StartTask(game->DoUploadAllRankData());
    // The first request was never answered, so its entry is still queued and the second walk sends
    // it again.
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RankUploadTest, OfflineOrSignedOutAClearQueuesNothing) {
    struct Case {
        bool online, signedIn;
    } cases[] = {{false, true}, {true, false}};
    // Each case turns off one condition and leaves the other on, proving that either alone is
    // enough to keep the queue empty.
    for (const Case& c : cases) {
        rankServices.online = c.online;
        rankServices.signedIn = c.signedIn;
        Data().Data_User.UserID = c.signedIn ? "player-1" : "";
        Game(GameMode::LevelChallenge, 300, 90, 0);
        game->UploadToRankingServer();
        EXPECT_TRUE(Queue().empty());
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(RankUploadTest, LocalBoardsKeepTheBestOwnRowAndTheTopTwenty) {
    // A first clear outside the top 20 is ranked, then its row goes with the rest past the 20th.
    auto& full = Data().Data_Ranking.Level.Score;
    // Rival scores run from 10000 to 10024, so an own score of 500 comes 26th. MyRank must keep
    // that rank even though the list is then cut to 20 rows.
    for (int i = 0; i < 25; ++i)
        full.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, "o" + std::to_string(i), "O", 1, 10000 + i));
    Game(GameMode::LevelChallenge, 500, 300, 0);
    game->UpdateMyRank_Local();
    EXPECT_EQ(full.MyRank->rank, 26);
    EXPECT_EQ(full.MyRank->value, 500);
    EXPECT_EQ(full.Ranking.size(), 20u);

    auto& board = Data().Data_Ranking.Winning;
    for (int i = 0; i < 5; ++i) {
        board.Score.Ranking.push_back(
            std::make_shared<AppDefine::RankingItemData>(0, "o" + std::to_string(i), "O", 1, 10000 + i));
        board.Time.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, "o" + std::to_string(i), "O", 1, 10 + i));
    }
    // The steps share one board and build on each other, so their order matters. Against rivals at
    // 10000 to 10004, a score of 500 ranks 6th and 20000 ranks 1st.
    struct Step {
        int score, time, streakBefore;
        int ownScore, ownTime, ownStreak, scoreRank;
    } steps[] = {
        {500, 300, 0, 500, 300, 1, 6},   // first clear of the category
        {400, 400, 1, 500, 300, 2, 6},   // a lower score and a slower time change nothing
        {20000, 5, 4, 20000, 5, 5, 1},   // a streak of 4 before the clear books 5
    };
    for (const Step& s : steps) {
        Game(GameMode::WinningDeal, s.score, s.time, s.streakBefore);
        game->UpdateMyRank_Local();
        EXPECT_EQ(board.Score.MyRank->value, s.ownScore);
        EXPECT_EQ(board.Time.MyRank->value, s.ownTime);
        EXPECT_EQ(board.Streak.MyRank->value, s.ownStreak);
        EXPECT_EQ(board.Score.MyRank->rank, s.scoreRank);
        EXPECT_LE(board.Score.Ranking.size(), 20u);
    }
    // The last time of 5 beats the rivals' 10 to 14; on this board the smaller value ranks higher.
    EXPECT_EQ(board.Time.MyRank->rank, 1);
}

// Short times are raised, 0 to 30 with the tween and 45 to 60 without it, while 75 is booked
// unchanged.
TEST_F(RankUploadTest, InstantClearsBookTheirTimeAndLeaveTheBoardEmpty) {
    struct Case {
        int nowTime, booked;
        bool tween;
    } cases[] = {{0, 30, true}, {45, 60, false}, {75, 75, true}};
    for (const Case& c : cases) {
        game->NowGameMode = GameMode::LevelChallenge;
        Playing().NowGameMode = GameMode::LevelChallenge;
        game->SetNowGameState(InGameMgr::GameState::PLAYING);
        game->NowTime = c.nowTime;
        CardCtr& card = MakeCard(AppDefine::CardType::Heart, 3, true);
        // The card is entered in the controller's list and in the saved game, and a slot is marked
        // active, so the empty checks below have something to clear.
        game->listPlayCards.push_back(&card);
        game->listActivateSlots.push_back(4);
        Playing().playCards.push_back(card.data);
        AppServices::Set(&rankServices);  // the clear's achievements start the facade, which installs itself
        if (c.tween) game->CHEAT_CLAER();
        else game->CHEAT_CLEAR_NO_TWEEN();
        EXPECT_EQ(game->NowGameState(), InGameMgr::GameState::CLEAR);
        EXPECT_EQ(Playing().playingTime, c.booked) << c.nowTime;
        EXPECT_TRUE(game->listPlayCards.empty());
        EXPECT_TRUE(game->listActivateSlots.empty());
        EXPECT_TRUE(Playing().playCards.empty());
        EXPECT_EQ(card.transform().parent(), game->pivotPoolCard);
        // Lets the clear's follow-up work play out before the playing data is replaced for the
        // next case.
        engine->RunFrames(600);
        Data().Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
    }
    // Outside developer mode nothing happens.
    AppServices::Set(&rankServices);
    rankServices.dev = false;
    game->SetNowGameState(InGameMgr::GameState::PLAYING);
    game->CHEAT_CLAER();
    EXPECT_EQ(game->NowGameState(), InGameMgr::GameState::PLAYING);
    game->CHEAT_CLEARDAILY();
    EXPECT_TRUE(Data().Data_User.Data_DailyChallenge.empty());
    rankServices.dev = true;
    // The same call now fills the list, so the empty result above came from the developer switch.
    game->CHEAT_CLEARDAILY();
    EXPECT_EQ(Data().Data_User.Data_DailyChallenge.size(), 23u);
}

TEST_F(RankUploadTest, ARankReportWithQuotesAndLineBreaksArrivesAsOneJsonString) {
    httplib::Server server;
    // The handler runs on the server's thread while the test polls from its own, so the shared
    // strings need the lock.
    std::mutex mutex;
    std::string body, contentType, accept;
    server.Post("/hook", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        accept = request.get_header_value("Accept");
        // Closes the connection after the reply, so an idle keep-alive does not hold up stop and
        // join.
        response.set_header("Connection", "close");
        response.set_content("{}", "application/json");
    });
    // Binding comes before listening because the port picked here has to go into the settings URL.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto settingsFile = dir.path() / "settings.json";
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // Load reads it.
    std::ofstream(settingsFile) << Json{{"leaderboard", {{"webhook_url", "http://127.0.0.1:" + std::to_string(port) + "/hook"}}}}.dump();
    platform::Settings::Instance().Load({}, settingsFile);

    const std::string report = "My rank: 3\n\"Ann\" \\ 5200\r\n\ttab";
    game->SendRankWebHook(report);
    const bool arrived = RunUntil(
        [&] {
            // Real time has to pass for the network threads, which frames alone do not provide.
            // The sleep comes before the lock so the handler is not kept waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard lock(mutex);
            return !body.empty();
        },
        3000);
    // Shut down before the first ASSERT: a failing one returns at once, and destroying a thread
    // that is still joinable terminates the process. After the join the strings can be read
    // without the lock.
    server.stop();
    thread.join();
    platform::Settings::Reset();
    ASSERT_TRUE(arrived);
    // With exceptions turned off, bad JSON yields a discarded value, which the is_object check
    // reports together with the body.
    const Json parsed = Json::parse(body, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << body;
    EXPECT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed.value("text", ""), report);
    EXPECT_EQ(contentType, "application/json");
    EXPECT_EQ(accept, "application/json");
}

// A name that is not UTF-8 (a device nickname, a row the service passed
// through) still makes one valid JSON body instead of throwing mid-post.
TEST(RankWebhookBodyTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // The literal is split before "Bob" because a hex escape takes every hex digit that follows,
    // and B is one. The two stray bytes become one U+FFFD each, while the valid Korean text passes
    // unchanged.
    const std::string body = InGameMgr::WebhookBody({"[1] 이름:\xff\xfe" "Bob\n\"<<\""});
    const Json parsed = Json::parse(body, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << body;
    EXPECT_EQ(parsed.value("text", ""), "[1] 이름:\xEF\xBF\xBD\xEF\xBF\xBD" "Bob\n\"<<\"");
}

}  // namespace
