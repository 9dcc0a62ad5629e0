#pragma once
// The Survival match state machine: from the lobby's button into a room (or,
// after any failure or time-out on the way, into a local game against AI
// actors that the player cannot tell from a room), the owner's room data and
// countdown, the game start, the AI states flowing from the owner to the
// others during play, and the final rank.
//
// Every answer, event and wait checks the current state before it acts: a
// stopped task does not cancel a call already made.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "battle/BattleBackend.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalInfo.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

class FirebaseDBSubscriber;
class SimpleWaitTimer;
namespace platform::cloud {
class FunctionsClient;
}
namespace Lumo::Data {
class DataStageList;
}

class SurvivalMode : public platform::ComponentOf<SurvivalMode>, public MatchMode {
public:
    enum class State : int32_t {
        UNKNOWN = 0,
        JOIN_REQUEST = 1,
        WAIT_IN_ROOM = 2,
        REQUEST_START = 3,
        PLAY = 4,
        WAIT_RESULT = 5,
        RESULT = 6,
        FALLBACK_AI = 7,
        QUIT = 8,
        APPLICATION_QUIT = 9,
    };
    static std::string_view StateName(State state);

    struct SurvivalRankResult : FirebaseFuncResult {
        bool isDead = false;
        int32_t rank = 0;

        std::string ToJson() const;  // "code", "error", "error_msg", "isDead", "rank"
        static std::optional<SurvivalRankResult> Parse(std::string_view text);
    };

    // What the mode calls above its layer: the game scene's in-game flow and
    // the matching overlay. The layers that hold them fill these in; an empty
    // one does nothing.
    struct GameHooks {
        std::function<void(SurvivalMode&)> PlaySurvival;
        std::function<void(SurvivalMode&)> OnGetFinalRankSuccess;
        std::function<void(std::function<void()> onCancel)> ShowSurvivalLoading;
        std::function<void()> HideLoading;
    };
    static GameHooks& Hooks();

    // Where the mode's calls and writes go and who it is. By default the
    // facade's database and functions and the player's battle user id; a
    // process that runs several players (the tests, the headless clients)
    // gives each its own.
    struct Link {
        platform::cloud::DatabaseClient* db = nullptr;
        platform::cloud::FunctionsClient* functions = nullptr;
        std::string uid;
        std::string userName;
    };

    // Registers the mode with the match manager (its Survival slot).
    static void Install();

    static constexpr float SEC_OWNER_SURVIVAL_START_TIME = 8;
    static constexpr float SEC_USER_FALLBACK_AI_TIME = 12;
    static constexpr float UPLOAD_AI_STATE_DURATION = 0.2f;
    static constexpr float SEC_COUNTDOWN_CUT = 4;  // the countdown from three people on
    static constexpr float SEC_GET_RANK_TIMEOUT = 5;

    SurvivalMode();
    ~SurvivalMode() override;

    // ---- from outside ----
    void Initialize(platform::cloud::DatabaseClient* db);
    void UseLink(Link link);
    void StartSurvival(std::function<void(MatchResultCode)> OnResult);
    bool IsHeartBeatNeed() const { return !info || !info->isVersusAI; }
    bool IsPlayAiMode() const { return info && info->isVersusAI; }
    // Reports the player's hit points during play. OnFinished always hears
    // once: true with a code 0 answer, false otherwise (also outside play).
    void RequestHeartBeat(float hp, std::function<void(bool ok)> OnFinished);
    void RequestGetRank(std::function<void(std::optional<SurvivalRankResult>)> OnFinished);
    void RequestSetAiDead(int32_t indexAi);
    void SetWaitResult() { ChangeState(State::WAIT_RESULT); }
    // Lost by pause or network: the player is out (its record at 0, as the
    // server holds a person who leaves play), then the match quits.
    void TimeOutLose();
    void CalcFinalRankByLocalData();
    void OnAppQuit() override;
    std::string SurvivalRoomPath() const { return Battle::Survival::Paths::Root(); }
    std::string BattleUID() const;
    std::string NickName() const;
    bool IsOwner() const;

    // The room's AI count: 7 to 10 participants in all, never below 0.
    int32_t GetAICount() const;
    // The owner's countdown after a room-state change with `userCount` people.
    static float CutCountdown(float remainSec, int32_t userCount);
    // The player's rank from the hit points held on this device: 1 + everyone
    // strictly above the player.
    static int32_t RankByHitPoints(const Battle::Survival::SyncInfo& sync, const std::string& uid);

    // ---- fields ----
    State prevState = State::UNKNOWN;
    State currentState = State::UNKNOWN;
    std::map<State, std::function<void()>> dicEnterState, dicExitState, dicOnRoomStateChange;
    std::shared_ptr<Battle::Survival::SurvivalInfo> info;
    platform::cloud::DatabaseClient* firebaseDB = nullptr;
    std::shared_ptr<Battle::Survival::RoomData> roomData;  // what this device created
    FirebaseDBSubscriber* subscriber = nullptr;
    SimpleWaitTimer* simpleTimer = nullptr;
    bool blockChangeState = false;
    std::function<void(MatchResultCode)> callbackSurvivalMatch;
    platform::TaskHandle timerSurvivalStart;
    float remainSecToSurvivalStart = SEC_OWNER_SURVIVAL_START_TIME;
    bool roomDataSynced = false;
    bool ownerInitRoomData = false;
    std::string dbPathRoomState, dbPathRoomData, dbPathAIState;
    int32_t idTimerRoomDataSyncTimeout = -1, idTimerSurvivalStartTimeout = -1, idTimerRoomStateSyncTimeOut = -1,
            idTimerOwnerSyncRoomDataDelay = -1, idTimerReqeustStartTimeout = -1, idTimerJoinRequestTimeout = -1,
            idTimerGetRankTimeout = -1;
    float SEC_ROOM_DATA_SYNC_TIMEOUT = 5, SEC_ROOM_STATE_SYNC_TIMEOUT = 5, SEC_REQUEST_START_TIMEOUT = 5,
          SEC_JOIN_REQUEST_TIMEOUT = 5;
    std::shared_ptr<const Lumo::Data::DataStageList> battleStageList;
    platform::TaskHandle taskUploadAIState;
    bool syncingAI = false;
    platform::TaskHandle taskCreateSurvivalData;
    // Heard after received AI states were applied (the actors refresh).
    std::function<void()> OnAiStatesChanged;

    void ChangeState(State next);

private:
    void FillHandlers();
    // A wait's callback that acts only while the state it was armed in lasts.
    std::function<void()> InState(State armed, std::function<void()> action);
    void MakeAIInfos(int32_t aiCount);
    void StartWhenRoomDataIsHere();
    void AskFinalRank();  // WAIT_RESULT: the server's rank, else this device's
    void TellOwnEndThenAskRank();  // WAIT_RESULT: a 0 the server has not heard first
    float OwnHp() const;  // this device's player's hit points as the match holds them (1 without a room)
    void Call(std::string funcName, nlohmann::json data, std::function<void(const std::string&)> OnComplete);
    platform::cloud::DatabaseClient* Db() const;

    // states
    void OnEnterJoinRequest();
    void OnEnterWaitInRoom();
    void OnExitWaitInRoom();
    void OnRoomStateChangeWaitInRoom();
    void OnEnterRequestStart();
    void OnRoomStateChangeRequestStart();
    void OnExitRequestStart();
    void OnEnterPlay();
    void OnRoomStateChangePlay();
    void OnExitPlay();
    void OnEnterWaitResult();
    void OnEnterResult();
    void OnEnterFallbackAI();
    void ClearSurvivalMode();

    // room state, room data, AI states
    void OnValueChangeRoomState(const platform::cloud::ValueChangedEvent& event);
    void SubscribeRoomData();
    void OnValueChangeRoomData(const platform::cloud::ValueChangedEvent& event);
    void InitRoomData();
    void WriteRoomData();
    void StartCountdown();
    void StopCountdown();
    void OwnerRequsetStart();
    void StartUploadAIState();
    void StopUploadAIState();
    void SubscribeAIStates();
    void OnValueChangeAiStates(const platform::cloud::ValueChangedEvent& event);
    void ReadyForVsAI();
    void StartSurvival();
    void FinishWithRank();

    // Deals and solves the room's stages; OnComplete hears whether it could.
    platform::Task DoCreateSurvivalData(std::function<void(bool built)> OnComplete);
    // No room data could be made here: the match cannot be played.
    void RoomDataFailed();
    platform::Task CountdownRoutine();
    platform::Task UploadAIStateRoutine();
    platform::Task UploadLastAIStates();  // the owner's, on entering WAIT_RESULT
    const Lumo::Data::DataStageList* BattleStages();

    Link link;
    bool hasLink = false;
    std::shared_ptr<bool> m_alive;  // answers that outlive the component find it false
};
