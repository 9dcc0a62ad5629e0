// PvpMode's frame: set-up, the state change, the calls out, the requests
// from the game and the screens, and the shutdown step. The states' handlers
// are in PvpMode.States.cpp, the winner, the AI fallback and the rematch
// rules in PvpMode.Rules.cpp.

#include "battle/PvpMode.h"

#include <algorithm>

#include "app/define/GamePlayingData.h"
#include "battle/FirebaseDBSubscriber.h"
#include "battle/PvpActionStream.h"
#include "battle/PvpGameHooks.h"
#include "battle/SimpleWaitTimer.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

using State = PvpMode::State;

namespace {

// The own stream's view of the snapshot: score, seconds and cards left, the deal's lowest card id.
PvpActionStream::Snapshot SnapshotOf(const AppDefine::GamePlayingData& playing) {
    // A plain copy taken at the moment of the call, so later changes to the game's data do not
    // reach the entry already pushed.
    PvpActionStream::Snapshot now;
    now.score = playing.score;
    now.remainSec = playing.pvpRemainSec;
    now.remainCard = static_cast<int32_t>(playing.playCards.size());
    now.lowestCardId = playing.LowestCardID;
    return now;
}

}  // namespace

std::string_view PvpMode::StateName(State state) {
    switch (state) {
        case State::UNKNOWN: return "UNKNOWN";
        case State::JOIN_REQUEST: return "JOIN_REQUEST";
        case State::QUEUE_WAITING: return "QUEUE_WAITING";
        case State::ROOM_ENTER: return "ROOM_ENTER";
        case State::ROOM_WAIT_FOR_START: return "ROOM_WAIT_FOR_START";
        case State::PLAY: return "PLAY";
        case State::WAIT_RESULT: return "WAIT_RESULT";
        case State::RESULT: return "RESULT";
        case State::PREPARE_REMATCH: return "PREPARE_REMATCH";
        case State::FALLBACK_AI: return "FALLBACK_AI";
        case State::QUIT: return "QUIT";
        case State::APPLICATION_QUIT: return "APPLICATION_QUIT";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a state added without a name.
    return "UNKNOWN";
}

void PvpMode::RegisterInstaller() {
    // The object owns the component it adds; the pointer handed back to MatchManager is for use,
    // not for deletion. Initialize has to run here, since the timer, stream and handler tables do
    // not exist before it.
    MatchManager::SetPvpInstaller([](platform::GameObject& object, platform::cloud::DatabaseClient* db) -> MatchMode* {
        auto& mode = object.AddComponent<PvpMode>();
        mode.Initialize(db);
        return &mode;
    });
}

// Must run once before any request: the other methods use the player, timer, subscriber and stream
// without checking them. The database is held as a raw pointer and is not owned here.
void PvpMode::Initialize(platform::cloud::DatabaseClient* db, std::unique_ptr<PvpPlayer> player) {
    firebaseDB = db;
    m_player = player ? std::move(player) : PvpPlayer::FromApp();
    subscriber = &gameObject().AddComponent<FirebaseDBSubscriber>();
    subscriber->db = db;
    simpleTimer = &gameObject().AddComponent<SimpleWaitTimer>();
    m_stream = &gameObject().AddComponent<PvpActionStream>();

    // Both quit states share one enter handler. ChangeState sets m_currentState before calling it,
    // so the handler can still tell which of the two was entered.
    dicEnterState = {
        {State::JOIN_REQUEST, &PvpMode::OnEnterJoinRequest},
        {State::QUEUE_WAITING, &PvpMode::OnEnterQueueWaiting},
        {State::ROOM_ENTER, &PvpMode::OnEnterRoomEnter},
        {State::ROOM_WAIT_FOR_START, &PvpMode::OnEnterRoomWaitForStart},
        {State::PLAY, &PvpMode::OnEnterPlay},
        {State::WAIT_RESULT, &PvpMode::OnEnterWaitResult},
        {State::RESULT, &PvpMode::OnEnterResult},
        {State::PREPARE_REMATCH, &PvpMode::OnEnterPrepareRematch},
        {State::FALLBACK_AI, &PvpMode::OnEnterFallbackAI},
        {State::QUIT, &PvpMode::OnEnterQuit},
        {State::APPLICATION_QUIT, &PvpMode::OnEnterQuit},
    };
    // A state missing here, such as FALLBACK_AI or QUIT, is left without any exit step;
    // ChangeState's lookup simply finds nothing.
    dicExitState = {
        {State::JOIN_REQUEST, &PvpMode::OnExitJoinRequest},
        {State::QUEUE_WAITING, &PvpMode::OnExitQueueWaiting},
        {State::ROOM_ENTER, &PvpMode::OnExitRoomEnter},
        {State::ROOM_WAIT_FOR_START, &PvpMode::OnExitRoomWaitForStart},
        {State::PLAY, &PvpMode::OnExitPlay},
        {State::WAIT_RESULT, &PvpMode::OnExitWaitResult},
        {State::RESULT, &PvpMode::OnExitResult},
    };
    dicOnRoomDataChange = {
        {State::ROOM_ENTER, &PvpMode::OnRoomDataRoomEnter},
        {State::ROOM_WAIT_FOR_START, &PvpMode::OnRoomDataRoomWaitForStart},
        {State::PLAY, &PvpMode::OnRoomDataPlay},
        {State::WAIT_RESULT, &PvpMode::OnRoomDataWaitResult},
        {State::RESULT, &PvpMode::OnRoomDataResult},
    };
}

// The flag, not the pointers, decides which hooks are used. Passing null therefore means this
// match has no game or overlay, and it does not fall back to the registered ones.
void PvpMode::SetHooks(PvpGame* game, PvpMatchingOverlay* overlay) {
    m_game = game;
    m_overlay = overlay;
    m_ownHooks = true;
}

// Looked up on every use instead of being cached, and the result can be null, so callers test it
// each time.
PvpGame* PvpMode::Game() const { return m_ownHooks ? m_game : PvpHooks::Game(); }
PvpMatchingOverlay* PvpMode::Overlay() const { return m_ownHooks ? m_overlay : PvpHooks::Overlay(); }

// Runs synchronously: both handlers have finished when this returns. Asking for the current state
// does nothing, neither exit nor enter, so re-entering a state needs another state in between.
void PvpMode::ChangeState(State newState) {
    if (newState == m_currentState) return;
    m_prevState = m_currentState;
    m_currentState = newState;
    ++m_stateSerial;  // answers and waits of the state left are dropped
    // The exit handler already sees the new state and the new serial. A wait it armed with the old
    // state as the expected one would never act, and a call it sent through Call belongs to the
    // new state.
    if (auto it = dicExitState.find(m_prevState); it != dicExitState.end()) (this->*it->second)();
    // An exit handler may itself have moved on; the enter of a state no longer current does not run.
    if (m_currentState != newState) return;
    if (auto it = dicEnterState.find(newState); it != dicEnterState.end()) (this->*it->second)();
}

// The serial tells two visits to the same state apart. If JOIN_REQUEST was entered at serial 1 and
// again at serial 3, an answer sent during the first visit carries 1 and is refused, though the
// state matches.
bool PvpMode::Still(uint64_t serial) const { return serial == m_stateSerial; }

// ---- requests from the lobby, the game and the result screen

void PvpMode::StartPVP(std::function<void(MatchResultCode)> OnResult) {
    callbackPvpMatch = std::move(OnResult);
    // A request while another is under way leaves that one first, as a cancel would.
    switch (m_currentState) {
        case State::UNKNOWN:
        case State::RESULT:
        case State::FALLBACK_AI:
        case State::QUIT:
        case State::APPLICATION_QUIT: break;
        // Also needed when the request under way is itself in JOIN_REQUEST: without the detour
        // through QUIT, the change below would be ignored as a change to the same state.
        default: ChangeState(State::QUIT);
    }
    ChangeState(State::JOIN_REQUEST);
}

void PvpMode::PrepareRematch(std::string muid, std::function<void(MatchResultCode)> OnResult) {
    callbackPvpMatch = std::move(OnResult);
    // Stored before the state change, because the enter handler runs inside ChangeState.
    rematchMUID = std::move(muid);
    ChangeState(State::PREPARE_REMATCH);
}

void PvpMode::QuitPvp() { ChangeState(State::QUIT); }

void PvpMode::OnAppQuit() {
    if (m_currentState == State::UNKNOWN) return;
    ChangeState(State::APPLICATION_QUIT);
}

// Clear and timeout both lead to WAIT_RESULT, and only from PLAY, so whichever comes first ends
// the play and the later one is ignored.
void PvpMode::OnGameClearByPlayer() {
    if (m_currentState == State::PLAY) ChangeState(State::WAIT_RESULT);
}

void PvpMode::OnGameOverByTimeout() {
    if (m_currentState == State::PLAY) ChangeState(State::WAIT_RESULT);
}

// Unlike the two ends above, this goes straight to QUIT without passing through WAIT_RESULT.
void PvpMode::OnAppPauseTimeout() {
    if (m_currentState == State::PLAY) ChangeState(State::QUIT);
}

void PvpMode::PvpSyncToServer(AiCardActionInfo action) {
    if (!info || info->isVersusAI || m_currentState != State::PLAY) return;
    PvpActionStream::Snapshot now;
    // Without a loaded snapshot the action is still pushed, with the snapshot's default values.
    if (const AppDefine::GamePlayingData* playing = m_player->Playing()) now = SnapshotOf(*playing);
    m_stream->Push(action, now);
    info->pvpSync.myActions = m_stream->myActions();
    m_lastSentAt = platform::Time::realtimeSinceStartup();  // a growing stream tells the server we are here
}

// Called again, it replaces its own wait, so there is never more than one chain of beats. When a
// condition below fails it returns without re-arming, and beats stay off until the next call.
void PvpMode::KeepHeartBeat() {
    KillWait(idTimerHeartBeat);
    platform::cloud::FunctionsClient* functions = m_player->Functions();
    if (!info || info->isVersusAI || info->muid.empty() || !functions) return;
    // Actions count as beats. With the last action 0.5 s ago nothing is sent and the wait is 1.5
    // s; with the last one 2.3 s ago a beat goes out now and the next wait is about 2 s.
    if (platform::Time::realtimeSinceStartup() - m_lastSentAt >= SEC_HEARTBEAT) {
        m_lastSentAt = platform::Time::realtimeSinceStartup();
        const std::string name = m_player->DevMode()
                                     ? std::string(MatchManager::PATH_DEV_FIREBASE_FUNC) + "pvp-callHeartBeat"
                                     : std::string("pvp-callHeartBeat");
        // The answer changes nothing here: what the server makes of a silence reaches us in the room node.
        functions->Call(name, {{"uid", m_player->BattleUUID()}, {"muid", info->muid}},
                        [](const platform::cloud::FunctionResult&) {});
    }
    const float wait = SEC_HEARTBEAT - (platform::Time::realtimeSinceStartup() - m_lastSentAt);
    // The wait is tied to the present state, so any state change ends the chain; a state that
    // still needs beats has to call KeepHeartBeat again.
    idTimerHeartBeat = ArmWait(std::max(wait, 0.0f), m_currentState, [this] {
        // This timer has already fired; clearing the id keeps KillWait from being handed a spent
        // one.
        idTimerHeartBeat = -1;
        KeepHeartBeat();
    });
}

void PvpMode::CheckOpponentLeft() {
    if (!info || info->opponentLeft || info->pvpSync.roomData.otherData.state != "exit") return;
    // Set before the game is told, so that a call arriving from within OnOpponentLeft returns at
    // the check above.
    info->opponentLeft = true;
    info->rematchDisabled = true;
    if (PvpGame* game = Game()) game->OnOpponentLeft();
}

// ---- calls out

std::string PvpMode::Path(std::string_view path) const {
    return m_player->DevMode() ? "Dev/" + std::string(path) : std::string(path);
}

void PvpMode::Call(std::string_view funcName, nlohmann::json data, std::function<void(const std::string&)> onAnswer) {
    const uint64_t serial = m_stateSerial;
    // Lets the posted answer find out whether this object still exists. It must be tested before
    // Still, which reads a member.
    std::weak_ptr<int> alive = m_alive;
    // The answer always comes through the dispatch queue: a call that fails at
    // once then cannot change state inside the task that sent it.
    auto deliver = [this, alive, serial, onAnswer = std::move(onAnswer)](const std::string& text) {
        platform::Dispatch::Post([this, alive, serial, onAnswer, text] {
            if (alive.expired() || !Still(serial)) return;
            onAnswer(text);
        });
    };
    StartTask(BattleBackend::CallCloudFunction(m_player->Functions(), m_player->DevMode(), std::string(funcName),
                                               std::move(data), std::move(deliver)));
}

void PvpMode::CallAndForget(std::string_view funcName, nlohmann::json data) {
    platform::cloud::FunctionsClient* functions = m_player->Functions();
    if (!functions) return;
    const std::string name = m_player->DevMode() ? std::string(MatchManager::PATH_DEV_FIREBASE_FUNC) + std::string(funcName)
                                                 : std::string(funcName);
    // The callback captures strings and no `this`, because it may run after the mode is destroyed.
    // The logged state is therefore the one at sending time.
    functions->Call(name, std::move(data),
                    [name, state = std::string(StateName(m_currentState))](const platform::cloud::FunctionResult& r) {
                        const auto answer = r.error ? std::nullopt : FirebaseFuncResult::Parse(r.data);
                        if (answer && answer->code == 0) return;
                        LUMO_LOG_ERROR(platform::Format("[PVP][{0}] {1} - Error:{2} ErrorMsg:{3}", state, name,
                                                        answer ? answer->error : std::string(r.error.message),
                                                        answer ? answer->error_msg : std::string()));
                    });
}

void PvpMode::LogCallError(std::string_view what, const std::optional<FirebaseFuncResult>& result) const {
    LUMO_LOG_ERROR(platform::Format("[PVP][{0}] {1} - Error:{2} ErrorMsg:{3}", std::string(StateName(m_currentState)),
                                    std::string(what), result ? result->error : std::string("no answer"),
                                    result ? result->error_msg : std::string()));
}

void PvpMode::ShowOverlay() {
    if (PvpMatchingOverlay* overlay = Overlay()) overlay->ShowPvpLoading([this] { ChangeState(State::QUIT); });
}

void PvpMode::HideOverlay() {
    if (PvpMatchingOverlay* overlay = Overlay()) overlay->Hide();
}

int32_t PvpMode::ArmWait(float sec, State expected, std::function<void()> onExpiry) {
    const uint64_t serial = m_stateSerial;
    return simpleTimer->AddTimer(sec, [this, serial, expected, onExpiry = std::move(onExpiry)] {
        // The serial alone catches every later state change; the state test adds the case of a
        // wait armed for a state other than the current one.
        if (m_currentState != expected || !Still(serial)) return;
        onExpiry();
    });
}

void PvpMode::KillWait(int32_t& id) {
    simpleTimer->KillTimer(id);
    id = -1;
}

void PvpMode::UnsubscribeAllListener() { subscriber->UnsubscribeAll(); }

void PvpMode::KillAllTimer() {
    simpleTimer->KillAllTimer();
    // Ids are reset along with the timers, so a later KillWait does not act on an old id.
    idTimerGradeUp = idTimerWaitInQueueTimeOver = idTimerFirstRoomDataSync = idTimerWaitRoomDataInit =
        idTimerWaitGamePlay = idTimerWaitAllResult = idTimerJoinRequest = idTimerHeartBeat = -1;
}

void PvpMode::ClearPvpMode() {
    UnsubscribeAllListener();
    KillAllTimer();
    // An empty muid means there is no room to leave. The call is not a task, so StopAllTasks below
    // does not cut it off.
    if (info && !info->muid.empty())
        CallAndForget("pvp-callExitRoom", {{"uid", m_player->BattleUUID()}, {"muid", info->muid}});
    m_stream->End();
    // Pending calls stop waiting; their answers still come and are dropped by the state checks.
    StopAllTasks();
}

void PvpMode::OnDestroy() {
    // Gone with the scene mid-match: leave the queue or the room as a quit does.
    switch (m_currentState) {
        case State::UNKNOWN:
        case State::FALLBACK_AI:
        case State::QUIT:
        case State::APPLICATION_QUIT: break;
        // RESULT and PREPARE_REMATCH also take this path, so a match destroyed on the result
        // screen still goes through QUIT.
        default: ChangeState(State::QUIT);
    }
    // Expires the weak pointers held by answers still in the dispatch queue, which then return
    // without touching this object.
    m_alive.reset();
}
