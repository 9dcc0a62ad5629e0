// Two PvP matches in one process over lumo-server, in real time: with every
// answer 2 s late (the server's delay flag), and with the server restarted
// mid-game, both still end in one result they agree on; a server down for
// 7 s mid-game is found again by the game's own link well inside the game's
// offline limit, and the game goes on.

#include <chrono>
#include <thread>

#include "ServerProcess.h"
#include "battle/PvpModeFixture.h"
#include "support/TempDir.h"

namespace {

using pvp_test::FakeGame;
using pvp_test::FakeOverlay;
using pvp_test::TestPlayer;
using State = PvpMode::State;

// One networked device: its link to lumo-server and its match.
struct NetSide {
    NetSide(const platform::cloud::RemoteLink::Options& link, platform::Engine& engine, const std::string& uid,
            const std::string& name)
        : net(link) {
        signedIn = net.SignIn(uid);
        auto owned = std::make_unique<TestPlayer>(uid, name, &net.functions);
        player = owned.get();
        game.player = player;
        object = &engine.scenes().ActiveScene().CreateGameObject("MatchManager");
        mode = &object->AddComponent<PvpMode>();
        mode->Initialize(&net.db, std::move(owned));
        mode->SetHooks(&game, &overlay);
    }
    State state() const { return mode->currentState(); }
    // The device dies mid-game: nothing more of it reaches the server (its link stays open, as a
    // frozen process's would), and its match is gone.
    void Die(platform::Engine& engine) {
        player->functions = nullptr;
        net.connection.SetConnected(false);
        engine.Destroy(*object);
        mode = nullptr;
    }

    server_test::NetGame net;
    bool signedIn = false;
    TestPlayer* player = nullptr;
    FakeGame game;
    FakeOverlay overlay;
    platform::GameObject* object = nullptr;
    PvpMode* mode = nullptr;
};

class PvpNetworkMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_test::UseGameStageLists();
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    void TearDown() override {
        engine.reset();
        platform::Dispatch::Clear();
    }

    // Frames at the wall clock's pace until `done`, at most `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        return server_test::StepAtWallPace([this](float dt) { engine->Step(dt); }, done, seconds);
    }

    void PlayUntilBothPlay(NetSide& a, NetSide& b) {
        a.mode->StartPVP({});
        RunUntil([] { return false; }, 0.2);
        b.mode->StartPVP({});
        ASSERT_TRUE(RunUntil([&] { return a.state() == State::PLAY && b.state() == State::PLAY; }, 30))
            << "A " << PvpMode::StateName(a.state()) << ", B " << PvpMode::StateName(b.state());
        ASSERT_FALSE(a.mode->info->isVersusAI);
    }

    // A plays a few of its deal's moves; then its clock runs out.
    void PlayAFewAndStop(NetSide& a, int moves) {
        const auto& room = a.mode->info->pvpSync.roomData;
        const auto played = backend_test::PlayGreedy(room.stage, room.difficult, room.seed, moves);
        a.player->playing.LowestCardID = 1;
        for (const auto& step : played.actions) {
            AiCardActionInfo action;
            action.type = step["type"];
            action.cardNum = step["cardNum"];
            action.cardID = step["cardID"];
            if (action.type == 2) a.player->playing.score += 10;
            a.mode->PvpSyncToServer(action);
            RunUntil([] { return false; }, 0.05);
        }
        a.player->SetCardsLeft(played.remainCard);
        RunUntil([] { return false; }, 0.5);
        a.player->playing.pvpRemainSec = 0;
        a.mode->OnGameOverByTimeout();
    }

    // With the link options of the tests (quick back-off), or of the game (`gameLink`).
    NetSide& Add(const std::string& uid, const std::string& name, bool gameLink = false) {
        platform::cloud::RemoteLink::Options link = server_test::NetGame::Options(server->url());
        if (gameLink) {
            link = {};
            link.baseUrl = server->url();
        }
        sides.push_back(std::make_unique<NetSide>(link, *engine, uid, name));
        return *sides.back();
    }

    // Gone in reverse: the matches first (their scene's end still calls out), then the links, then the server.
    testing_support::TempDir dir;
    std::unique_ptr<server_test::ServerProcess> server;
    std::vector<std::unique_ptr<NetSide>> sides;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
};

TEST_F(PvpNetworkMatchTest, AnswersTwoSecondsLateStillEndInOneAgreedResult) {
    server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string(),
                                                          std::vector<std::string>{"--test-delay-calls", "2"});
    NetSide& a = Add("pA", "Ann");
    NetSide& b = Add("pB", "Bo");
    ASSERT_TRUE(a.signedIn && b.signedIn);
    PlayUntilBothPlay(a, b);
    PlayAFewAndStop(a, 6);
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }, 30));
    EXPECT_EQ(a.mode->info->pvpSync.roomData.winner.uid, "pA");
    EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, "pA");
    EXPECT_EQ(b.game.calls, (std::vector<std::string>{"PlayPVP", "OnRecvGameOver", "PvpFinish"}));
}

TEST_F(PvpNetworkMatchTest, AServerRestartMidGameStillEndsInOneAgreedResult) {
    server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string());
    NetSide& a = Add("pA", "Ann");
    NetSide& b = Add("pB", "Bo");
    ASSERT_TRUE(a.signedIn && b.signedIn);
    PlayUntilBothPlay(a, b);
    server->Restart();
    PlayAFewAndStop(a, 6);
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }, 40))
        << "A " << PvpMode::StateName(a.state()) << ", B " << PvpMode::StateName(b.state());
    EXPECT_EQ(a.mode->info->pvpSync.roomData.winner.uid, b.mode->info->pvpSync.roomData.winner.uid);
    EXPECT_EQ(a.mode->info->pvpSync.roomData.winner.uid, "pA");
}

// The server killed mid-game and back 7 s later on its port: the game's own links (their
// back-off as the game has it) find it again within a second or two, so neither device was
// offline for the 10 s that lose a battle, and the game goes on to one result.
TEST_F(PvpNetworkMatchTest, AServerBackWithinTheOfflineLimitKeepsTheGameGoing) {
    constexpr double kBattleOfflineSeconds = 10;  // the game's limit (InGameMgr)
    server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string());
    NetSide& a = Add("pA", "Ann", true);
    NetSide& b = Add("pB", "Bo", true);
    ASSERT_TRUE(a.signedIn && b.signedIn);
    PlayUntilBothPlay(a, b);
    server->Kill(SIGKILL);
    double offlineA = 0, offlineB = 0;
    auto step = [&](float dt) {
        engine->Step(dt);
        if (!a.net.connection.IsConnected()) offlineA += dt;
        if (!b.net.connection.IsConnected()) offlineB += dt;
    };
    server_test::StepAtWallPace(step, [] { return false; }, 7);
    EXPECT_FALSE(a.net.connection.IsConnected());
    server->StartAgain();
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(server_test::StepAtWallPace(
        step, [&] { return a.net.connection.IsConnected() && b.net.connection.IsConnected(); }, 15));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count(), 2.5)
        << "the links find the server back within a second or so";
    EXPECT_LT(offlineA, kBattleOfflineSeconds);
    EXPECT_LT(offlineB, kBattleOfflineSeconds);
    EXPECT_EQ(a.state(), State::PLAY);
    EXPECT_EQ(b.state(), State::PLAY);

    PlayAFewAndStop(a, 6);
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }, 30))
        << "A " << PvpMode::StateName(a.state()) << ", B " << PvpMode::StateName(b.state());
    EXPECT_EQ(a.mode->info->pvpSync.roomData.winner.uid, "pA");
    EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, "pA");
    EXPECT_EQ(b.game.calls, (std::vector<std::string>{"PlayPVP", "OnRecvGameOver", "PvpFinish"}))
        << "B played on until A's result";
}

// A device killed mid-game says nothing more: lumo-server's silence watch leaves the room for
// it, so the one left is told, plays no further against nobody, wins, and no rematch stays open.
TEST_F(PvpNetworkMatchTest, ADeviceThatDiesMidGameLosesItAndTheOneLeftIsToldAndWins) {
    server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string());
    NetSide& a = Add("pA", "Ann");
    NetSide& b = Add("pB", "Bo");
    ASSERT_TRUE(a.signedIn && b.signedIn);
    PlayUntilBothPlay(a, b);
    a.Die(*engine);
    ASSERT_TRUE(RunUntil([&] { return b.state() == State::RESULT; }, 25)) << PvpMode::StateName(b.state());
    EXPECT_EQ(b.game.calls, (std::vector<std::string>{"PlayPVP", "OnOpponentLeft", "OnRecvGameOver", "PvpFinish"}));
    EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, "pB");
    EXPECT_EQ(b.mode->info->pvpSync.roomData.rematch.state, "close");
    EXPECT_TRUE(b.mode->info->rematchDisabled);
}

TEST_F(PvpNetworkMatchTest, AServerRestartInTheQueueStillEndsInAGame) {
    server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string());
    NetSide& a = Add("pA", "Ann");
    ASSERT_TRUE(a.signedIn);
    a.mode->StartPVP({});
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::QUEUE_WAITING; }, 10));
    server->Restart();
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::FALLBACK_AI; }, 10)) << PvpMode::StateName(a.state());
    EXPECT_EQ(a.game.calls, std::vector<std::string>{"PlayPVP"});
    EXPECT_TRUE(a.mode->info->isVersusAI);
}

// Calls lost on the way in: each match still comes to a game, against AI when its calls were
// lost, and no wait hangs.
TEST_F(PvpNetworkMatchTest, DroppedCallsStillEndEachMatchInAGame) {
    struct Case {
        const char* share;
        double seconds;  // the most the matches may take to start their games
    };
    for (const Case& c : {Case{"1", 5}, Case{"0.5", 30}}) {
        SCOPED_TRACE(std::string("dropped share ") + c.share);
        engine.reset();  // the matches of the case before, then their links
        sides.clear();
        platform::Dispatch::Clear();
        engine = std::make_unique<platform::Engine>();
        server = std::make_unique<server_test::ServerProcess>((dir.path() / ("server-" + std::string(c.share))).string(),
                                                              std::vector<std::string>{"--test-drop-calls", c.share});
        NetSide& a = Add("pA", "Ann");
        NetSide& b = Add("pB", "Bo");
        ASSERT_TRUE(a.signedIn && b.signedIn);
        a.mode->StartPVP({});
        b.mode->StartPVP({});
        const bool started = RunUntil([&] { return !a.game.calls.empty() && !b.game.calls.empty(); }, c.seconds);
        ASSERT_TRUE(started) << "A " << PvpMode::StateName(a.state()) << ", B " << PvpMode::StateName(b.state());
        for (NetSide* side : {&a, &b}) {
            EXPECT_EQ(side->game.calls.front(), "PlayPVP");
            EXPECT_EQ(side->overlay.shown, false);
        }
        if (std::string(c.share) == "1") {
            EXPECT_TRUE(a.mode->info->isVersusAI && b.mode->info->isVersusAI);
        }
    }
}

}  // namespace
