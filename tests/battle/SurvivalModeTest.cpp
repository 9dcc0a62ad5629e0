// The Survival state machine against the embedded cloud running the same
// Survival functions as lumo-server: several players, each its own mode,
// connection and identity, in one headless scene.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "backend/battle/BattleFunctions.h"
#include "battle/SurvivalMode.h"
#include "engine/data/StageListLoader.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Resources.h"

using namespace Battle::Survival;
using State = SurvivalMode::State;
using nlohmann::json;

namespace {

// The server's clock follows the frames.
class FrameScheduler : public backend::battle::Scheduler {
public:
    double Now() const override { return now; }
    double Wall() const override { return 1.7e9 + now; }  // the same moving clock
    uint64_t After(double seconds, std::function<void()> task) override {
        tasks.emplace(now + seconds, std::make_pair(++next, std::move(task)));
        return next;
    }
    void Cancel(uint64_t id) override {
        for (auto it = tasks.begin(); it != tasks.end(); ++it)
            if (it->second.first == id) return void(tasks.erase(it));
    }
    void Advance(double seconds) {
        now += seconds;
        while (!tasks.empty() && tasks.begin()->first <= now) {
            auto task = std::move(tasks.begin()->second.second);
            tasks.erase(tasks.begin());
            task();
        }
    }
    double now = 100;
    uint64_t next = 0;
    std::multimap<double, std::pair<uint64_t, std::function<void()>>> tasks;
};

class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return true; }
};

struct Player {
    Player(platform::cloud::Backend& backend, platform::Scene& scene, const std::string& id)
        : uid(id), game(backend, id) {
        mode = &scene.CreateGameObject("MatchManager " + id).AddComponent<SurvivalMode>();
        mode->Initialize(&game.db);
        mode->UseLink({&game.db, &game.functions, id, "name " + id});
    }
    std::string uid;
    cloud_test::Game game;
    SurvivalMode* mode = nullptr;
    std::vector<State> states;
    int matched = 0;
};

class SurvivalModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        Lumo::Data::StageListLoader::Instance().SetTextSource(
            [](std::string_view name) { return platform::Resources::LoadText(name); });
        AppDataMgr::Instance().battleConfig.survival.undo = 5;
        SurvivalMode::Hooks().PlaySurvival = [this](SurvivalMode& mode) { started.push_back(&mode); };
        SurvivalMode::Hooks().OnGetFinalRankSuccess = [this](SurvivalMode& mode) { ranked.push_back(&mode); };
    }
    void TearDown() override {
        // The matches go before the players' links they unsubscribe from.
        for (auto& p : players) engine.DestroyImmediate(p->mode->gameObject());
        SurvivalMode::Hooks() = {};
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
    }

    Player& Join(const std::string& uid) {
        players.push_back(std::make_unique<Player>(backend, engine.scenes().ActiveScene(), uid));
        Player& p = *players.back();
        p.mode->StartSurvival([&p](MatchResultCode code) {
            if (code == MatchResultCode::MATCH_SUCCESS) ++p.matched;
        });
        return p;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrames(1);
            clock.Advance(1.0 / 60);
            for (auto& p : players)
                if (p->states.empty() || p->states.back() != p->mode->currentState) p->states.push_back(p->mode->currentState);
        }
    }
    void RunUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most && !done(); ++i) Frames(1);
    }
    json Room(const std::string& muid) { return backend.database().Get("survival/" + muid); }
    // A, B and C in one started room, each having told the server 40 hit
    // points; answers the room's match id.
    std::string StartThreeAtForty() {
        backend::battle::RegisterSurvival(backend.functions(), clock);
        Player& a = Join("A");
        RunUntil([&] { return a.mode->info->sync.roomData != nullptr; }, 600);
        Join("B");
        Join("C");
        RunUntil([&] { return started.size() == 3; }, 12 * 60);
        EXPECT_EQ(started.size(), 3u);
        auto answered = std::make_shared<int>(0);  // outlives a late answer
        for (auto& p : players) p->mode->RequestHeartBeat(40, [answered](bool) { ++*answered; });
        RunUntil([&] { return *answered == 3; }, 60);
        EXPECT_EQ(*answered, 3);
        return a.mode->info->muid;
    }

    OnlineServices services;
    platform::Engine engine;
    platform::cloud::Backend backend;
    FrameScheduler clock;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<SurvivalMode*> started, ranked;
};

TEST_F(SurvivalModeTest, ThreePeopleShareOneRoomAndItsDataAndTheOwnerStartsAfterTheCutCountdown) {
    backend::battle::RegisterSurvival(backend.functions(), clock);
    Player& a = Join("A");
    RunUntil([&] { return a.mode->info->sync.roomData != nullptr; }, 600);
    ASSERT_EQ(a.mode->currentState, State::WAIT_IN_ROOM);
    ASSERT_TRUE(a.mode->IsOwner());
    const std::string muid = a.mode->info->muid;
    const RoomData& data = *a.mode->info->sync.roomData;
    EXPECT_TRUE(data.IsValidShape());
    EXPECT_EQ(data.aiDatas.size(), 9u);
    std::set<int32_t> stages;
    for (const auto& stage : data.stages) stages.insert(stage.stage);
    EXPECT_EQ(stages.size(), 3u);  // three different battle stages
    EXPECT_FLOAT_EQ(a.mode->remainSecToSurvivalStart, 8.0f);

    Player& b = Join("B");
    Player& c = Join("C");
    RunUntil([&] { return b.mode->roomDataSynced && c.mode->roomDataSynced; }, 120);
    EXPECT_EQ(b.mode->info->muid, muid);
    EXPECT_EQ(c.mode->info->muid, muid);
    EXPECT_EQ(b.mode->info->sync.roomData->ToJson(), data.ToJson());
    EXPECT_LE(a.mode->remainSecToSurvivalStart, 4.0f);  // cut from three people on

    RunUntil([&] { return started.size() == 3; }, 6 * 60);
    ASSERT_EQ(started.size(), 3u);
    for (Player* p : {&a, &b, &c}) {
        SCOPED_TRACE(p->uid);
        EXPECT_EQ(p->mode->currentState, State::PLAY);
        EXPECT_FALSE(p->mode->info->isVersusAI);
        EXPECT_EQ(p->matched, 1);
        EXPECT_EQ(p->mode->info->sync.userInfos.size(), 3u);
        EXPECT_EQ(p->mode->info->undoPrice, 5);
        const int ais = p->mode->info->sync.roomState->aiCount;
        EXPECT_GE(ais, 4);
        EXPECT_LE(ais, 7);
        EXPECT_EQ(p->mode->info->sync.aiStates.aiInfos.size(), static_cast<size_t>(ais));
    }
    EXPECT_EQ(a.states, (std::vector<State>{State::JOIN_REQUEST, State::WAIT_IN_ROOM, State::REQUEST_START, State::PLAY}));
    EXPECT_EQ(b.states, (std::vector<State>{State::JOIN_REQUEST, State::WAIT_IN_ROOM, State::PLAY}));

    // The owner's AI states reach the others; a state the replay cannot
    // reach is held to its heals.
    a.mode->info->sync.aiStates.aiInfos[0]->hp = 41;
    a.mode->info->sync.aiStates.aiInfos[1]->hp = 99;  // at its first step: one play's heal at most
    RunUntil([&] { return b.mode->info->sync.aiStates.aiInfos[0]->hp == 41; }, 60);
    EXPECT_FLOAT_EQ(b.mode->info->sync.aiStates.aiInfos[0]->hp, 41);
    EXPECT_FLOAT_EQ(b.mode->info->sync.aiStates.aiInfos[1]->hp, data.MaxAiHp(0, 0));
    EXPECT_LE(data.MaxAiHp(0, 0), 53);
    EXPECT_EQ(b.mode->info->sync.aiStates.aiInfos[0]->uid, a.mode->info->sync.aiStates.aiInfos[0]->uid);
    a.mode->info->sync.aiStates.aiInfos[1]->hp = 50;
    Frames(30);

    // Heartbeats: the server holds the hit points and answers the rank.
    std::vector<bool> answered;
    b.mode->RequestHeartBeat(30, [&](bool ok) { answered.push_back(ok); });
    c.mode->RequestHeartBeat(60, [&](bool ok) { answered.push_back(ok); });
    a.mode->RequestHeartBeat(45, [&](bool ok) { answered.push_back(ok); });
    RunUntil([&] { return answered.size() == 3; }, 60);
    EXPECT_EQ(answered, (std::vector<bool>{true, true, true}));
    EXPECT_FLOAT_EQ(Room(muid)["user"]["B"]["hp"].get<float>(), 30);

    // The game over: each player's rank is the server's.
    for (Player* p : {&a, &b, &c}) p->mode->SetWaitResult();
    RunUntil([&] { return ranked.size() == 3; }, 120);
    ASSERT_EQ(ranked.size(), 3u);
    const int ais = a.mode->info->sync.roomState->aiCount;
    // C at 60 stands above all; A at 45 below C and the AIs at 50 (one is
    // at 41); B at 30 below everyone.
    EXPECT_EQ(c.mode->info->rank, 1);
    EXPECT_EQ(a.mode->info->rank, 1 + 1 + (ais - 1));
    EXPECT_EQ(b.mode->info->rank, 1 + 2 + ais);
    for (Player* p : {&a, &b, &c}) EXPECT_EQ(p->mode->currentState, State::RESULT);
}

// A game that ends at 0 hit points leaves play before the heartbeat loop can
// tell the server; the server must hear the 0 before it ranks the player,
// or it ranks it by its last beat's hit points.
TEST_F(SurvivalModeTest, AGameEndedAtNoHitPointsIsToldToTheServerBeforeItsRank) {
    const std::string muid = StartThreeAtForty();
    ASSERT_EQ(started.size(), 3u);
    Player& b = *players[1];
    Frames(30);  // the owner's AI states (all at 50) are on the server

    for (auto& user : b.mode->info->sync.userInfos)
        if (user->uid == "B") user->hp = 0;  // B's game ends here at 0
    b.mode->SetWaitResult();
    RunUntil([&] { return ranked.size() == 1; }, 120);
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(Room(muid)["user"]["B"]["hp"], 0);
    const int ais = b.mode->info->sync.roomState->aiCount;
    EXPECT_EQ(b.mode->info->rank, 1 + 2 + ais) << "below the two people at 40 and every AI";
}

// The owner's game ends in the frame its AIs' do, before its next AI-state
// upload. The server ranks by the AI states it holds, so when the owner is the
// last one in it must hear those deaths first. An owner at 0 tells its end at
// once (every other rank waits on it), and the AIs stand as last written.
struct OwnerEnd {
    const char* name;
    float ownerHp;
    int rank;
    bool aiStatesWritten;
};
void PrintTo(const OwnerEnd& end, std::ostream* out) { *out << end.name; }

class SurvivalModeOwnerEndTest : public SurvivalModeTest, public ::testing::WithParamInterface<OwnerEnd> {};

TEST_P(SurvivalModeOwnerEndTest, TheOwnersLastAiDeathsReachTheServerBeforeItsRank) {
    const std::string muid = StartThreeAtForty();
    ASSERT_EQ(started.size(), 3u);
    Player& a = *players[0];
    ASSERT_TRUE(a.mode->IsOwner());
    Frames(30);  // the owner's AI states (all at 50) are on the server
    const int ais = a.mode->info->sync.roomState->aiCount;
    ASSERT_GT(ais, 0);
    ASSERT_EQ(Room(muid)["ai"]["aiInfos"][0]["hp"], 50);

    for (auto& ai : a.mode->info->sync.aiStates.aiInfos) ai->hp = 0;
    for (auto& user : a.mode->info->sync.userInfos)
        if (user->uid == "A") user->hp = GetParam().ownerHp;
    a.mode->SetWaitResult();
    RunUntil([&] { return !ranked.empty(); }, 120);
    ASSERT_EQ(ranked.size(), 1u);
    if (GetParam().aiStatesWritten)
        EXPECT_EQ(a.mode->info->rank, GetParam().rank) << "no AI the owner saw die stands above it";
    else
        EXPECT_EQ(a.mode->info->rank, GetParam().rank + ais) << "the AIs as last written stand above it";
    if (GetParam().aiStatesWritten) {
        for (int i = 0; i < ais; ++i) EXPECT_EQ(Room(muid)["ai"]["aiInfos"][i]["hp"], 0) << "AI " << i; }
}

INSTANTIATE_TEST_SUITE_P(Ends, SurvivalModeOwnerEndTest,
                         ::testing::Values(OwnerEnd{"AliveAsTheLastOneIn", 40, 1, true},  // B and C at 40 only tie
                                           OwnerEnd{"AtNoHitPoints", 0, 3, false}),  // below B, C and the AIs as written
                         [](const auto& info) { return std::string(info.param.name); });

// A game lost by time-out (a long pause, the network gone) leaves play with
// hit points left. The player is out: the server hears it leave, and the rank
// the device gives it counts it out as the server does.
TEST_F(SurvivalModeTest, ATimeOutLossCountsThePlayerOutHereAndOnTheServer) {
    const std::string muid = StartThreeAtForty();
    ASSERT_EQ(started.size(), 3u);
    Player &a = *players[0], &b = *players[1], &c = *players[2];
    for (Player* p : {&a, &b, &c})
        for (auto& user : p->mode->info->sync.userInfos) user->hp = 40;
    Frames(30);

    // B loses by time-out at 40, as the in-game flow settles it.
    b.mode->TimeOutLose();
    b.mode->CalcFinalRankByLocalData();
    Frames(10);
    EXPECT_EQ(b.mode->currentState, State::QUIT);
    EXPECT_EQ(Room(muid)["user"]["B"]["hp"], 0) << "the server counts B out at once";
    const int ais = b.mode->info->sync.roomState->aiCount;
    EXPECT_EQ(b.mode->info->rank, 1 + 2 + ais) << "below the two people at 40 and every AI";
    std::optional<SurvivalMode::SurvivalRankResult> server;
    b.mode->RequestGetRank([&](auto answer) { server = answer; });
    RunUntil([&] { return server.has_value(); }, 60);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->code, 0);
    EXPECT_EQ(server->rank, b.mode->info->rank) << "the rank shown is the server's";
}

// The server's rank stands only when it is a place in the room; any other
// answer gives the device's own reckoning.
TEST_F(SurvivalModeTest, AServerRankOutsideTheRoomGivesWayToTheDevicesOwn) {
    const std::string muid = StartThreeAtForty();
    ASSERT_EQ(started.size(), 3u);
    Player& b = *players[1];
    const int participants =
        static_cast<int>(b.mode->info->sync.userInfos.size() + b.mode->info->sync.aiStates.aiInfos.size());
    const int own = SurvivalMode::RankByHitPoints(b.mode->info->sync, "B");
    struct Case {
        const char* name;
        int serverRank, shown;
    };
    const Case cases[] = {
        {"a place in the room", 2, 2},
        {"the last place", participants, participants},
        {"above the participant count", participants + 1, own},
        {"no place", 0, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.functions().Register("survival-callGetRank", [&](const platform::cloud::CallContext&, const json&,
                                                                 platform::cloud::Reply reply) {
            reply({{}, json{{"code", 0}, {"error", ""}, {"error_msg", ""}, {"isDead", false}, {"rank", c.serverRank}}.dump()});
        });
        b.mode->currentState = State::PLAY;  // each case a result asked anew
        const size_t before = ranked.size();
        b.mode->SetWaitResult();
        RunUntil([&] { return ranked.size() > before; }, 120);
        ASSERT_GT(ranked.size(), before);
        EXPECT_EQ(b.mode->info->rank, c.shown);
    }
}

// A member holds the room's data and waits for the owner to start; an owner
// that never does leaves it waiting 12 s, then the member plays the AIs.
TEST_F(SurvivalModeTest, AMemberWhoseOwnerNeverStartsFallsBackAfterTwelveSeconds) {
    backend::battle::RegisterSurvival(backend.functions(), clock);
    std::vector<platform::cloud::Reply> kept;  // the start and the owner's leaving never reach the server
    for (const char* name : {"survival-callPlayStart", "survival-callExitRoom"})
        backend.functions().Register(name, [&](const platform::cloud::CallContext&, const json&,
                                               platform::cloud::Reply reply) { kept.push_back(std::move(reply)); });
    Player& a = Join("A");
    RunUntil([&] { return a.mode->info->sync.roomData != nullptr; }, 600);
    Player& b = Join("B");
    RunUntil([&] { return b.mode->roomDataSynced; }, 120);
    ASSERT_TRUE(b.mode->roomDataSynced);
    ASSERT_FALSE(b.mode->IsOwner());
    Frames(static_cast<int>(SurvivalMode::SEC_USER_FALLBACK_AI_TIME * 60) - 30);
    EXPECT_EQ(b.mode->currentState, State::WAIT_IN_ROOM);
    Frames(40);
    EXPECT_EQ(b.mode->currentState, State::FALLBACK_AI);
    EXPECT_EQ(b.mode->prevState, State::WAIT_IN_ROOM);
    EXPECT_TRUE(b.mode->info->isVersusAI);
    EXPECT_EQ(b.matched, 1);
}

TEST_F(SurvivalModeTest, ALoneOwnerFallsBackToAnAiGameOnItsOwnRoomData) {
    backend::battle::RegisterSurvival(backend.functions(), clock);
    Player& a = Join("A");
    RunUntil([&] { return !started.empty(); }, 12 * 60);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(a.mode->currentState, State::FALLBACK_AI);
    // REQUEST_START saw one person and fell back in the same frame.
    EXPECT_EQ(a.states, (std::vector<State>{State::JOIN_REQUEST, State::WAIT_IN_ROOM, State::FALLBACK_AI}));
    EXPECT_EQ(a.mode->prevState, State::REQUEST_START);
    EXPECT_TRUE(a.mode->info->isVersusAI);
    EXPECT_FALSE(a.mode->IsHeartBeatNeed());
    EXPECT_EQ(a.matched, 1);
    const int ais = a.mode->info->sync.roomState->aiCount;
    EXPECT_GE(ais, 6);
    EXPECT_LE(ais, 9);
    EXPECT_EQ(a.mode->info->sync.roomData->ToJson(), a.mode->roomData->ToJson());  // the record it wrote
    Frames(10);
    EXPECT_TRUE(Room(a.mode->info->muid)["roomState"]["userUIDs"].empty());  // it left the room
}

// Without three battle stages no room data can be made, by the owner nor
// for the game against the AIs: the match ends within its waits and the
// matching overlay goes, rather than waiting for ever.
TEST_F(SurvivalModeTest, RoomDataThatCannotBeMadeEndsTheMatchAndTakesTheOverlayAway) {
    Lumo::Data::StageListLoader::Instance().Reset();
    Lumo::Data::StageListLoader::Instance().SetTextSource([](std::string_view) { return std::string(); });
    int hidden = 0;
    SurvivalMode::Hooks().HideLoading = [&] { ++hidden; };
    backend::battle::RegisterSurvival(backend.functions(), clock);
    Player& a = Join("A");
    RunUntil([&] { return a.mode->currentState == State::QUIT; }, 12 * 60);
    EXPECT_EQ(a.mode->currentState, State::QUIT);
    // The owner falls back, and the game against the AIs ends in the same frame.
    EXPECT_EQ(a.states, (std::vector<State>{State::JOIN_REQUEST, State::WAIT_IN_ROOM, State::QUIT}));
    EXPECT_EQ(a.mode->prevState, State::FALLBACK_AI);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(a.matched, 0);
    EXPECT_EQ(hidden, 1);
    Lumo::Data::StageListLoader::Instance().Reset();
}

TEST_F(SurvivalModeTest, AJoinThatIsNeverAnsweredFallsBackWithinItsWait) {
    std::vector<platform::cloud::Reply> kept;  // held, never answered
    backend.functions().Register("survival-callJoinRoom",
                                 [&](const platform::cloud::CallContext&, const json&, platform::cloud::Reply reply) {
                                     kept.push_back(std::move(reply));
                                 });
    Player& a = Join("A");
    Frames(5 * 60 - 5);
    EXPECT_EQ(a.mode->currentState, State::JOIN_REQUEST);
    RunUntil([&] { return !started.empty(); }, 10 * 60);
    EXPECT_EQ(a.states.at(1), State::FALLBACK_AI);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(a.mode->info->isVersusAI);
}

// A room joined whose state never comes: the wait in the room falls back
// within its 5 s, and the room is left.
TEST_F(SurvivalModeTest, ARoomStateThatNeverComesFallsBackWithinItsWait) {
    int exits = 0;
    backend.functions().Register("survival-callJoinRoom",
                                 [](const platform::cloud::CallContext&, const json&, platform::cloud::Reply reply) {
                                     reply({{}, R"({"code":0,"error":"","error_msg":"","muid":"m1"})"});
                                 });
    backend.functions().Register("survival-callExitRoom",
                                 [&](const platform::cloud::CallContext&, const json&, platform::cloud::Reply reply) {
                                     ++exits;
                                     reply({{}, R"({"code":0})"});
                                 });
    Player& a = Join("A");
    RunUntil([&] { return a.mode->currentState == State::WAIT_IN_ROOM; }, 60);
    ASSERT_EQ(a.mode->currentState, State::WAIT_IN_ROOM);
    Frames(5 * 60 - 10);
    EXPECT_EQ(a.mode->currentState, State::WAIT_IN_ROOM);
    RunUntil([&] { return !started.empty(); }, 10 * 60);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(a.mode->currentState, State::FALLBACK_AI);
    EXPECT_TRUE(a.mode->info->isVersusAI);
    EXPECT_EQ(a.matched, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(SurvivalModeTest, TheAiCountNeverGoesBelowNoneAndAHeartbeatOutsidePlayAnswersAtOnce) {
    Player& a = Join("A");
    a.mode->info->sync.roomState = RoomState{};
    for (int users : {4, 10}) {
        a.mode->info->sync.roomState->userCount = users;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) seen.insert(a.mode->GetAICount());
        if (users == 4) EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
        else EXPECT_EQ(seen, (std::set<int>{0}));
    }
    int heard = 0;
    a.mode->RequestHeartBeat(20, [&](bool ok) { heard += ok ? 10 : 1; });
    EXPECT_EQ(heard, 1);
}

TEST_F(SurvivalModeTest, RoomDataIsWrittenOnceAndANewOwnerKeepsTheFirstRecord) {
    backend::battle::RegisterSurvival(backend.functions(), clock);
    Player& a = Join("A");
    RunUntil([&] { return a.mode->info->sync.roomData != nullptr; }, 600);
    Player& b = Join("B");
    RunUntil([&] { return b.mode->roomDataSynced; }, 120);
    const std::string first = a.mode->info->sync.roomData->ToJson();

    // A second write of the room's data is refused.
    std::optional<platform::cloud::Error> error;
    RoomData other = *a.mode->info->sync.roomData;
    other.stages[0].seed += 1;
    a.game.db.SetRawJsonValue("survival/" + a.mode->info->muid + "/roomData", other.ToJson(),
                              [&](const platform::cloud::Error& e) { error = e; });
    Frames(3);
    ASSERT_TRUE(error);
    EXPECT_TRUE(*error);
    EXPECT_EQ(backend.database().Get("survival/" + a.mode->info->muid + "/roomData").dump(), json::parse(first).dump());

    // The owner leaves while waiting: B owns the room and starts it with the
    // first record (alone now, it falls back on that record).
    a.mode->TimeOutLose();
    RunUntil([&] { return !started.empty(); }, 12 * 60);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], b.mode);
    EXPECT_EQ(b.mode->info->sync.roomData->ToJson(), first);
}

}  // namespace
