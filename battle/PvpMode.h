#pragma once
// The PvP match, from the lobby's press to the end of the result screen: the
// match queue, the room and its set-up by the owner, the ready report, the
// game, the result, the local winner when the server is late, rematches. A
// state machine on the MatchManager object: each state has an enter, an exit
// and a room-data handler; ChangeState runs the old state's exit, then the
// new state's enter, and a change made inside a handler completes before that
// handler goes on. Every answer, database event and wait checks the state it
// was meant for before it acts, so late ones are dropped. Every failure
// before the game falls back silently to a game against an AI.
//
// Each state that waits on the server arms its wait when it is entered.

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
#include "battle/PvpInfo.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace AppDefine {
struct GamePlayingData;
}
namespace Config::Battle {
struct Pvp;
}
namespace Lumo::Data {
struct DataStageInfo;
}
namespace platform::cloud {
class DatabaseClient;
class FunctionsClient;
struct ValueChangedEvent;
}  // namespace platform::cloud

class FirebaseDBSubscriber;
class SimpleWaitTimer;
class PvpActionStream;
class PvpGame;
class PvpMatchingOverlay;

// The local player and the game in progress as the match reads them. The
// default reads the app's singletons; tests give each match its own.
class PvpPlayer {
public:
    virtual ~PvpPlayer() = default;
    virtual std::string BattleUUID() const = 0;
    virtual std::string BattleNickName() const = 0;
    virtual int32_t BattleGrade() const = 0;
    virtual std::string CreateAIName() const = 0;
    virtual bool DevMode() const = 0;
    virtual platform::cloud::FunctionsClient* Functions() const = 0;
    virtual const Config::Battle::Pvp& PvpConfig() const = 0;
    // Day of the battle season, from 1.
    virtual int32_t TodaysCountInBattleSeason() const = 0;
    // The game snapshot; none before the data manager has loaded.
    virtual AppDefine::GamePlayingData* Playing() const = 0;
    // A battle stage drawn uniformly from the battle list; none without one.
    virtual const Lumo::Data::DataStageInfo* RandomBattleStage() const = 0;

    // The app's own: GameUtils, AppDataMgr, the season clock, the facade, MatchManager.
    static std::unique_ptr<PvpPlayer> FromApp();
};

class PvpMode : public platform::ComponentOf<PvpMode>, public MatchMode {
public:
    enum class State : int32_t {
        UNKNOWN = 0,
        JOIN_REQUEST = 1,
        QUEUE_WAITING = 2,
        ROOM_ENTER = 3,
        ROOM_WAIT_FOR_START = 4,
        PLAY = 5,
        WAIT_RESULT = 6,
        RESULT = 7,
        PREPARE_REMATCH = 8,
        FALLBACK_AI = 9,
        QUIT = 10,
        APPLICATION_QUIT = 11,
    };
    static std::string_view StateName(State state);

    static constexpr float SEC_GRADE_UP = 2;
    static constexpr float SEC_PVP_TIMEOUT_WAIT_IN_QUEUE = 2;
    static constexpr float SEC_WAIT_ROOMDATA_SYNC = 15;
    static constexpr float SEC_WAIT_GAME_PLAY = 10;
    static constexpr float SEC_DEFAULT_TIMEOUT = 5;
    // In its room, from play to the result screen, the device tells the server it is still
    // there when it has sent no action for this long; the server takes a player silent much
    // longer for gone and leaves the room on its behalf.
    static constexpr float SEC_HEARTBEAT = 2;
    // Rematches allowed in a row with one opponent.
    static constexpr int32_t kRematchLimit = 6;

    // Registers the PvP installer of MatchManager: a PvpMode on the manager's
    // object, its player from the app.
    static void RegisterInstaller();

    // Keeps the database, adds this mode's subscriber, wait timer and action
    // stream to its object, registers the state handlers. `player` null: the app's.
    void Initialize(platform::cloud::DatabaseClient* db, std::unique_ptr<PvpPlayer> player = nullptr);
    // Hooks of this match only (tests); unset, the game scene's registered ones.
    void SetHooks(PvpGame* game, PvpMatchingOverlay* overlay);

    // The lobby's PvP button, or a new battle from the result screen.
    void StartPVP(std::function<void(MatchResultCode)> OnResult);
    // An agreed rematch (InGameMgr::RematchPVP).
    void PrepareRematch(std::string muid, std::function<void(MatchResultCode)> OnResult);
    // Ask for a rematch or accept one; only in RESULT (else nothing, not even OnResult).
    // OnResult hears the answer record, or none when the answer was empty.
    void RequestRematchReq(std::function<void(std::optional<FirebaseFuncResult>)> OnResult);
    // The result screen closed.
    void QuitPvp();
    void OnAppQuit() override;
    // End of play, from the game: own board cleared, own clock ran out, lost
    // by going offline or pausing too long.
    void OnGameClearByPlayer();
    void OnGameOverByTimeout();
    void OnAppPauseTimeout();
    // One own action (type 1 stock, 2 play, 3 undo) with its absolute card id.
    void PvpSyncToServer(AiCardActionInfo action);

    bool IsRematchableUser() const;
    void AddRematchCount();
    void ClearRematchCount();
    platform::Event<const Battle::PvP::Info::RematchInfo&> NotifyRematchChange;

    bool IsRoomOwner() const;
    int32_t GetPvpDifficulty(int32_t userGrade) const;
    int32_t GetPvpAIGrade(int32_t day) const;
    // The local winner from the own stream as last written and the
    // opponent's as this device replayed it; then RESULT.
    void SelectWinnerByLocalData();
    // A game against a person: cards cleared first, then (both cleared) more
    // seconds left, then the higher score. Against the AI: cleared first,
    // then the higher score. Equal is a draw.
    static Battle::PvP::BattleResult OutcomeVersusPerson(const Battle::PvP::PlayerSync& mine,
                                                         const Battle::PvP::PlayerSync& theirs);
    static Battle::PvP::BattleResult OutcomeVersusAI(bool playerCleared, bool aiCleared, int32_t score,
                                                     int32_t aiScore);
    void ReadyForVsAI();
    void ClearPvpMode();
    void UnsubscribeAllListener();
    void KillAllTimer();
    void SetLocalWinner(const std::string& uid, const Battle::PvP::PlayerSync& winnerResult);

    State currentState() const { return m_currentState; }
    State prevState() const { return m_prevState; }

    // The current match; none before the first request. The game keeps it for its length.
    std::shared_ptr<Battle::PvP::Info> info;
    std::string prevRematchOtherUID;
    int32_t prevRematchCount = 0;
    std::string rematchMUID;
    int32_t additionalGrade = 0;
    std::string dbPathQueue, dbPathRoomData, dbPathOtherPlay;
    int32_t idTimerGradeUp = -1, idTimerWaitInQueueTimeOver = -1, idTimerFirstRoomDataSync = -1,
            idTimerWaitRoomDataInit = -1, idTimerWaitGamePlay = -1, idTimerWaitAllResult = -1,
            idTimerJoinRequest = -1, idTimerHeartBeat = -1;
    std::string prevRematchState;

    const PvpActionStream* actionStream() const { return m_stream; }
    PvpPlayer& player() const { return *m_player; }

protected:
    void OnDestroy() override;

private:
    using Handler = void (PvpMode::*)();
    void ChangeState(State newState);

    // State handlers.
    void OnEnterJoinRequest();
    void OnExitJoinRequest();
    void OnEnterQueueWaiting();
    void OnExitQueueWaiting();
    void OnEnterRoomEnter();
    void OnRoomDataRoomEnter();
    void OnExitRoomEnter();
    void OnEnterRoomWaitForStart();
    void OnRoomDataRoomWaitForStart();
    void OnExitRoomWaitForStart();
    void OnEnterPlay();
    void OnRoomDataPlay();
    void OnExitPlay();
    void OnEnterWaitResult();
    void OnRoomDataWaitResult();
    void OnExitWaitResult();
    void OnEnterResult();
    void OnRoomDataResult();
    void OnExitResult();
    void OnEnterPrepareRematch();
    void OnEnterFallbackAI();
    void OnEnterQuit();

    void InitVariables();
    void ShowOverlay();
    void HideOverlay();
    void StartPvp();
    void SendOwnerSetUp();
    // The cloud call, run on this component; the answer reaches `onAnswer`
    // only while the state it was sent in lasts.
    void Call(std::string_view funcName, nlohmann::json data, std::function<void(const std::string&)> onAnswer);
    // Calls whose answer is only logged (queue exit, room exit); they need no
    // task, so the shutdown step of a destroyed match can still send them.
    void CallAndForget(std::string_view funcName, nlohmann::json data);
    void LogCallError(std::string_view what, const std::optional<FirebaseFuncResult>& result) const;
    // A wait that acts only while the state it was armed in lasts.
    int32_t ArmWait(float sec, State expected, std::function<void()> onExpiry);
    bool Still(uint64_t serial) const;
    void SendResult();
    // Beats while the room needs this device's presence; each re-arms itself in the current state.
    void KeepHeartBeat();
    // The opponent's entry says it left the room: the game is told once, no rematch follows.
    void CheckOpponentLeft();
    std::string Path(std::string_view path) const;
    void OnValueChangeQueue(const platform::cloud::ValueChangedEvent& event);
    void OnValueChangeRoom(const platform::cloud::ValueChangedEvent& event);
    void OnValueChangeOtherPlay(const platform::cloud::ValueChangedEvent& event);
    void KillWait(int32_t& id);
    PvpGame* Game() const;
    PvpMatchingOverlay* Overlay() const;

    State m_prevState = State::UNKNOWN;
    State m_currentState = State::UNKNOWN;
    std::map<State, Handler> dicEnterState, dicExitState, dicOnRoomDataChange;
    std::function<void(MatchResultCode)> callbackPvpMatch;
    platform::cloud::DatabaseClient* firebaseDB = nullptr;
    FirebaseDBSubscriber* subscriber = nullptr;
    SimpleWaitTimer* simpleTimer = nullptr;
    PvpActionStream* m_stream = nullptr;
    std::shared_ptr<PvpPlayer> m_player;
    PvpGame* m_game = nullptr;
    PvpMatchingOverlay* m_overlay = nullptr;
    bool m_ownHooks = false;
    uint64_t m_stateSerial = 0;  // one more on every state change
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_setUpWaitArmed = false;  // the set-up wait of this room was armed
    float m_lastSentAt = 0;         // frame clock of the last action or beat sent
};
