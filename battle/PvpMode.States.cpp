// PvpMode's state handlers: what each state does on entering, on a change of
// the room node and on leaving. Every state that waits on the server arms
// its wait on entering, so a call that never answers still ends the state;
// the answers then only add what they know (a failure ends it at once).

#include <algorithm>

#include "app/config/BattleConfig.h"
#include "app/define/GamePlayingData.h"
#include "battle/FirebaseDBSubscriber.h"
#include "battle/PvpActionStream.h"
#include "battle/PvpGameHooks.h"
#include "battle/PvpMode.h"
#include "battle/SimpleWaitTimer.h"
#include "engine/data/DataStageInfo.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using State = PvpMode::State;
using Battle::PvP::PlayerSync;

namespace {

// idleSec is left out on purpose of the match: two actions that differ only in their idle time
// count as the same move.
bool SameAction(const AiCardActionInfo& a, const AiCardActionInfo& b) {
    return a.type == b.type && a.cardNum == b.cardNum && a.cardID == b.cardID;
}

}  // namespace

// ---- JOIN_REQUEST

void PvpMode::InitVariables() {
    additionalGrade = 0;
    // A new object rather than a reset one, because a game may still hold the shared pointer of
    // the match before.
    info = std::make_shared<Battle::PvP::Info>();
}

void PvpMode::OnEnterJoinRequest() {
    ShowOverlay();
    InitVariables();
    idTimerJoinRequest =
        ArmWait(SEC_DEFAULT_TIMEOUT, State::JOIN_REQUEST, [this] { ChangeState(State::FALLBACK_AI); });
    Call("pvp-callEnterMatchQueue",
         {{"uid", m_player->BattleUUID()}, {"username", m_player->BattleNickName()}, {"grade", m_player->BattleGrade()}},
         [this](const std::string& text) {
             const auto answer = BattleMatchResult::Parse(text);
             if (answer && answer->code == 0) return ChangeState(State::QUEUE_WAITING);
             LogCallError("EnterMatchQueue", answer);
             ChangeState(State::FALLBACK_AI);
         });
}

// By now m_currentState names the state being entered. QUEUE_WAITING keeps the server's queue
// entry, since it waits on that entry and removes it on its own exit.
void PvpMode::OnExitJoinRequest() {
    KillWait(idTimerJoinRequest);
    // Left before the answer (a cancel, the wait): the server may have made
    // the entry without our hearing of it, and a stale entry pairs a ghost.
    if (m_currentState != State::QUEUE_WAITING)
        CallAndForget("pvp-callExitMatchQueue", {{"uid", m_player->BattleUUID()}});
}

// ---- QUEUE_WAITING

void PvpMode::OnEnterQueueWaiting() {
    dbPathQueue = Path("pvpqueue/" + m_player->BattleUUID());
    // Returns at once on failure, so that no waits are armed for a state already left.
    if (!subscriber->Subscribe(dbPathQueue, [this](const auto& event) { OnValueChangeQueue(event); }))
        return ChangeState(State::FALLBACK_AI);
    // First waits for an opponent under the original request, then asks the server to widen the
    // match, and keeps waiting on the same queue entry.
    idTimerGradeUp = ArmWait(SEC_GRADE_UP, State::QUEUE_WAITING, [this] {
        // This wait has fired, so its id is dropped before the exit handler gets to it.
        idTimerGradeUp = -1;
        Call("pvp-callSetMatchAll", {{"uid", m_player->BattleUUID()}}, [this](const std::string& text) {
            const auto answer = BattleMatchResult::Parse(text);
            if (answer && answer->code == 0) return;  // the queue entry names the room, or the time-out ends the wait
            LogCallError("RequestSetPvpMatchAll", answer);
            ChangeState(State::FALLBACK_AI);
        });
    });
    // Counted from entering: the widened request gets its two seconds whether or not it answers.
    idTimerWaitInQueueTimeOver = ArmWait(SEC_GRADE_UP + SEC_PVP_TIMEOUT_WAIT_IN_QUEUE, State::QUEUE_WAITING,
                                         [this] { ChangeState(State::FALLBACK_AI); });
}

// Moves the match on once the queue entry names a room. An error is only logged, because the
// time-out armed on entering still ends the wait.
void PvpMode::OnValueChangeQueue(const platform::cloud::ValueChangedEvent& event) {
    if (event.error) {
        LUMO_LOG_ERROR("[PvpMode] OnValueChangePvpQueue : " + event.error.message);
        return;
    }
    const nlohmann::json& node = event.snapshot.Value();
    if (!node.is_object()) return;
    auto it = node.find("muid");
    // An entry with no room id, or an empty one, means no pairing yet.
    if (it == node.end() || !it->is_string() || it->get<std::string>().empty()) return;
    const std::string muid = it->get<std::string>();
    const std::string state(StateName(m_currentState));
    if (m_currentState != State::QUEUE_WAITING) {
        LUMO_LOG_ERROR(platform::Format("[PVP][{0}] 대기 상태가 아닐때 매치 정보 받음 - 룸:{1} 무시됨...", state, muid));
        return;
    }
    // The first room stands. Hearing the same id again is normal and passes silently; a different
    // id is logged and ignored.
    if (!info->muid.empty()) {
        if (muid != info->muid)
            LUMO_LOG_ERROR(platform::Format("[PVP][{0}] 이미 룸:{1}에 할당 되어있음 - 새로운 룸:{2} 무시됨...", state,
                                            info->muid, muid));
        return;
    }
    // The id is stored before the change of state, because OnEnterRoomEnter builds its database
    // path from it.
    info->muid = muid;
    ChangeState(State::ROOM_ENTER);
}

// The queue entry is removed however the state ends, with a room or without one.
void PvpMode::OnExitQueueWaiting() {
    CallAndForget("pvp-callExitMatchQueue", {{"uid", m_player->BattleUUID()}});
    subscriber->Unsubscribe(dbPathQueue);
    KillWait(idTimerGradeUp);
    KillWait(idTimerWaitInQueueTimeOver);
}

// ---- ROOM_ENTER

void PvpMode::OnEnterRoomEnter() {
    dbPathRoomData = Path("pvpmatch/" + info->muid + "/roomData");
    m_setUpWaitArmed = false;
    idTimerFirstRoomDataSync =
        ArmWait(SEC_WAIT_ROOMDATA_SYNC, State::ROOM_ENTER, [this] { ChangeState(State::FALLBACK_AI); });
    // The path is copied into the callback and compared, so an event still under way from an
    // earlier room is dropped once dbPathRoomData has moved on.
    if (!subscriber->Subscribe(dbPathRoomData, [this, path = dbPathRoomData](const auto& event) {
            if (path == dbPathRoomData) OnValueChangeRoom(event);
        }))
        ChangeState(State::FALLBACK_AI);
}

// Each change is first read into the room record and then passed to the handler of the current
// state. A node that is missing or cannot be read changes nothing and reaches no handler.
void PvpMode::OnValueChangeRoom(const platform::cloud::ValueChangedEvent& event) {
    if (event.error) {
        LUMO_LOG_ERROR(platform::Format("[PVP][{0}] [RoomData] 에러 발생 : {1}", std::string(StateName(m_currentState)),
                                        event.error.message));
        return;
    }
    if (!info || !event.snapshot.Exists()) return;
    if (!info->pvpSync.roomData.Parse(event.snapshot.GetRawJsonValue(), m_player->BattleUUID())) return;
    // A state without a handler still has its record updated. That is why a state entered later
    // can find its news already there, as OnEnterWaitResult does.
    if (auto it = dicOnRoomDataChange.find(m_currentState); it != dicOnRoomDataChange.end()) (this->*it->second)();
}

// The first readable room data ends the first wait. A room already set up leads straight on;
// otherwise the owner sends the setup, and both sides wait for the init flag.
void PvpMode::OnRoomDataRoomEnter() {
    KillWait(idTimerFirstRoomDataSync);
    if (info->pvpSync.roomData.init) {
        KillWait(idTimerWaitRoomDataInit);
        return ChangeState(State::ROOM_WAIT_FOR_START);
    }
    if (IsRoomOwner()) {
        SendOwnerSetUp();
        // SendOwnerSetUp may already have fallen back to the AI, and a wait armed after that would
        // belong to a state already left.
        if (m_currentState != State::ROOM_ENTER) return;
    }
    // Armed once for the room, so further room changes before init do not stretch the wait.
    if (!m_setUpWaitArmed) {
        m_setUpWaitArmed = true;
        idTimerWaitRoomDataInit =
            ArmWait(SEC_WAIT_ROOMDATA_SYNC, State::ROOM_ENTER, [this] { ChangeState(State::FALLBACK_AI); });
    }
}

// The owner picks stage, seed and difficulty for both sides, which then read them from the room
// node. The difficulty follows the room's grade, not the owner's own.
void PvpMode::SendOwnerSetUp() {
    const Lumo::Data::DataStageInfo* stage = m_player->RandomBattleStage();
    if (!stage) {
        LUMO_LOG_ERROR(platform::Format("[PVP][{0}] callSetRoomData - no battle stage", "ROOM_ENTER"));
        return ChangeState(State::FALLBACK_AI);
    }
    const int32_t difficult = GetPvpDifficulty(info->pvpSync.roomData.grade);
    Call("pvp-callSetRoomData",
         {{"uid", m_player->BattleUUID()},
          {"muid", info->muid},
          {"stage", stage->m_stage},
          {"seed", stage->GetRandomSeedByDifficult(difficult)},
          {"difficult", difficult}},
         [this](const std::string& text) {
             const auto answer = FirebaseFuncResult::Parse(text);
             // Success changes no state here: the room node's init flag does that, for the owner
             // and the guest alike.
             if (answer && answer->code == 0) return;
             LogCallError("callSetRoomData", answer);
             ChangeState(State::FALLBACK_AI);
         });
}

void PvpMode::OnExitRoomEnter() {
    KillWait(idTimerFirstRoomDataSync);
    KillWait(idTimerWaitRoomDataInit);
}

// ---- ROOM_WAIT_FOR_START

void PvpMode::OnEnterRoomWaitForStart() {
    // Tells the server this side is ready, then waits for the room to say "play".
    idTimerWaitGamePlay =
        ArmWait(SEC_WAIT_GAME_PLAY, State::ROOM_WAIT_FOR_START, [this] { ChangeState(State::FALLBACK_AI); });
    Call("pvp-callSetPlayerReady",
         {{"uid", m_player->BattleUUID()},
          {"muid", info->muid},
          {"name", m_player->BattleNickName()},
          {"grade", m_player->BattleGrade()}},
         [this](const std::string& text) {
             const auto answer = FirebaseFuncResult::Parse(text);
             // Codes 0 and 1 keep the wait going. Code 2 falls back to the AI without a log line,
             // and anything else is logged first.
             if (answer && (answer->code == 0 || answer->code == 1)) return;
             if (!answer || answer->code != 2) LogCallError("callSetPlayerReady", answer);
             ChangeState(State::FALLBACK_AI);
         });
}

void PvpMode::OnRoomDataRoomWaitForStart() {
    if (info->pvpSync.roomData.state != "play") return;
    KillWait(idTimerWaitGamePlay);
    // Both devices hear the room start at once: their clocks count from here.
    info->playStartedAt = platform::Time::realtimeSinceStartup();
    // The start time is set before this, since entering PLAY hands `info` to the game.
    ChangeState(State::PLAY);
}

void PvpMode::OnExitRoomWaitForStart() { KillWait(idTimerWaitGamePlay); }

// ---- PLAY

void PvpMode::OnEnterPlay() {
    // Without the opponent's id there is no stream to follow, so an empty one leads to the AI game
    // just as a failed subscription does.
    const std::string& other = info->pvpSync.roomData.otherData.uid;
    dbPathOtherPlay = other.empty() ? std::string() : Path("pvpmatch/" + info->muid + "/playersAction/" + other);
    if (dbPathOtherPlay.empty() ||
        !subscriber->Subscribe(dbPathOtherPlay, [this, path = dbPathOtherPlay](const auto& event) {
            if (path == dbPathOtherPlay) OnValueChangeOtherPlay(event);
        }))
        return ChangeState(State::FALLBACK_AI);
    info->pvpSync.myActions = {};
    // Begin runs before StartPvp, so the stream can take actions as soon as the game starts.
    m_stream->Begin(firebaseDB, Path("pvpmatch/" + info->muid + "/playersAction/" + m_player->BattleUUID()));
    StartPvp();
    // The callbacks run by StartPvp may have left PLAY; the heartbeat is started only if they did
    // not.
    if (m_currentState != State::PLAY) return;
    m_lastSentAt = platform::Time::realtimeSinceStartup() - SEC_HEARTBEAT;  // the first beat at once
    KeepHeartBeat();
}

// Stores the opponent's stream for the replay after checking it. Refused data is logged and the
// last accepted stream stays in place.
void PvpMode::OnValueChangeOtherPlay(const platform::cloud::ValueChangedEvent& event) {
    const std::string state(StateName(m_currentState));
    if (event.error) {
        LUMO_LOG_ERROR(platform::Format("[PVP][{0}] [RoomData] 에러 발생 : {1}", state, event.error.message));
        return;
    }
    if (!info) return;
    std::optional<PlayerSync> next;
    // A missing node leaves `next` empty. That is accepted while nothing has been seen yet and
    // refused afterwards.
    if (event.snapshot.Exists()) {
        next = PlayerSync::Parse(event.snapshot.GetRawJsonValue());
        if (!next) {
            LUMO_LOG_ERROR(platform::Format("[PVP][{0}] the opponent's stream cannot be read: refused", state));
            return;
        }
    }
    // The replay stands on what it has shown: a stream may only grow. One
    // whose earlier actions changed, or that lost some, is refused.
    const std::optional<PlayerSync>& seen = info->pvpSync.otherActions;
    if (seen) {
        const auto& before = seen->actions;
        // After A, B the stream A, B, C is accepted, while A alone or A, X, C is refused. The size
        // is compared first, because std::equal reads as many entries from the new stream as the
        // old one has.
        const bool grows = next && next->actions.size() >= before.size() &&
                           std::equal(before.begin(), before.end(), next->actions.begin(), SameAction);
        if (!grows) {
            LUMO_LOG_ERROR(platform::Format("[PVP][{0}] the opponent's stream changed its earlier actions: refused",
                                            state));
            return;
        }
    }
    info->pvpSync.otherActions = std::move(next);
}

// Both "gameover" and "result" end play. With "result" the next state finds it on entering and
// goes straight on to RESULT.
void PvpMode::OnRoomDataPlay() {
    CheckOpponentLeft();
    const std::string& state = info->pvpSync.roomData.state;
    if (state != "gameover" && state != "result") return;
    if (PvpGame* game = Game()) game->OnRecvGameOver();
    // OnRecvGameOver may itself have moved the match on, and a second change must not follow.
    if (m_currentState != State::PLAY) return;
    ChangeState(State::WAIT_RESULT);
}

// Only the opponent's stream is let go; the room listener stays for the result and the rematch.
void PvpMode::OnExitPlay() { subscriber->Unsubscribe(dbPathOtherPlay); }

// ---- WAIT_RESULT

void PvpMode::OnEnterWaitResult() {
    idTimerWaitAllResult = ArmWait(SEC_DEFAULT_TIMEOUT, State::WAIT_RESULT, [this] {
        idTimerWaitAllResult = -1;
        SelectWinnerByLocalData();
    });
    // The result may have arrived during PLAY, and then no further room change need come to
    // announce it.
    if (info->pvpSync.roomData.state == "result") return ChangeState(State::RESULT);
    KeepHeartBeat();
    // The server judges the result by the own stream: the report goes once
    // the last action has been written.
    const uint64_t serial = m_stateSerial;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine, while captures would die with the lambda before the wait is over.
    StartTask([](PvpMode* self, uint64_t serial) -> platform::Task {
        const PvpActionStream* stream = self->m_stream;
        co_await platform::WaitUntil([stream] { return !stream->syncInProgress() && !stream->hasQueued(); });
        // If the state was left while the last write was under way, the report is dropped.
        if (self->Still(serial)) self->SendResult();
    }(this, serial));
}

// Reports the own end of the game to the server. Without playing data it reports no seconds, a
// full 52 cards and no score.
void PvpMode::SendResult() {
    const AppDefine::GamePlayingData* playing = m_player->Playing();
    nlohmann::json data = {{"uid", m_player->BattleUUID()}, {"muid", info->muid}};
    data["remainSec"] = playing ? playing->pvpRemainSec : 0.0f;
    data["remainCard"] = playing ? static_cast<int32_t>(playing->playCards.size()) : 52;
    data["score"] = playing ? playing->score : 0;
    Call("pvp-callSetResult", std::move(data), [this](const std::string& text) {
        const auto answer = FirebaseFuncResult::Parse(text);
        // Codes 0 and 1 leave the verdict to the room node, which is still awaited. Any other
        // answer decides the match locally at once, without sitting out the time-out.
        if (answer && (answer->code == 0 || answer->code == 1)) return;
        LogCallError("callSetResult", answer);
        SelectWinnerByLocalData();
    });
}

void PvpMode::OnRoomDataWaitResult() {
    CheckOpponentLeft();
    if (info->pvpSync.roomData.state == "result") ChangeState(State::RESULT);
}

void PvpMode::OnExitWaitResult() {
    KillWait(idTimerWaitAllResult);
    // The stream ends here and not when PLAY is left, so a failed last write is still made again
    // while the report waits for it.
    m_stream->End();
}

// ---- RESULT

void PvpMode::OnEnterResult() {
    if (PvpGame* game = Game()) game->PvpFinish();
    // PvpFinish may already have led out of RESULT, in which case no heartbeat is started.
    if (m_currentState != State::RESULT) return;
    // The state found on entering is the starting point, so listeners hear only of later changes.
    prevRematchState = info->pvpSync.roomData.rematch.state;
    KeepHeartBeat();  // the rematch offer stands only while both are here
}

// The room node also changes for other reasons; comparing with the last state told keeps listeners
// from hearing the same rematch state twice in a row.
void PvpMode::OnRoomDataResult() {
    CheckOpponentLeft();
    const auto& rematch = info->pvpSync.roomData.rematch;
    if (rematch.state == prevRematchState) return;
    prevRematchState = rematch.state;
    NotifyRematchChange.Invoke(rematch);
}

// Ends the timers and listeners of the match before leaving the room. `info` still belongs to the
// finished match here, because a rematch replaces it only on entering the next state.
void PvpMode::OnExitResult() {
    KillAllTimer();
    UnsubscribeAllListener();
    // Without a room id there is no room on the server to leave.
    if (!info->muid.empty())
        CallAndForget("pvp-callExitRoom", {{"uid", m_player->BattleUUID()}, {"muid", info->muid}});
}

// ---- PREPARE_REMATCH, FALLBACK_AI, QUIT, APPLICATION_QUIT

void PvpMode::OnEnterPrepareRematch() {
    ShowOverlay();
    InitVariables();
    // The new room's id is kept outside `info`, since InitVariables has just replaced that. With
    // the room known, a rematch skips the queue and enters it directly.
    info->muid = rematchMUID;
    if (PvpGame* game = Game()) game->SetPvpStartType(3);
    ChangeState(State::ROOM_ENTER);
}

// The shared way out when a wait or call fails before the game starts: the attempt is cleared
// first, then the AI match is set up.
void PvpMode::OnEnterFallbackAI() {
    ClearPvpMode();
    ReadyForVsAI();
}

void PvpMode::OnEnterQuit() { ClearPvpMode(); }

// The common start of a match against a person and against an AI.
void PvpMode::StartPvp() {
    HideOverlay();
    // The callback is taken out and the member emptied before the call, so it runs once and may
    // set a new one without losing it.
    if (auto callback = std::move(callbackPvpMatch)) {
        callbackPvpMatch = nullptr;
        callback(MatchResultCode::MATCH_SUCCESS);
    }
    // The undo price has to be in `info` before PlayPVP gives the match to the game.
    info->undoPrice = m_player->PvpConfig().undo;
    if (PvpGame* game = Game()) game->PlayPVP(*this);
}
