// Survival matches of three people in one process over lumo-server, in real
// time: each person is the real match (SurvivalMode) with the real
// participants (DummyActor's heartbeats and user-node follow, DummyAIActor's
// replays) and the drain, under a small in-game driver for what the board
// does at the end (deaths, game over, rank). With the server restarted while
// they wait in the room or mid-play, with every answer 2 s late and with
// every call run twice, each person still finishes with the rank the server
// gives.

#include <chrono>
#include <list>
#include <map>
#include <set>
#include <thread>

#include "GreedyStream.h"
#include "ServerProcess.h"
#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "battle/DummyAIActor.h"
#include "battle/DummyActor.h"
#include "battle/SurvivalDrain.h"
#include "battle/SurvivalHud.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"

using namespace Battle::Survival;
using State = SurvivalMode::State;
using nlohmann::json;

namespace {

class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return true; }
};

struct Gauge : ISurvivalHPGauge {
    void Initialize(bool, bool) override {}
    void SetValue(float) override {}
};

// One device: its link to lumo-server, its match, and the game it plays.
struct NetPlayer {
    NetPlayer(const std::string& url, platform::Scene& scene, const std::string& playerId) : net(url) {
        signedIn = net.SignIn(playerId);
        uid = net.uid();
        mode = &scene.CreateGameObject("MatchManager " + playerId).AddComponent<SurvivalMode>();
        mode->Initialize(&net.db);
        mode->UseLink({&net.db, &net.functions, uid, "name " + playerId});
    }

    // The game start, as the in-game flow makes it: one actor per person in
    // the room's order, then one per AI; the player's own heals first.
    void Play(platform::Scene& scene, int heals) {
        playing = true;
        for (const auto& user : mode->info->sync.userInfos) {
            auto& actor = scene.CreateGameObject("actor").AddComponent<DummyActor>();
            actor.survivalMode = mode;
            const bool mine = user->uid == uid;
            actor.Initialize(user, false, &gauges.emplace_back(), mine);
            actors.push_back(&actor);
            if (mine) me = &actor;
        }
        const auto& room = mode->info->sync.roomData;
        const int count = std::min<int>(mode->info->sync.roomState->aiCount, static_cast<int>(mode->info->sync.aiStates.aiInfos.size()));
        for (int i = 0; i < count; ++i) {
            auto& ai = scene.CreateGameObject("ai").AddComponent<DummyAIActor>();
            ai.survivalMode = mode;
            ai.Initialize(mode->info->sync.aiStates.aiInfos[static_cast<size_t>(i)], room, i, &gauges.emplace_back());
            actors.push_back(&ai);
            ais.push_back(&ai);
        }
        mode->OnAiStatesChanged = [this] {
            for (DummyAIActor* ai : ais) ai->RefreshFromRecord();
        };
        for (DummyAIActor* ai : ais) ai->PlayAI();
        for (DummyActor* actor : actors)
            actor->notifyDead = [this](const std::string& dead) { OnActorDead(dead); };
        drain.Start(AppDataMgr::Instance().battleConfig.survival.dot);
        for (int i = 0; i < heals; ++i) me->OnPlayCardMatch();
    }

    void OnActorDead(const std::string& dead) {
        ++deathNotices[dead];
        if (!playing) return;
        int alive = 0;
        for (DummyActor* actor : actors) alive += actor->IsDead() ? 0 : 1;
        if (dead == uid || alive == 1) GameOver();
    }

    void GameOver() {
        if (!playing) return;
        playing = false;
        for (DummyAIActor* ai : ais) ai->StopAI();
        if (mode->IsPlayAiMode()) {
            mode->CalcFinalRankByLocalData();
            ranked = true;
        } else {
            mode->SetWaitResult();
        }
    }

    // One frame of the drain, every participant alike.
    void Drain(float dt) {
        if (!playing) return;
        const float amount = drain.Step(dt, true);
        for (DummyActor* actor : actors)
            if (playing) actor->ApplyDoT(amount);
    }

    int Rank() const { return mode->info ? mode->info->rank : 0; }

    server_test::NetGame net;
    bool signedIn = false;
    int heals = 0;  // cards played at the start: the people's hit points apart
    std::string uid;
    SurvivalMode* mode = nullptr;
    std::list<Gauge> gauges;
    std::vector<DummyActor*> actors;
    std::vector<DummyAIActor*> ais;
    DummyActor* me = nullptr;
    SurvivalDrain drain;
    bool playing = false;
    bool ranked = false;
    std::map<std::string, int> deathNotices;
};

class SurvivalNetworkMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_test::UseGameStageLists();
        platform::Dispatch::Clear();
        platform::Time::Reset();
        AppServices::Set(&services);
        auto& config = AppDataMgr::Instance().battleConfig;
        config.survival.undo = 5;
        // A fast drain: a person's 50 hit points last about four seconds.
        config.survival.dot = {{1000, 12.0f}};
        config.Common.aiDifficult = {{1, 0.3f, 0.6f}};
        SurvivalMode::Hooks().PlaySurvival = [this](SurvivalMode& mode) {
            for (auto& p : players)
                if (p->mode == &mode) p->Play(engine->scenes().ActiveScene(), p->heals);
        };
        SurvivalMode::Hooks().OnGetFinalRankSuccess = [this](SurvivalMode& mode) {
            for (auto& p : players)
                if (p->mode == &mode) p->ranked = true;
        };
    }
    void TearDown() override {
        engine.reset();  // the matches and actors first: their ends still call out
        players.clear();
        SurvivalMode::Hooks() = {};
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
    }

    void StartServer(std::vector<std::string> flags = {}) {
        server = std::make_unique<server_test::ServerProcess>((dir.path() / "server").string(), std::move(flags));
    }

    NetPlayer& Join(const std::string& id, int heals) {
        players.push_back(std::make_unique<NetPlayer>(server->url(), engine->scenes().ActiveScene(), id));
        NetPlayer& p = *players.back();
        p.heals = heals;
        EXPECT_TRUE(p.signedIn) << id;
        p.mode->StartSurvival({});
        return p;
    }

    // Frames at the wall clock's pace until `done`, at most `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        return server_test::StepAtWallPace(
            [this](float dt) {
                engine->Step(dt);
                for (auto& p : players) p->Drain(dt);
            },
            done, seconds);
    }
    void Run(double seconds) { RunUntil([] { return false; }, seconds); }

    // Three people join a second apart (the first owns the room; the
    // countdown is cut to 4 s from three people on).
    void JoinThree() {
        Join("pA", 0);
        Run(1);
        Join("pB", 8);
        Join("pC", 12);
    }
    bool AllIn(State state) {
        return std::all_of(players.begin(), players.end(), [&](auto& p) { return p->mode->currentState == state; });
    }
    std::string States() {
        std::string out;
        for (auto& p : players) out += p->uid + " " + std::string(SurvivalMode::StateName(p->mode->currentState)) + "; ";
        return out;
    }

    // Every person played the room to its end and shows the rank the server
    // answered it, which the server keeps on the person's user node.
    void ExpectEachFinishesWithTheServersRank() {
        ASSERT_TRUE(RunUntil([&] { return AllIn(State::RESULT); }, 30)) << States();
        const std::string muid = players.front()->mode->info->muid;
        NetPlayer& reader = *players.front();
        for (auto& p : players) {
            SCOPED_TRACE(p->uid);
            EXPECT_FALSE(p->mode->info->isVersusAI);
            EXPECT_EQ(p->mode->info->muid, muid) << "one room for all";
            const int participants = static_cast<int>(p->actors.size());
            EXPECT_GE(p->Rank(), 1);
            EXPECT_LE(p->Rank(), participants);
            const json node = reader.net.Read(Paths::User(muid, p->uid)).snapshot.Value();
            EXPECT_EQ(node.value("rank", -1), p->Rank()) << "the rank shown is the server's";
            if (p->Rank() > 1) { EXPECT_EQ(node.value("hp", -1.0), 0.0) << "the server counts the player out"; }
        }
    }

    OnlineServices services;
    testing_support::TempDir dir;
    std::unique_ptr<server_test::ServerProcess> server;
    std::vector<std::unique_ptr<NetPlayer>> players;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
};

TEST_F(SurvivalNetworkMatchTest, AServerRestartWhileTheyWaitInTheRoomStillEndsWithTheServersRanks) {
    StartServer();
    JoinThree();
    ASSERT_TRUE(RunUntil([&] { return AllIn(State::WAIT_IN_ROOM) && players[1]->mode->roomDataSynced &&
                                      players[2]->mode->roomDataSynced; }, 15))
        << States();
    server->Restart();
    ExpectEachFinishesWithTheServersRank();
}

TEST_F(SurvivalNetworkMatchTest, AServerRestartMidPlayStillEndsWithTheServersRanks) {
    StartServer();
    JoinThree();
    ASSERT_TRUE(RunUntil([&] { return AllIn(State::PLAY) && std::all_of(players.begin(), players.end(), [](auto& p) {
                                          return p->playing;
                                      }); }, 20))
        << States();
    Run(0.5);
    server->Restart();
    ExpectEachFinishesWithTheServersRank();
}

// The owner (the lowest hit points) dies first: the room passes to a person
// still playing, whose device takes the AI-state upload over.
TEST_F(SurvivalNetworkMatchTest, TheOwnersDeathHandsTheAiStatesToAPersonStillPlaying) {
    StartServer();
    JoinThree();
    NetPlayer& a = *players[0];
    ASSERT_TRUE(RunUntil([&] { return a.playing; }, 20)) << States();
    ASSERT_TRUE(a.mode->IsOwner());
    const std::string muid = a.mode->info->muid;
    ASSERT_TRUE(RunUntil([&] { return a.mode->currentState == State::RESULT; }, 15)) << States();
    ASSERT_TRUE(a.me->IsDead());
    std::set<std::string> written;
    const auto subscription = a.net.db.Subscribe(Paths::AIStates(muid), [&](const platform::cloud::ValueChangedEvent& e) {
        if (!e.error && e.snapshot.Exists()) written.insert(e.snapshot.GetRawJsonValue());
    });
    NetPlayer* owner = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : players)
            if (p.get() != &a && p->mode->currentState == State::PLAY && p->mode->IsOwner() &&
                p->mode->taskUploadAIState.IsRunning())
                owner = p.get();
        return owner != nullptr;
    }, 1.5)) << States();
    EXPECT_TRUE(RunUntil([&] { return written.size() >= 3; }, 1.5)) << "the new owner's AI states reach the server";
    a.net.db.Unsubscribe(subscription);
    ExpectEachFinishesWithTheServersRank();
}

TEST_F(SurvivalNetworkMatchTest, AnswersTwoSecondsLateStillEndWithTheServersRanks) {
    StartServer({"--test-delay-calls", "2"});
    JoinThree();
    ExpectEachFinishesWithTheServersRank();
}

// Each call runs twice on the server, so each user node and AI state is
// written twice: every death is still told once on every device.
TEST_F(SurvivalNetworkMatchTest, CallsRunTwiceStillEndWithTheServersRanksAndOneNoticePerDeath) {
    StartServer({"--test-duplicate-calls"});
    JoinThree();
    ExpectEachFinishesWithTheServersRank();
    for (auto& p : players) {
        SCOPED_TRACE(p->uid);
        for (const auto& [dead, notices] : p->deathNotices) EXPECT_EQ(notices, 1) << dead;
        EXPECT_EQ(p->deathNotices.count(p->uid), p->me->IsDead() ? 1u : 0u) << "the last one alive does not die";
    }
}

}  // namespace
