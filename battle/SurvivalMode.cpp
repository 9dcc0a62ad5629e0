// The Survival state machine's tables, the cloud calls and the waits. Every
// failure before the game ends in FALLBACK_AI; every answer and wait checks
// the state it was armed in.

#include "battle/SurvivalMode.h"

#include <algorithm>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/records/Json.h"
#include "app/util/GameUtils.h"
#include "battle/FirebaseDBSubscriber.h"
#include "battle/SimpleWaitTimer.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Time.h"

using Battle::Survival::AIInfo;
using Battle::Survival::RoomData;
using Battle::Survival::RoomState;
using Battle::Survival::SurvivalInfo;
using Battle::Survival::UserInfo;
using nlohmann::json;
namespace Paths = Battle::Survival::Paths;

namespace {

// A missing key is no failure and leaves the default in place. A wrong type, or a number outside
// 32 bits such as 3000000000, fails the whole read.
template <class T>
bool TakeKey(const json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
    } else {
        if (!it->is_number_integer()) return false;
        const auto v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
    }
    return true;
}

}  // namespace

// ---- records and names ------------------------------------------------------

std::string SurvivalMode::SurvivalRankResult::ToJson() const {
    nlohmann::ordered_json out;
    out["code"] = code;
    out["error"] = error;
    out["error_msg"] = error_msg;
    out["isDead"] = isDead;
    out["rank"] = rank;
    // Text that is not valid UTF-8 gets replacement characters here; the default handler would
    // throw. The ordered object keeps the keys in the order written above.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<SurvivalMode::SurvivalRankResult> SurvivalMode::SurvivalRankResult::Parse(std::string_view text) {
    auto base = FirebaseFuncResult::Parse(text);
    if (!base) return std::nullopt;
    // The base record reads the shared fields; the text is parsed once more for the two fields
    // added here.
    const json object = json::parse(text, nullptr, false);
    SurvivalRankResult result;
    static_cast<FirebaseFuncResult&>(result) = *base;
    if (!TakeKey(object, "isDead", result.isDead) || !TakeKey(object, "rank", result.rank)) return std::nullopt;
    return result;
}

std::string_view SurvivalMode::StateName(State state) {
    switch (state) {
    case State::UNKNOWN: return "UNKNOWN";
    case State::JOIN_REQUEST: return "JOIN_REQUEST";
    case State::WAIT_IN_ROOM: return "WAIT_IN_ROOM";
    case State::REQUEST_START: return "REQUEST_START";
    case State::PLAY: return "PLAY";
    case State::WAIT_RESULT: return "WAIT_RESULT";
    case State::RESULT: return "RESULT";
    case State::FALLBACK_AI: return "FALLBACK_AI";
    case State::QUIT: return "QUIT";
    case State::APPLICATION_QUIT: return "APPLICATION_QUIT";
    }
    return "UNKNOWN";
}

// One static set of hooks serves all instances of the mode. A hook may be left empty, so it is
// tested before it is called.
SurvivalMode::GameHooks& SurvivalMode::Hooks() {
    static GameHooks hooks;
    return hooks;
}

void SurvivalMode::Install() {
    // The installer lets the match manager create this mode without naming its type. The mode is a
    // component of the given object, and the caller gets a plain pointer to it.
    MatchManager::SetSurvivalInstaller(
        [](platform::GameObject& object, platform::cloud::DatabaseClient* db) -> MatchMode* {
            auto& mode = object.AddComponent<SurvivalMode>();
            mode.Initialize(db);
            return &mode;
        });
}

// Cloud answers can arrive after the component is gone. Their callbacks hold this flag weakly and
// do nothing once it has expired or reads false, so they do not touch a dead object.
SurvivalMode::SurvivalMode() : m_alive(std::make_shared<bool>(true)) {}

SurvivalMode::~SurvivalMode() { *m_alive = false; }

// ---- set-up -----------------------------------------------------------------

void SurvivalMode::Initialize(platform::cloud::DatabaseClient* db) {
    firebaseDB = db;
    // The helper components are added once; calling this again only gives them the new database
    // client.
    if (!subscriber) subscriber = &gameObject().AddComponent<FirebaseDBSubscriber>();
    subscriber->db = db;
    if (!simpleTimer) simpleTimer = &gameObject().AddComponent<SimpleWaitTimer>();
    FillHandlers();
}

void SurvivalMode::UseLink(Link newLink) {
    // The link takes precedence over the defaults: its database replaces the one given to
    // Initialize, and its uid, user name and functions are used wherever they are set. The
    // subscriber may not exist yet, in which case Initialize sets its database.
    link = std::move(newLink);
    hasLink = true;
    firebaseDB = link.db;
    if (subscriber) subscriber->db = link.db;
}

void SurvivalMode::FillHandlers() {
    // A state missing from a table has no action there. Both ways of quitting share one clean-up,
    // which also leaves the room.
    dicEnterState = {
        {State::JOIN_REQUEST, [this] { OnEnterJoinRequest(); }},
        {State::WAIT_IN_ROOM, [this] { OnEnterWaitInRoom(); }},
        {State::REQUEST_START, [this] { OnEnterRequestStart(); }},
        {State::PLAY, [this] { OnEnterPlay(); }},
        {State::WAIT_RESULT, [this] { OnEnterWaitResult(); }},
        {State::RESULT, [this] { OnEnterResult(); }},
        {State::FALLBACK_AI, [this] { OnEnterFallbackAI(); }},
        {State::QUIT, [this] { ClearSurvivalMode(); }},
        {State::APPLICATION_QUIT, [this] { ClearSurvivalMode(); }},
    };
    dicExitState = {
        {State::WAIT_IN_ROOM, [this] { OnExitWaitInRoom(); }},
        {State::REQUEST_START, [this] { OnExitRequestStart(); }},
        {State::PLAY, [this] { OnExitPlay(); }},
    };
    dicOnRoomStateChange = {
        {State::WAIT_IN_ROOM, [this] { OnRoomStateChangeWaitInRoom(); }},
        {State::REQUEST_START, [this] { OnRoomStateChangeRequestStart(); }},
        {State::PLAY, [this] { OnRoomStateChangePlay(); }},
    };
}

std::string SurvivalMode::BattleUID() const {
    if (hasLink && !link.uid.empty()) return link.uid;
    return GameUtils::GetBattleUUID();
}

std::string SurvivalMode::NickName() const {
    if (hasLink && !link.userName.empty()) return link.userName;
    return GameUtils::GetBattleNickName();
}

bool SurvivalMode::IsOwner() const {
    // Ownership is read from the latest room state, not from info->owner. During a room state
    // change the two can differ: this already names the new owner while info->owner still holds
    // the previous one.
    return info && info->sync.roomState && info->sync.roomState->owner == BattleUID();
}

void SurvivalMode::Call(std::string funcName, json data, std::function<void(const std::string&)> OnComplete) {
    std::weak_ptr<bool> alive = m_alive;
    // Wraps the callback so that it is dropped when the mode no longer exists. An empty callback
    // is allowed, for calls whose answer does not matter.
    auto guarded = [alive, OnComplete = std::move(OnComplete)](const std::string& text) {
        if (auto a = alive.lock(); a && *a && OnComplete) OnComplete(text);
    };
    if (hasLink && link.functions) {
        StartTask(BattleBackend::CallCloudFunction(link.functions, AppServices::Get().DevMode(), std::move(funcName),
                                                   std::move(data), std::move(guarded)));
        return;
    }
    StartTask(MatchManager::CallFirebaseCloudFunction(std::move(funcName), std::move(data), std::move(guarded)));
}

std::function<void()> SurvivalMode::InState(State armed, std::function<void()> action) {
    // The test is on the state alone, so a state left and entered again would pass it. That is why
    // waits are also killed by id when their purpose is met.
    return [this, armed, action = std::move(action)] {
        if (currentState == armed) action();
    };
}

// ---- state changes ----------------------------------------------------------

void SurvivalMode::ChangeState(State next) {
    // The new state is set before the handlers run, so an exit handler already sees it as current.
    // An enter handler may change the state again, since nothing follows it here. An exit handler
    // must not: the enter handler of the first target would still run after the nested change.
    if (blockChangeState || next == currentState) return;
    prevState = currentState;
    currentState = next;
    if (auto it = dicExitState.find(prevState); it != dicExitState.end()) it->second();
    if (auto it = dicEnterState.find(next); it != dicEnterState.end()) it->second();
}

void SurvivalMode::StartSurvival(std::function<void(MatchResultCode)> OnResult) {
    callbackSurvivalMatch = std::move(OnResult);
    // Drops the data made for an earlier match, which the AI fallback would otherwise take as
    // ready to play.
    roomData.reset();
    blockChangeState = false;
    // A restart from the result screen enters the join anew.
    if (currentState == State::JOIN_REQUEST) currentState = State::UNKNOWN;
    ChangeState(State::JOIN_REQUEST);
}

void SurvivalMode::OnAppQuit() {
    // In UNKNOWN no match was started, so there is nothing to stop and no room to leave.
    if (currentState != State::UNKNOWN) ChangeState(State::APPLICATION_QUIT);
}

// ---- JOIN_REQUEST -----------------------------------------------------------

void SurvivalMode::OnEnterJoinRequest() {
    // The hook gets a way out: calling it moves to QUIT, which stops the waits and tasks.
    if (Hooks().ShowSurvivalLoading) Hooks().ShowSurvivalLoading([this] { ChangeState(State::QUIT); });
    // Each join starts with a fresh record. Its muid stays empty until a seat is confirmed, and
    // the clean-up calls the room exit only for a muid that is set.
    info = std::make_shared<SurvivalInfo>();
    // The join call has a wait of its own, like every other step before play.
    idTimerJoinRequestTimeout =
        simpleTimer->AddTimer(SEC_JOIN_REQUEST_TIMEOUT, InState(State::JOIN_REQUEST, [this] {
                                  idTimerJoinRequestTimeout = -1;
                                  ChangeState(State::FALLBACK_AI);
                              }));
    const std::string uid = BattleUID();
    Call("survival-callJoinRoom", {{"uid", uid}, {"userName", NickName()}}, [this, uid](const std::string& text) {
        auto answer = BattleMatchResult::Parse(text);
        const bool joined = answer && answer->code == 0 && !answer->muid.empty();
        // Example: the join wait runs out, the game falls back to the AIs with an empty muid, and
        // then the answer brings a seat. The muids differ, so that seat is given back. If they are
        // equal, this match already holds the room and leaves it by its own clean-up.
        if (currentState != State::JOIN_REQUEST) {
            // A seat taken after the player went on leaves the room again.
            if (joined && (!info || answer->muid != info->muid))
                Call("survival-callExitRoom", {{"uid", uid}, {"muid", answer->muid}}, {});
            return;
        }
        // The wait is over as soon as an answer arrives, whether it is good or bad.
        simpleTimer->KillTimer(idTimerJoinRequestTimeout);
        idTimerJoinRequestTimeout = -1;
        if (joined) {
            info->muid = answer->muid;
            ChangeState(State::WAIT_IN_ROOM);
            return;
        }
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] 게임 참가 실패  에러 발생 : Error:{1} ErrorMsg:{2}",
                                        StateName(currentState), answer ? answer->error : "",
                                        answer ? answer->error_msg : ""));
        ChangeState(State::FALLBACK_AI);
    });
}

// ---- WAIT_IN_ROOM -----------------------------------------------------------

void SurvivalMode::OnEnterWaitInRoom() {
    // These belong to one room: whether its data has been read, and whether this device has begun
    // to prepare it.
    roomDataSynced = false;
    ownerInitRoomData = false;
    dbPathRoomState = Paths::RoomState(info->muid);
    const bool subscribed = subscriber->Subscribe(
        dbPathRoomState, [this](const platform::cloud::ValueChangedEvent& event) { OnValueChangeRoomState(event); });
    if (!subscribed) {
        if (currentState == State::WAIT_IN_ROOM) ChangeState(State::FALLBACK_AI);
        return;
    }
    // The first readable room state ends this wait; an error or unreadable text leaves it running,
    // so a silent room leads to the AI game.
    idTimerRoomStateSyncTimeOut =
        simpleTimer->AddTimer(SEC_ROOM_STATE_SYNC_TIMEOUT, InState(State::WAIT_IN_ROOM, [this] {
                                  idTimerRoomStateSyncTimeOut = -1;
                                  ChangeState(State::FALLBACK_AI);
                              }));
}

void SurvivalMode::OnExitWaitInRoom() {
    // A device that is not the owner keeps its waits here. They were armed through InState for
    // this state and do nothing after it.
    if (!IsOwner()) return;
    subscriber->Unsubscribe(dbPathRoomData);
    // The addresses are listed so that each id can be killed and set back to -1 in one pass. The
    // owner's read-back delay is not bound to a state, so killing it here is what stops it.
    for (int32_t* id : {&idTimerRoomDataSyncTimeout, &idTimerSurvivalStartTimeout, &idTimerRoomStateSyncTimeOut,
                        &idTimerOwnerSyncRoomDataDelay}) {
        simpleTimer->KillTimer(*id);
        *id = -1;
    }
    StopCountdown();
}

void SurvivalMode::OnValueChangeRoomState(const platform::cloud::ValueChangedEvent& event) {
    // An error is logged without a state change; before the first good state the sync wait decides
    // when to give up.
    if (event.error) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] [RoomState] 에러 발생 : {1}", StateName(currentState),
                                        event.error.message));
        return;
    }
    if (!event.snapshot.Exists() || !info) return;
    // Unreadable text empties the stored state, and the handlers are then not reached. That is why
    // they dereference it without a test.
    info->sync.roomState = RoomState::Parse(event.snapshot.GetRawJsonValue());
    if (!info->sync.roomState) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] [RoomState] 방 상태 정보 싱크되지 않음", StateName(currentState)));
        return;
    }
    simpleTimer->KillTimer(idTimerRoomStateSyncTimeOut);
    idTimerRoomStateSyncTimeOut = -1;
    // The same event means different things by state: waiting, starting and playing have a
    // handler, and in other states the new value is just stored.
    if (auto it = dicOnRoomStateChange.find(currentState); it != dicOnRoomStateChange.end()) it->second();
}

float SurvivalMode::CutCountdown(float remainSec, int32_t userCount) {
    // With three users a longer remainder drops to SEC_COUNTDOWN_CUT, while a shorter one is kept.
    // Repeated room events therefore cannot lengthen the countdown; with two users nothing is cut.
    return userCount >= 3 && remainSec > SEC_COUNTDOWN_CUT ? SEC_COUNTDOWN_CUT : remainSec;
}

void SurvivalMode::OnRoomStateChangeWaitInRoom() {
    const RoomState& state = *info->sync.roomState;
    bool ownerChanged = false;
    // The first owner seen is just recorded. Only a later, different one counts as a change,
    // because a takeover makes the new owner act at once.
    if (info->owner.empty()) {
        info->owner = state.owner;
    } else if (info->owner != state.owner) {
        info->owner = state.owner;
        ownerChanged = true;
    }
    if (IsOwner()) {
        if (info->sync.roomData || ownerInitRoomData) {
            // Preparation has already begun here. A full room or a takeover starts the match now,
            // even if the data is still being made, as entering play waits for it; otherwise more
            // users may shorten the countdown.
            if (state.state == "full" || ownerChanged) OwnerRequsetStart();
            else remainSecToSurvivalStart = CutCountdown(remainSecToSurvivalStart, state.userCount);
            return;
        }
        if (ownerChanged) {
            // The new owner was waiting for somebody else's room data. It now looks for the data
            // itself, so that wait must not push it into the fallback.
            simpleTimer->KillTimer(idTimerRoomDataSyncTimeout);
            idTimerRoomDataSyncTimeout = -1;
        }
        // Set before the asynchronous work, so that the next room event does not begin a second
        // preparation.
        ownerInitRoomData = true;
        InitRoomData();
        return;
    }
    // A guest needs the stages before it can play. If "play" is announced first, the room data
    // handler makes the change once the data is in.
    if (!roomDataSynced) SubscribeRoomData();
    else if (state.state == "play") ChangeState(State::PLAY);
}

// ---- room data --------------------------------------------------------------

void SurvivalMode::SubscribeRoomData() {
    if (roomDataSynced) return;
    const std::string path = Paths::RoomData(info->muid);
    // Room events repeat while the data is on its way; a path already subscribed is left as it is,
    // together with its running wait.
    if (subscriber->dicSubscribes.count(path)) return;
    dbPathRoomData = path;
    const bool subscribed = subscriber->Subscribe(
        dbPathRoomData, [this](const platform::cloud::ValueChangedEvent& event) { OnValueChangeRoomData(event); });
    if (!subscribed) {
        if (currentState == State::WAIT_IN_ROOM) ChangeState(State::FALLBACK_AI);
        return;
    }
    // The former wait is ended before its id is overwritten, because afterwards it could no longer
    // be killed.
    simpleTimer->KillTimer(idTimerRoomDataSyncTimeout);
    idTimerRoomDataSyncTimeout =
        simpleTimer->AddTimer(SEC_ROOM_DATA_SYNC_TIMEOUT, InState(State::WAIT_IN_ROOM, [this] {
                                  idTimerRoomDataSyncTimeout = -1;
                                  ChangeState(State::FALLBACK_AI);
                              }));
}

void SurvivalMode::OnValueChangeRoomData(const platform::cloud::ValueChangedEvent& event) {
    // Room data matters only while waiting in the room; an event delivered later must not restart
    // a countdown or replace stages in play.
    if (currentState != State::WAIT_IN_ROOM) return;
    if (event.error) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] [RoomData] 에러 발생 : {1}", StateName(currentState),
                                        event.error.message));
        ChangeState(State::FALLBACK_AI);
        return;
    }
    // A node without content has not been written yet, so the subscription and its wait simply go
    // on. A record that is not initialized is treated the same way below.
    if (!event.snapshot.Exists()) return;
    auto read = RoomData::Parse(event.snapshot.GetRawJsonValue());
    if (!read) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] [RoomData] 방 데이터 싱크되지 않음", StateName(currentState)));
        return;
    }
    if (!read->initialized) return;
    // Every device replays these stages and timings: a record of another
    // shape is not played.
    if (!read->IsValidShape()) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] [RoomData] the room data has the wrong shape",
                                        StateName(currentState)));
        ChangeState(State::FALLBACK_AI);
        return;
    }
    info->sync.roomData = std::make_shared<RoomData>(std::move(*read));
    simpleTimer->KillTimer(idTimerRoomDataSyncTimeout);
    idTimerRoomDataSyncTimeout = -1;
    // The owner starts its countdown when its own record has come back from the server. A guest
    // instead limits how long it will wait for the owner to start.
    if (IsOwner()) {
        remainSecToSurvivalStart = SEC_OWNER_SURVIVAL_START_TIME;
        StartCountdown();
    } else {
        simpleTimer->KillTimer(idTimerSurvivalStartTimeout);
        idTimerSurvivalStartTimeout =
            simpleTimer->AddTimer(SEC_USER_FALLBACK_AI_TIME, InState(State::WAIT_IN_ROOM, [this] {
                                      idTimerSurvivalStartTimeout = -1;
                                      ChangeState(State::FALLBACK_AI);
                                  }));
    }
    // This and the stored data must be in place before the possible change to PLAY below, because
    // the enter handler runs at once and starts the game from them.
    roomDataSynced = true;
    subscriber->Unsubscribe(dbPathRoomData);
    // The game may already have started while the room data was on its way.
    if (!IsOwner() && info->sync.roomState && info->sync.roomState->state == "play") ChangeState(State::PLAY);
}

void SurvivalMode::InitRoomData() {
    // Data already in hand needs neither reading nor writing.
    if (info->sync.roomData && info->sync.roomData->initialized) {
        StartCountdown();
        return;
    }
    // Room data is written once per room: an owner that takes over reads
    // what the first one wrote and writes only when there is none.
    platform::cloud::DatabaseClient* db = Db();
    if (!db) {
        ChangeState(State::FALLBACK_AI);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    const std::string path = Paths::RoomData(info->muid);
    // The read is asynchronous. A full room can move the owner on to the start request or into
    // play meanwhile, so those states still accept the answer.
    db->GetValue(path, [this, alive](const platform::cloud::ReadResult& result) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (currentState != State::WAIT_IN_ROOM && currentState != State::REQUEST_START &&
            currentState != State::PLAY)
            return;
        if (!result.error && result.snapshot.Exists()) {
            auto read = RoomData::Parse(result.snapshot.GetRawJsonValue());
            // An unfinished, unreadable or wrongly shaped record counts as none: control falls
            // through and new data is made and written.
            if (read && read->initialized && read->IsValidShape()) {
                info->sync.roomData = std::make_shared<RoomData>(std::move(*read));
                roomDataSynced = true;
                // The countdown belongs to the waiting state; an owner that has already moved on
                // just takes the data.
                if (currentState == State::WAIT_IN_ROOM) {
                    remainSecToSurvivalStart = SEC_OWNER_SURVIVAL_START_TIME;
                    StartCountdown();
                }
                return;
            }
        }
        // The owner's way continues from here through the creation, WriteRoomData and the
        // read-back in SubscribeRoomData to the countdown.
        taskCreateSurvivalData = StartTask(DoCreateSurvivalData([this](bool built) {
            if (built) WriteRoomData();
            else if (currentState == State::WAIT_IN_ROOM) ChangeState(State::FALLBACK_AI);
        }));
    });
}

void SurvivalMode::WriteRoomData() {
    platform::cloud::DatabaseClient* db = Db();
    if (!db || !roomData) return;
    std::weak_ptr<bool> alive = m_alive;
    db->SetRawJsonValue(Paths::RoomData(info->muid), roomData->ToJson(),
                        [this, alive](const platform::cloud::Error& error) {
                            if (auto a = alive.lock(); !a || !*a) return;
                            if (!error) {
                                // After a successful write the owner waits 0.1 s and subscribes
                                // like a guest, so it plays the stored record and starts its
                                // countdown from the same handler.
                                idTimerOwnerSyncRoomDataDelay = simpleTimer->AddTimer(0.1f, [this] {
                                    idTimerOwnerSyncRoomDataDelay = -1;
                                    SubscribeRoomData();
                                });
                                return;
                            }
                            if (currentState == State::WAIT_IN_ROOM) ChangeState(State::FALLBACK_AI);
                        });
}

// ---- the owner's countdown and the play start ---------------------------------

void SurvivalMode::StartCountdown() {
    // A running countdown is left alone. It reads the remaining time from the member each frame,
    // so a caller that changed the member has already changed the countdown.
    if (timerSurvivalStart.IsRunning()) return;
    timerSurvivalStart = StartTask(CountdownRoutine());
}

void SurvivalMode::StopCountdown() {
    if (timerSurvivalStart.IsRunning()) StopTask(timerSurvivalStart);
    timerSurvivalStart.Reset();
}

platform::Task SurvivalMode::CountdownRoutine() {
    // The frame that starts the routine is not charged, since its delta time passed before the
    // start. With 1 s left and frames of 0.4 s the values are 1, 0.6, 0.2 and -0.2, so the start
    // comes on the third frame after this one.
    bool first = true;
    while (remainSecToSurvivalStart > 0) {
        if (!first) remainSecToSurvivalStart -= platform::Time::deltaTime();
        first = false;
        if (remainSecToSurvivalStart <= 0) break;
        co_await platform::NextFrame();
    }
    // The handle is cleared first, because OwnerRequsetStart stops a running countdown and would
    // otherwise stop the very coroutine that is calling it.
    timerSurvivalStart.Reset();
    OwnerRequsetStart();
}

void SurvivalMode::OwnerRequsetStart() {
    // A full room or a takeover can bring the start forward, so the countdown is ended here to
    // keep it from asking again.
    StopCountdown();
    ChangeState(State::REQUEST_START);
}

int32_t SurvivalMode::GetAICount() const {
    const int32_t users = info && info->sync.roomState ? info->sync.roomState->userCount : 0;
    // The range gives 7 to 10 participants in all, from which the people are taken: four users
    // leave 3 to 6 AIs, one user 6 to 9. Each call draws anew, so the number used in a room is the
    // one in its room state.
    return std::max(0, platform::Random::Range(7, 11) - users);
}

void SurvivalMode::OnEnterRequestStart() {
    idTimerReqeustStartTimeout =
        simpleTimer->AddTimer(SEC_REQUEST_START_TIMEOUT, InState(State::REQUEST_START, [this] {
                                  idTimerReqeustStartTimeout = -1;
                                  ChangeState(State::FALLBACK_AI);
                              }));
    // With nobody else in the room there is no shared match to start; the player goes to the AI
    // game, and the exit handler ends the wait just armed.
    if (!info->sync.roomState || info->sync.roomState->userCount == 1) {
        ChangeState(State::FALLBACK_AI);
        return;
    }
    Call("survival-callPlayStart", {{"uid", BattleUID()}, {"muid", info->muid}, {"aiCount", GetAICount()}},
         [this](const std::string& text) {
             if (currentState != State::REQUEST_START) return;
             auto answer = FirebaseFuncResult::Parse(text);
             // Success alone does not begin the game. All devices, the owner included, enter play
             // when the room state says "play"; until then the wait keeps running.
             if (answer && answer->code == 0) return;
             LUMO_LOG_ERROR(platform::Format("[Survival][{0}] RequestPlayStart - Error:{1} ErrorMsg:{2}",
                                             StateName(currentState), answer ? answer->error : "",
                                             answer ? answer->error_msg : ""));
             ChangeState(State::FALLBACK_AI);
         });
}

void SurvivalMode::OnRoomStateChangeRequestStart() {
    if (info->sync.roomState->state == "play") ChangeState(State::PLAY);
}

void SurvivalMode::OnExitRequestStart() {
    // Leaving for play or for the fallback ends the wait in the same way, so an old timeout does
    // not linger.
    simpleTimer->KillTimer(idTimerReqeustStartTimeout);
    idTimerReqeustStartTimeout = -1;
}

// ---- PLAY -------------------------------------------------------------------

void SurvivalMode::OnEnterPlay() {
    // The changes to PLAY in this mode follow a room state that reads "play", so the optional
    // holds a value here.
    const RoomState& state = *info->sync.roomState;
    const std::string me = BattleUID();
    // The game needs the player's own entry in the room.
    if (std::find(state.userUIDs.begin(), state.userUIDs.end(), me) == state.userUIDs.end()) {
        LUMO_LOG_ERROR(platform::Format("[Survival][{0}] the room state does not list the player", StateName(currentState)));
        ChangeState(State::FALLBACK_AI);
        return;
    }
    dbPathAIState = Paths::AIStates(info->muid);
    // The participants are rebuilt from the room's list, so entries of an earlier state do not
    // stay. Only the uid is known at this point.
    info->sync.userInfos.clear();
    for (const auto& uid : state.userUIDs) {
        auto user = std::make_shared<UserInfo>();
        user->uid = uid;
        info->sync.userInfos.push_back(std::move(user));
    }
    MakeAIInfos(state.aiCount);
    // One device writes the AI states and the others listen to them. A device does one or the
    // other, not both.
    if (IsOwner()) StartUploadAIState();
    else SubscribeAIStates();
    // Last, because the game hook may run inside this call and needs the users and AIs built
    // above.
    StartWhenRoomDataIsHere();
}

void SurvivalMode::MakeAIInfos(int32_t aiCount) {
    info->sync.aiStates.aiInfos.clear();
    // Room data describes at most nine AIs, so a count of 10 gives 9 and a negative one gives
    // none.
    const int32_t count = std::clamp(aiCount, 0, RoomData::MAX_AI);
    for (int32_t i = 0; i < count; ++i) info->sync.aiStates.aiInfos.push_back(std::make_shared<AIInfo>(i));
}

// An owner that left the room before reading its own record back plays the
// record it wrote; one still creating it starts when it is done.
void SurvivalMode::StartWhenRoomDataIsHere() {
    if (!info->sync.roomData && roomData && roomData->initialized) info->sync.roomData = roomData;
    if (info->sync.roomData) {
        StartSurvival();
        return;
    }
    // The lambda captures nothing and takes the object as a parameter. Parameters are kept in the
    // coroutine's frame, whereas captures would live in the temporary lambda and be gone after the
    // first suspension.
    StartTask([](SurvivalMode* self) -> platform::Task {
        co_await platform::WaitUntil([self] {
            // Leaving play also ends the wait; the test after it tells the two outcomes apart
            // before the data is used.
            return self->currentState != State::PLAY || (self->roomData && self->roomData->initialized);
        });
        if (self->currentState != State::PLAY) co_return;
        self->info->sync.roomData = self->roomData;
        self->StartSurvival();
    }(this));
}

void SurvivalMode::OnRoomStateChangePlay() {
    const RoomState& state = *info->sync.roomState;
    // info->owner still names the previous owner here, and the comparison depends on it. It is
    // updated between stopping the old owner's uploads and starting the new owner's.
    if (state.owner == info->owner) return;
    const std::string me = BattleUID();
    if (info->owner == me) StopUploadAIState();
    info->owner = state.owner;
    if (state.owner == me) {
        // The new owner stops listening before it writes to the same path, or its own uploads
        // would come back to it as received states.
        subscriber->Unsubscribe(dbPathAIState);
        StartUploadAIState();
    }
}

void SurvivalMode::OnExitPlay() {
    if (IsOwner()) StopUploadAIState();
    subscriber->Unsubscribe(dbPathAIState);
}

void SurvivalMode::StartSurvival() {
    // Both the room match and the AI fallback arrive here once users, AIs and room data are ready.
    if (Hooks().HideLoading) Hooks().HideLoading();
    // The lobby hears of the match once.
    if (auto callback = std::move(callbackSurvivalMatch)) {
        // A moved-from std::function has no defined content, so it is emptied explicitly. Doing so
        // before the call keeps a new callback that the listener may set by starting another
        // match.
        callbackSurvivalMatch = nullptr;
        callback(MatchResultCode::MATCH_SUCCESS);
    }
    info->undoPrice = AppDataMgr::isExist() ? AppDataMgr::Instance().battleConfig.survival.undo : 0;
    if (Hooks().PlaySurvival) Hooks().PlaySurvival(*this);
}

// ---- AI states --------------------------------------------------------------

void SurvivalMode::StartUploadAIState() {
    // One routine at a time: a second would write the same node in parallel.
    if (taskUploadAIState.IsRunning()) return;
    taskUploadAIState = StartTask(UploadAIStateRoutine());
}

void SurvivalMode::StopUploadAIState() {
    if (taskUploadAIState.IsRunning()) StopTask(taskUploadAIState);
    taskUploadAIState.Reset();
}

platform::Task SurvivalMode::UploadAIStateRoutine() {
    std::weak_ptr<bool> alive = m_alive;
    while (true) {
        // The routine ends itself when the ownership has gone, and clears its handle so that a
        // later takeover can start it again.
        if (!IsOwner()) {
            taskUploadAIState.Reset();
            co_return;
        }
        // A write still in flight is waited for frame by frame, so two uploads do not overlap and
        // an older one cannot land after a newer one.
        if (syncingAI) {
            co_await platform::NextFrame();
            continue;
        }
        co_await platform::WaitSeconds(UPLOAD_AI_STATE_DURATION);
        platform::cloud::DatabaseClient* db = Db();
        // Ownership or the database may have changed during the wait. Going back to the top ends
        // the routine for a former owner, while a missing database just costs another period.
        if (!IsOwner() || !db) continue;
        // Set before the call: if the answer came at once, setting it afterwards would leave the
        // flag on and block the uploads that follow.
        syncingAI = true;
        db->SetRawJsonValue(dbPathAIState, info->sync.aiStates.ToJson(), [this, alive](const platform::cloud::Error& error) {
            if (auto a = alive.lock(); !a || !*a) return;
            syncingAI = false;
            if (error) LUMO_LOG_ERROR("AI 정보 업로드 실패");
        });
        co_await platform::NextFrame();
    }
}

void SurvivalMode::SubscribeAIStates() {
    subscriber->Subscribe(dbPathAIState,
                          [this](const platform::cloud::ValueChangedEvent& event) { OnValueChangeAiStates(event); });
}

void SurvivalMode::OnValueChangeAiStates(const platform::cloud::ValueChangedEvent& event) {
    if (event.error) {
        LUMO_LOG_ERROR("[SurvivalMode] OnValueChangeAiStates : " + event.error.message);
        return;
    }
    // Without room data the received hit points could not be bounded by the AI's progress, so the
    // update is dropped.
    if (!event.snapshot.Exists() || !info || !info->sync.roomData) return;
    auto received = Battle::Survival::AIStates::Parse(event.snapshot.GetRawJsonValue());
    if (!received) return;
    auto& local = info->sync.aiStates.aiInfos;
    // States are matched by position, and ApplyReceived refuses a pair whose indexAI differs. With
    // 6 local AIs and 9 received, the last three are ignored.
    const size_t count = std::min(local.size(), received->aiInfos.size());
    for (size_t i = 0; i < count; ++i) {
        if (local[i] && received->aiInfos[i]) local[i]->ApplyReceived(*received->aiInfos[i], *info->sync.roomData);
    }
    // Listeners are told once, after the whole batch, so they see one consistent set of states.
    if (OnAiStatesChanged) OnAiStatesChanged();
}

// ---- heartbeat and rank -------------------------------------------------------

void SurvivalMode::RequestHeartBeat(float hp, std::function<void(bool ok)> OnFinished) {
    if (currentState != State::PLAY || !info) {
        // Outside play nothing is sent; the caller still hears, so its
        // in-flight flag never stays set.
        if (OnFinished) OnFinished(false);
        return;
    }
    // The answer is written to the match it was asked for, even if a new join has replaced info in
    // the meantime.
    auto kept = info;
    Call("survival-callHeartBeat", {{"uid", BattleUID()}, {"muid", info->muid}, {"hp", hp}},
         [kept, OnFinished = std::move(OnFinished)](const std::string& text) {
             auto answer = SurvivalRankResult::Parse(text);
             // A failed or unreadable answer changes neither rank nor death, so the last good
             // values stay.
             const bool ok = answer && answer->code == 0;
             if (ok) {
                 kept->isDead = answer->isDead;
                 kept->rank = answer->rank;
             }
             if (OnFinished) OnFinished(ok);
         });
}

void SurvivalMode::RequestGetRank(std::function<void(std::optional<SurvivalRankResult>)> OnFinished) {
    // The caller gets an empty result both without a match and for an unreadable answer, so it has
    // one failure case to handle.
    if (!info) {
        if (OnFinished) OnFinished(std::nullopt);
        return;
    }
    Call("survival-callGetRank", {{"uid", BattleUID()}, {"muid", info->muid}},
         [OnFinished = std::move(OnFinished)](const std::string& text) {
             if (OnFinished) OnFinished(SurvivalRankResult::Parse(text));
         });
}

void SurvivalMode::RequestSetAiDead(int32_t indexAi) {
    if (!info) return;
    Call("survival-callSetAiDead", {{"uid", BattleUID()}, {"muid", info->muid}, {"indexAi", indexAi}}, {});
}

int32_t SurvivalMode::RankByHitPoints(const Battle::Survival::SyncInfo& sync, const std::string& uid) {
    // A uid that is not in the list counts as 0, which puts everybody still alive above it.
    float mine = 0;
    for (const auto& user : sync.userInfos)
        if (user && user->uid == uid) mine = user->hp;
    // The rank is one more than the number of others with strictly more hit points. With 40
    // against 60, 50, 40 and 10 it is 3: a tie does not push the player down.
    int32_t rank = 1;
    for (const auto& ai : sync.aiStates.aiInfos)
        if (ai && ai->hp > mine) ++rank;
    for (const auto& user : sync.userInfos)
        if (user && user->uid != uid && user->hp > mine) ++rank;
    return rank;
}

void SurvivalMode::CalcFinalRankByLocalData() {
    if (info) info->rank = RankByHitPoints(info->sync, BattleUID());
}

// ---- WAIT_RESULT, RESULT ------------------------------------------------------

// In a room the server's rank (from the hit points it holds, each bounded by
// what the game allows) stands; this device's own reckoning is used only when
// the server does not answer within its wait.
void SurvivalMode::OnEnterWaitResult() {
    const bool owner = IsOwner();
    if (owner) StopUploadAIState();
    // All earlier waits go first; done after the next step, this would kill the rank wait as well.
    simpleTimer->KillAllTimer();
    subscriber->UnsubscribeAll();
    // This single wait spans the last upload, the final heartbeat and the rank request. Their
    // later answers find another state and are ignored.
    idTimerGetRankTimeout = simpleTimer->AddTimer(SEC_GET_RANK_TIMEOUT, InState(State::WAIT_RESULT, [this] {
                                                      idTimerGetRankTimeout = -1;
                                                      CalcFinalRankByLocalData();
                                                      ChangeState(State::RESULT);
                                                  }));
    // Only an owner still alive (the last one in) writes them once more: an
    // owner at 0 tells its end at once, since the others' ranks wait on it.
    if (owner && info && Db() && OwnHp() > 0) {
        StartTask(UploadLastAIStates());
        return;
    }
    TellOwnEndThenAskRank();
}

float SurvivalMode::OwnHp() const {
    if (info)
        for (const auto& user : info->sync.userInfos)
            if (user && user->uid == BattleUID()) return user->hp;
    // A player who is not listed counts as alive, so no end at 0 is reported for it.
    return 1;
}

// The owner's AI states on the server are up to one upload period old, and
// the server ranks by them: an AI this device saw die since would still stand
// above the last one alive, ranked second. So they are written once more,
// after any write in flight (a later answer could undo it), before the rank.
platform::Task SurvivalMode::UploadLastAIStates() {
    std::weak_ptr<bool> alive = m_alive;
    // The rank wait may run out while the earlier write is still in flight, so leaving the state
    // also ends this wait. Nothing is written then, because the result is already settled.
    co_await platform::WaitUntil([this] { return !syncingAI || currentState != State::WAIT_RESULT; });
    if (currentState != State::WAIT_RESULT) co_return;
    platform::cloud::DatabaseClient* db = Db();
    // Without a database the upload is skipped, but the rank is still asked for.
    if (!db || !info) {
        TellOwnEndThenAskRank();
        co_return;
    }
    syncingAI = true;
    db->SetRawJsonValue(dbPathAIState, info->sync.aiStates.ToJson(), [this, alive](const platform::cloud::Error& error) {
        if (auto a = alive.lock(); !a || !*a) return;
        syncingAI = false;
        if (error) LUMO_LOG_ERROR("AI 정보 업로드 실패");
        // A failed write does not hold up the result; the rank is then taken from what the server
        // has.
        if (currentState == State::WAIT_RESULT) TellOwnEndThenAskRank();
    });
}

// A player whose game ended at 0 hit points (dead, or the last stage
// cleared) has left play before its heartbeat could say so: the server
// hears the 0 first, so its ranks (this one and everyone else's) count
// the player out at once rather than at its last beat's hit points.
void SurvivalMode::TellOwnEndThenAskRank() {
    // The content of the heartbeat's answer is not looked at: even when it failed, the rank
    // request follows as long as the result is still awaited.
    if (OwnHp() <= 0) {
        Call("survival-callHeartBeat", {{"uid", BattleUID()}, {"muid", info->muid}, {"hp", 0.0f}},
             [this](const std::string&) {
                 if (currentState == State::WAIT_RESULT) AskFinalRank();
             });
        return;
    }
    AskFinalRank();
}

// The game is lost with hit points left. The server counts a person who
// leaves play out (at 0) from its exit on, so the rank reckoned here counts
// the player out too: everyone still alive ranks above it, on this device as
// on the others.
void SurvivalMode::TimeOutLose() {
    if (info)
        for (const auto& user : info->sync.userInfos)
            if (user && user->uid == BattleUID()) user->SetHP(0);
    ChangeState(State::QUIT);
}

void SurvivalMode::AskFinalRank() {
    RequestGetRank([this](std::optional<SurvivalRankResult> answer) {
        // The wait may have settled the rank already; a late answer must not change a result that
        // is on show.
        if (currentState != State::WAIT_RESULT) return;
        simpleTimer->KillTimer(idTimerGetRankTimeout);
        idTimerGetRankTimeout = -1;
        // A rank is believed only within the number of participants. With 2 users and 6 AIs, 1 to
        // 8 is accepted, while 0 or 9 falls back to the local reckoning.
        const int32_t participants = static_cast<int32_t>(info->sync.userInfos.size() + info->sync.aiStates.aiInfos.size());
        if (answer && answer->code == 0 && answer->rank >= 1 && answer->rank <= std::max(participants, 1))
            info->rank = answer->rank;
        else
            CalcFinalRankByLocalData();
        ChangeState(State::RESULT);
    });
}

void SurvivalMode::OnEnterResult() {
    if (Hooks().OnGetFinalRankSuccess) Hooks().OnGetFinalRankSuccess(*this);
}

// ---- FALLBACK_AI and leaving --------------------------------------------------

void SurvivalMode::OnEnterFallbackAI() {
    if (!info) info = std::make_shared<SurvivalInfo>();
    info->isVersusAI = true;
    // The clean-up must come before the AI game is prepared, because it stops all tasks and would
    // stop the creation of the stages too. It also leaves the room, if there was one.
    ClearSurvivalMode();
    ReadyForVsAI();
}

void SurvivalMode::ClearSurvivalMode() {
    subscriber->UnsubscribeAll();
    simpleTimer->KillAllTimer();
    StopAllTasks();
    // The handles are cleared after the stop so that later checks do not find tasks of the match
    // that has ended.
    timerSurvivalStart.Reset();
    taskUploadAIState.Reset();
    taskCreateSurvivalData.Reset();
    // The flag may be set by a write whose answer is still pending; left on, it would hold back
    // the uploads of the next match.
    syncingAI = false;
    // This comes after StopAllTasks because the call runs as a task of this component itself and
    // would be stopped with the rest.
    if (info && !info->muid.empty()) Call("survival-callExitRoom", {{"uid", BattleUID()}, {"muid", info->muid}}, {});
}

void SurvivalMode::ReadyForVsAI() {
    // The AI game uses the same records as a room match, filled in locally with this player as
    // owner and only user, so the game started from them needs no separate path.
    if (!info->sync.roomState) info->sync.roomState = RoomState{};
    RoomState& state = *info->sync.roomState;
    const std::string me = BattleUID();
    state.state = "play";
    state.owner = me;
    state.userCount = 1;
    state.userUIDs = {me};
    // Counted after userCount is set to 1, which gives 6 to 9 AIs and stays within MAX_AI.
    state.aiCount = GetAICount();

    auto user = std::make_shared<UserInfo>();
    user->uid = me;
    user->name = NickName();
    info->sync.userInfos = {user};
    MakeAIInfos(state.aiCount);

    // Stages are reused in order of readiness: those read from the room, then those this device
    // finished making. Without either, they are made now.
    if (info->sync.roomData && !info->sync.roomData->stages.empty()) {
        StartSurvival();
        return;
    }
    // A creation cut short by the clean-up leaves its record uninitialized, so a half-filled one
    // is not played.
    if (roomData && roomData->initialized) {
        info->sync.roomData = roomData;
        StartSurvival();
        return;
    }
    taskCreateSurvivalData = StartTask(DoCreateSurvivalData([this](bool built) {
        // The player may have left while the stages were being dealt; nothing is started or
        // reported then.
        if (currentState != State::FALLBACK_AI) return;
        if (!built) return RoomDataFailed();
        info->sync.roomData = roomData;
        StartSurvival();
    }));
}

// Not even a game against the AIs can be dealt: the match ends and the
// matching overlay goes, leaving the player where the match was asked for.
void SurvivalMode::RoomDataFailed() {
    LUMO_LOG_ERROR("[Survival] no room data could be made: the match ends");
    ChangeState(State::QUIT);
    if (Hooks().HideLoading) Hooks().HideLoading();
}

platform::cloud::DatabaseClient* SurvivalMode::Db() const { return firebaseDB; }
