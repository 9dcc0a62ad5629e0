#pragma once
// Two or more PvP matches in one process on an embedded cloud that runs the
// battle functions lumo-server runs. The functions sit behind a wire that can
// answer late, twice or never; their timers and the frames share one clock.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/config/BattleConfig.h"
#include "app/define/GamePlayingData.h"
#include "backend/GreedyStream.h"
#include "backend/ManualScheduler.h"
#include "backend/battle/BattleFunctions.h"
#include "battle/PvpGameHooks.h"
#include "battle/PvpMode.h"
#include "engine/data/DataStageList.h"
#include "engine/data/StageListLoader.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace pvp_test {

using State = PvpMode::State;
using nlohmann::json;

inline constexpr float kFrame = 1.0f / 60;

// The functions' time, moved by the test's frames.
using FrameScheduler = backend_test::ManualScheduler;

// The PvP functions behind a faulty wire: every call runs on the real
// functions; its answer may come `delaySeconds` late, the call may run twice
// (the caller hears the second answer), or a function may never answer.
class FaultyServer {
public:
    static constexpr const char* kNames[] = {
        "pvp-callEnterMatchQueue", "pvp-callExitMatchQueue", "pvp-callSetMatchAll", "pvp-callSetRoomData",
        "pvp-callSetPlayerReady",  "pvp-callSetResult",      "pvp-callRematchReq",  "pvp-callExitRoom",
        "pvp-callHeartBeat"};

    FaultyServer(platform::cloud::Backend& backend, FrameScheduler& clock, backend::battle::PvpOptions options)
        : m_inner(backend.database()), m_clock(clock) {
        backend::battle::RegisterPvp(m_inner, clock, options);
        backend::battle::RegisterPvpSilenceWatch(m_inner, clock);
        for (const char* name : kNames) {
            backend.functions().Register(name, [this, name = std::string(name)](
                                                   const platform::cloud::CallContext& ctx, const json& params,
                                                   platform::cloud::Reply reply) { Forward(name, ctx, params, reply); });
        }
    }

    double delaySeconds = 0;
    bool duplicate = false;
    std::set<std::string> silent;       // run, but never answered
    std::map<std::string, json> answers;  // not run: answered with this record
    std::map<std::string, int> calls;   // calls heard, by name
    std::map<std::string, double> lastCallAt;

private:
    void Forward(const std::string& name, const platform::cloud::CallContext& ctx, const json& params,
                 platform::cloud::Reply reply) {
        ++calls[name];
        lastCallAt[name] = m_clock.Now();
        if (auto it = answers.find(name); it != answers.end()) return reply({{}, it->second.dump()});
        if (duplicate) m_inner.Invoke(name, ctx.callerId, params, [](platform::cloud::FunctionResult) {});
        if (silent.count(name)) {
            m_kept.push_back(reply);
            m_inner.Invoke(name, ctx.callerId, params, [](platform::cloud::FunctionResult) {});
            return;
        }
        m_inner.Invoke(name, ctx.callerId, params, [this, reply](platform::cloud::FunctionResult result) {
            if (delaySeconds <= 0) return reply(result);
            m_clock.After(delaySeconds, [reply, result] { reply(result); });
        });
    }

    platform::cloud::Functions m_inner;
    FrameScheduler& m_clock;
    std::vector<platform::cloud::Reply> m_kept;
};

// One device's player and snapshot.
class TestPlayer : public PvpPlayer {
public:
    TestPlayer(std::string uid, std::string name, platform::cloud::FunctionsClient* functions)
        : uid(std::move(uid)), name(std::move(name)), functions(functions) {
        config.undo = 100;
        config.stageDifficult = {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}};
        auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
        if (loaded) stages = loaded.list;
    }
    std::string BattleUUID() const override { return uid; }
    std::string BattleNickName() const override { return name; }
    int32_t BattleGrade() const override { return grade; }
    std::string CreateAIName() const override { return "USER_" + std::to_string(++aiNames); }
    bool DevMode() const override { return devMode; }
    platform::cloud::FunctionsClient* Functions() const override { return functions; }
    const Config::Battle::Pvp& PvpConfig() const override { return config; }
    int32_t TodaysCountInBattleSeason() const override { return day; }
    AppDefine::GamePlayingData* Playing() const override { return &playing; }
    const Lumo::Data::DataStageInfo* RandomBattleStage() const override {
        if (!stages || stages->m_listStage.empty()) return nullptr;
        return &stages->m_listStage[static_cast<size_t>(
            platform::Random::Range(0, static_cast<int>(stages->m_listStage.size())))];
    }

    // Cards left on the own board, as the game's snapshot holds them.
    void SetCardsLeft(int count) { playing.playCards.assign(static_cast<size_t>(count), nullptr); }

    std::string uid, name;
    platform::cloud::FunctionsClient* functions;
    int32_t grade = 1;
    int32_t day = 1;
    bool devMode = false;
    Config::Battle::Pvp config;
    mutable AppDefine::GamePlayingData playing;
    mutable int aiNames = 0;
    std::shared_ptr<const Lumo::Data::DataStageList> stages;
};

// The game scene as the match sees it: what was asked of it, in order.
class FakeGame : public PvpGame {
public:
    void PlayPVP(PvpMode& mode) override {
        calls.push_back("PlayPVP");
        info = mode.info;
        player->playing.score = 0;
        player->playing.pvpRemainSec = 60;
        player->playing.pvpOtherScore = 0;
        player->SetCardsLeft(28);
    }
    void OnRecvGameOver() override { calls.push_back("OnRecvGameOver"); }
    void OnOpponentLeft() override { calls.push_back("OnOpponentLeft"); }
    void PvpFinish() override { calls.push_back("PvpFinish"); }
    int32_t PvpWinState() const override { return winState; }
    void SetPvpStartType(int32_t type) override { startType = type; }
    // Asked for the count, the game first replays the stream's unshown tail.
    int32_t OpponentRemainPlayCardCount() const override {
        player->playing.pvpOtherScore += catchUpScore;
        return opponentCards;
    }

    TestPlayer* player = nullptr;
    std::vector<std::string> calls;
    std::shared_ptr<Battle::PvP::Info> info;
    int32_t winState = 0;
    int32_t startType = 0;
    int32_t opponentCards = -1;
    int32_t catchUpScore = 0;  // what that tail adds to the opponent's score
};

class FakeOverlay : public PvpMatchingOverlay {
public:
    void ShowPvpLoading(std::function<void()> onCancel) override {
        ++shows;
        shown = true;
        cancel = std::move(onCancel);
    }
    void Hide() override {
        ++hides;
        shown = false;
    }
    // The player presses cancel: the overlay hides itself, then cancels.
    void PressCancel() {
        Hide();
        if (auto c = cancel) c();
    }
    int shows = 0, hides = 0;
    bool shown = false;
    std::function<void()> cancel;
};

// One device: its link to the cloud, its match and what the match called.
struct Side {
    Side(platform::cloud::Backend& backend, platform::Engine& engine, const std::string& uid, const std::string& name)
        : client(backend, uid) {
        auto owned = std::make_unique<TestPlayer>(uid, name, &client.functions);
        player = owned.get();
        game.player = player;
        object = &engine.scenes().ActiveScene().CreateGameObject("MatchManager");
        mode = &object->AddComponent<PvpMode>();
        mode->Initialize(&client.db, std::move(owned));
        mode->SetHooks(&game, &overlay);
    }
    State state() const { return mode->currentState(); }
    // The scene object goes, and with it the match: nothing reads it after.
    void Leave(platform::Engine& engine) {
        engine.Destroy(*object);
        left = true;
    }
    // The device dies (killed, its power gone): nothing more of it reaches the server.
    void Die(platform::Engine& engine) {
        player->functions = nullptr;
        client.connection.SetConnected(false);
        Leave(engine);
    }
    void Record() {
        if (left || mode->currentState() == State::UNKNOWN) return;
        if (seen.empty() || seen.back() != mode->currentState()) seen.push_back(mode->currentState());
    }

    cloud_test::Game client;
    bool left = false;
    TestPlayer* player = nullptr;  // owned by the match
    FakeGame game;
    FakeOverlay overlay;
    platform::GameObject* object = nullptr;
    PvpMode* mode = nullptr;
    std::vector<State> seen;
    std::vector<MatchResultCode> heard;
};

class PvpModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_test::UseGameStageLists();
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    void TearDown() override {
        engine.reset();  // the matches go first, while their links are whole
        platform::Dispatch::Clear();
    }

    FaultyServer& Serve(backend::battle::PvpOptions options = {}) {
        server = std::make_unique<FaultyServer>(backend, clock, options);
        return *server;
    }
    Side& Add(const std::string& uid, const std::string& name) {
        sides.push_back(std::make_unique<Side>(backend, *engine, uid, name));
        return *sides.back();
    }
    void Start(Side& side) {
        side.mode->StartPVP([&side](MatchResultCode code) { side.heard.push_back(code); });
        side.Record();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(kFrame);
            engine->Step(kFrame);
            for (auto& side : sides) side->Record();
        }
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
    template <class Done>
    bool RunUntil(Done done, float maxSeconds = 30) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Seconds of frames until `done`; -1 when it never holds within maxSeconds.
    template <class Done>
    float SecondsUntil(Done done, float maxSeconds = 30) {
        for (int i = 0; i <= static_cast<int>(maxSeconds * 60); ++i) {
            if (done()) return i * kFrame;
            Frames(1);
        }
        return -1;
    }

    // A call from a scripted client that is not a match (a player who stops
    // answering, or one whose device is told by hand).
    json Call(cloud_test::Game& client, const std::string& name, json params) {
        std::optional<platform::cloud::FunctionResult> result;
        client.functions.Call(name, std::move(params), [&](const platform::cloud::FunctionResult& r) { result = r; });
        RunUntil([&] { return result.has_value(); }, 5);
        if (!result || result->error) return {{"refused", true}};
        return json::parse(result->data, nullptr, false);
    }
    json Room(const std::string& muid) { return backend.database().Get("pvpmatch/" + muid + "/roomData"); }

    platform::cloud::Backend backend;
    FrameScheduler clock;
    std::unique_ptr<FaultyServer> server;
    std::vector<std::unique_ptr<Side>> sides;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
};

}  // namespace pvp_test
