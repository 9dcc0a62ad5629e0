// Survival: rooms of up to ten people ("survival/{muid}/roomState", a user
// node per person under "survival/{muid}/user/{uid}"), under "Dev/" in
// developer mode. What the server alone keeps (the last heartbeat of each
// person, the dead AIs, the open rooms) lives under "_battle", which no
// client reads.
//
// Room phases: "open" (people join; the first is the owner) -> "full" (no
// seat left) -> "play" (the owner started it with 7 to 10 participants in
// all). A person who leaves before play gives up the seat; in play the
// person dies. Ownership passes to the next person still in the room.
//
// No room outlives its game: one not in play by its open deadline is
// removed, and one in play a while after its last person went out (the
// silence watch judges those who stop beating). Every write is checked: a
// call whose write failed is refused, a deadline's work is tried again.

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "backend/battle/BattleFunctions.h"
#include "backend/server/Auth.h"
#include "backend/server/BattleLedger.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/DatabasePath.h"

namespace backend::battle {
namespace {

using nlohmann::json;
using platform::cloud::CallContext;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;
using platform::cloud::Reply;

bool Contains(const json& list, const std::string& uid) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const json& v) { return v.is_string() && v.get<std::string>() == uid; });
}

struct Survival : std::enable_shared_from_this<Survival> {
    Survival(Scheduler& s, SurvivalOptions o) : scheduler(s), options(o) {}
    Scheduler& scheduler;
    SurvivalOptions options;
    std::map<std::string, uint64_t> timers;  // room path ("[Dev/]survival/{muid}") -> its pending deadline

    static std::string Room(const CallContext& ctx, const std::string& muid) { return ctx.Path("survival/" + muid); }
    static std::string Private(const CallContext& ctx, const std::string& muid) {
        return "_battle/" + ctx.Path("survival/" + muid);
    }
    static std::string OpenIndex(const CallContext& ctx) { return "_battle/" + ctx.Path("survivalOpen"); }
    // The room each person last joined, so that a repeated join finds it after it filled.
    static std::string Seat(const CallContext& ctx, const std::string& uid) {
        return "_battle/" + ctx.Path("survivalSeat/" + uid);
    }

    // The room state of `muid` when the caller is in it; else the reply is sent.
    std::optional<json> StateOfCaller(const CallContext& ctx, const json& params, const Reply& reply) {
        const std::string muid = Text(params, "muid");
        if (!platform::cloud::IsValidKey(muid)) {
            Refuse(reply, ErrorCode::InvalidArgument, ctx.functionName + ": missing parameter muid");
            return std::nullopt;
        }
        json state = ctx.database.Get(Room(ctx, muid) + "/roomState");
        if (!state.is_object()) {
            Refuse(reply, ErrorCode::NotFound, ctx.functionName + ": no room " + muid);
            return std::nullopt;
        }
        if (!Contains(state.value("userUIDs", json()), ctx.callerId)) {
            Refuse(reply, ErrorCode::PermissionDenied, ctx.functionName + ": the caller is not in room " + muid);
            return std::nullopt;
        }
        return state;
    }

    static float Hp(const json& node) { return node.is_object() ? node.value("hp", 0.0f) : 0.0f; }

    Error RankOf(const CallContext& ctx, const std::string& muid, const json& state, int& rank) {
        const std::string room = Room(ctx, muid);
        const json users = ctx.database.Get(room + "/user");
        const float mine = Hp(users.value(ctx.callerId, json()));
        // One who is out of play keeps the place it went out at: those out
        // after it stand at 0 as well but rank below it, however late it asks.
        const bool out = mine <= 0 && state.value("state", "") == "play";
        const std::string place = Private(ctx, muid) + "/place/" + ctx.callerId;
        if (const json kept = out ? ctx.database.Get(place) : json(); kept.is_number_integer()) {
            rank = kept.get<int>();
            return {};
        }
        rank = 1;
        for (const auto& uid : state.value("userUIDs", json::array())) {
            if (uid.is_string() && uid != ctx.callerId && Hp(users.value(uid.get<std::string>(), json())) > mine) ++rank;
        }
        const json ai = ctx.database.Get(room + "/ai/aiInfos");
        const json dead = ctx.database.Get(Private(ctx, muid) + "/deadAi");
        if (ai.is_array()) {
            const int count = state.value("aiCount", 0);
            for (int i = 0; i < static_cast<int>(ai.size()) && i < count; ++i) {
                const bool killed = dead.is_object() && dead.contains(std::to_string(i));
                if (!killed && Hp(ai[i]) > mine) ++rank;
            }
        }
        if (out) return ctx.database.Set(place, rank);
        return {};
    }

    // Ownership passes to the first person after `leaving` who is still playing: alive, not
    // gone, and in play beating within the silence limit (a device that has finished or gone
    // quiet uploads no AI states). Nobody such: no owner.
    std::string NextOwner(const json& state, const json& users, const json& beats, double now,
                          const std::string& leaving) const {
        const bool inPlay = state.value("state", "") == "play";
        for (const auto& uid : state.value("userUIDs", json::array())) {
            if (!uid.is_string() || uid == leaving) continue;
            const std::string id = uid.get<std::string>();
            const json& user = users.value(id, json());
            if (!user.is_object() || Hp(user) <= 0) continue;
            if (user.value("state", "") == "exit" || user.value("state", "") == "dead") continue;
            if (inPlay) {
                const json last = beats.is_object() ? beats.value(id, json()) : json();
                if (!last.is_number() || now - last.get<double>() > options.silentDeadSeconds) continue;
            }
            return id;
        }
        return {};
    }
    std::string NextOwner(Database& db, const CallContext& ctx, const std::string& muid, const json& state,
                          const std::string& leaving) const {
        return NextOwner(state, db.Get(Room(ctx, muid) + "/user"), db.Get(Private(ctx, muid) + "/beat"),
                         scheduler.Wall(), leaving);
    }

    Error Kill(Database& db, const std::string& room, const std::string& uid, const char* why) {
        return db.Update(room + "/user/" + uid, {{"hp", 0}, {"state", why}});
    }

    // Where a room's server-side records live, from its path "[Dev/]survival/{muid}".
    static std::string DirOf(const std::string& room) { return room.rfind("Dev/", 0) == 0 ? "Dev/" : ""; }
    static std::string MuidOf(const std::string& room) { return room.substr(room.rfind('/') + 1); }
    static std::string OpenEntry(const std::string& room) {
        return "_battle/" + DirOf(room) + "survivalOpen/" + MuidOf(room);
    }
    static std::string SeatOf(const std::string& room, const std::string& uid) {
        return "_battle/" + DirOf(room) + "survivalSeat/" + uid;
    }

    // A room's pending deadline, kept in its private node so that a restart arms it again:
    // "_battle/[Dev/]survival/{muid}/timer" = {"kind": "open" (removed unless in play) or
    // "remove", "at": wall-clock seconds}. Armed in this process even when storing it failed.
    Error Arm(Database& db, const std::string& room, double seconds, const std::string& kind, bool keep = true) {
        Disarm(room);
        timers[room] = scheduler.After(seconds, [weak = weak_from_this(), &db, room, kind] {
            auto self = weak.lock();
            if (!self) return;
            self->timers.erase(room);
            // The seats and the open entry are read again with the room: its removal clears them.
            std::vector<std::string> paths = {room, "_battle/" + room, OpenEntry(room)};
            for (const auto& uid : db.Get(room + "/roomState/userUIDs"))
                if (uid.is_string() && platform::cloud::IsValidKey(uid.get<std::string>()))
                    paths.push_back(SeatOf(room, uid.get<std::string>()));
            Error failed;
            const bool stored = self->scheduler.RunShared(DirOf(room) + "survival", paths, [self, &db, room, kind, &failed] {
                if (self->timers.contains(room)) return;  // armed anew meanwhile
                const json state = db.Get(room + "/roomState");
                const bool inPlay = state.is_object() && state.value("state", "") == "play";
                if (kind == "open" && inPlay) return;  // the silence watch has it
                failed = self->RemoveRoom(db, room);
            });
            // The work not done or not stored: tried again in a moment.
            if ((!stored || failed) && !self->timers.contains(room)) self->Arm(db, room, 1, kind, false);
        });
        if (keep) return db.Set("_battle/" + room + "/timer", {{"kind", kind}, {"at", scheduler.Wall() + seconds}});
        return {};
    }
    void Disarm(const std::string& room) {
        if (auto it = timers.find(room); it != timers.end()) {
            scheduler.Cancel(it->second);
            timers.erase(it);
        }
    }

    // The room gone: its node, its private node with the deadline, its open entry and the
    // seats that still name it.
    Error RemoveRoom(Database& db, const std::string& room) {
        Disarm(room);
        const json uids = db.Get(room + "/roomState/userUIDs");
        if (Error error = db.Remove(room)) return error;
        if (!db.Get(OpenEntry(room)).is_null())
            if (Error error = db.Remove(OpenEntry(room))) return error;
        for (const auto& uid : uids.is_array() ? uids : json::array()) {
            if (!uid.is_string() || !platform::cloud::IsValidKey(uid.get<std::string>())) continue;
            if (db.Get(SeatOf(room, uid.get<std::string>())) == MuidOf(room))
                if (Error error = db.Remove(SeatOf(room, uid.get<std::string>()))) return error;
        }
        return db.Remove("_battle/" + room);
    }

    // In play, a person whose heartbeat stopped is dead. The beats are Unix seconds, so that
    // the watch holds across a restart and on every server sharing the database. Once nobody
    // is left in play, the room's removal is armed and the watch ends; a pass whose writes
    // failed is made again a second later.
    void WatchSilence(Database& db, std::string room, std::string privatePath) {
        scheduler.After(1, [weak = weak_from_this(), &db, room, privatePath] {
            auto self = weak.lock();
            if (!self) return;
            const std::string lock = (room.rfind("Dev/", 0) == 0 ? "Dev/" : "") + std::string("survival");
            bool again = true;
            const bool stored = self->scheduler.RunShared(lock, {room, privatePath}, [self, &db, room, privatePath, &again] {
                json state = db.Get(room + "/roomState");
                if (!state.is_object() || state.value("state", "") != "play") {
                    again = false;
                    return;
                }
                const json beats = db.Get(privatePath + "/beat");
                const double now = self->scheduler.Wall();
                bool anyAlive = false;
                for (const auto& uid : state.value("userUIDs", json::array())) {
                    if (!uid.is_string()) continue;
                    const std::string id = uid.get<std::string>();
                    if (Hp(db.Get(room + "/user/" + id)) <= 0) continue;
                    const json last = beats.is_object() ? beats.value(id, json()) : json();
                    if (last.is_number() && now - last.get<double>() <= self->options.silentDeadSeconds) {
                        anyAlive = true;
                        continue;
                    }
                    if (self->Kill(db, room, id, "dead")) return;
                    // A silent owner (its device gone) hands the room on, so the AI
                    // states go on being written.
                    if (state.value("owner", "") == id) {
                        state["owner"] = self->NextOwner(state, db.Get(room + "/user"), beats, now, id);
                        if (db.Update(room + "/roomState", {{"owner", state["owner"]}})) return;
                    }
                }
                if (!anyAlive && !self->Arm(db, room, self->options.keepSeconds, "remove")) again = false;
            });
            if (again || !stored) self->WatchSilence(db, room, privatePath);
        });
    }

    // At start: the rooms a former run left in play are watched again (unless only their
    // removal was due), the other rooms' deadlines armed again, and a room left without one
    // given its open deadline from now.
    void Resume(Database& db) {
        for (const std::string dir : {"", "Dev/"}) {
            const json rooms = db.Get(dir + "survival");
            const json kept = db.Get("_battle/" + dir + "survival");
            if (rooms.is_object()) {
                for (const auto& [muid, node] : rooms.items()) {
                    const std::string room = dir + "survival/" + muid;
                    const json own = kept.is_object() ? kept.value(muid, json()) : json();
                    const json timer = own.is_object() ? own.value("timer", json()) : json();
                    const bool timed = timer.is_object() && timer.value("kind", json()).is_string() &&
                                       timer.value("at", json()).is_number();
                    const json state = node.is_object() ? node.value("roomState", json()) : json();
                    const bool inPlay = state.is_object() && state.value("state", json()) == "play";
                    if (timed && (!inPlay || timer["kind"] == "remove"))
                        Arm(db, room, std::max(0.0, timer["at"].get<double>() - scheduler.Wall()),
                            timer["kind"].get<std::string>(), false);
                    else if (inPlay)
                        WatchSilence(db, room, "_battle/" + room);
                    else
                        Arm(db, room, options.openSeconds, "open");
                }
            }
            // What a room removed halfway left behind.
            if (kept.is_object())
                for (const auto& [muid, unused] : kept.items())
                    if (!rooms.is_object() || !rooms.contains(muid)) Arm(db, dir + "survival/" + muid, 0, "remove", false);
        }
    }

    // A write that failed: the call is refused, which the device takes for a failed match step.
    static void Failed(const Reply& reply, const CallContext& ctx, const Error& error) {
        Refuse(reply, ErrorCode::WriteFailed, ctx.functionName + ": not stored: " + error.message);
    }

    void Register(platform::cloud::Functions& f) {
        auto keep = shared_from_this();
        f.Register("survival-callJoinRoom", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            Database& db = ctx.database;
            // A repeat while the room joined is still gathering (open or full) answers that room.
            if (const json seat = db.Get(Seat(ctx, ctx.callerId)); seat.is_string()) {
                const json state = db.Get(Room(ctx, seat.get<std::string>()) + "/roomState");
                const std::string phase = state.is_object() ? state.value("state", "") : "";
                if ((phase == "open" || phase == "full") && Contains(state.value("userUIDs", json()), ctx.callerId))
                    return Ok(reply, 0, {{"muid", seat}});
            }
            const json open = db.Get(OpenIndex(ctx));
            std::string muid;
            if (open.is_object()) {
                for (const auto& [id, unused] : open.items()) {
                    const json state = db.Get(Room(ctx, id) + "/roomState");
                    if (!state.is_object() || state.value("state", "") != "open") {
                        if (Error error = db.Remove(OpenIndex(ctx) + "/" + id)) return Failed(reply, ctx, error);
                        continue;
                    }
                    if (Contains(state.value("userUIDs", json()), ctx.callerId)) return Ok(reply, 0, {{"muid", id}});
                    if (muid.empty() && state.value("userCount", 0) < options.maxUsers) muid = id;
                }
            }
            json state;
            const bool made = muid.empty();
            if (made) {
                muid = RandomHex(10);
                state = {{"state", "open"}, {"owner", ctx.callerId}, {"userCount", 0}, {"aiCount", 0},
                         {"userUIDs", json::array()}};
                if (Error error = db.Set(OpenIndex(ctx) + "/" + muid, true)) return Failed(reply, ctx, error);
            } else {
                state = db.Get(Room(ctx, muid) + "/roomState");
            }
            state["userUIDs"].push_back(ctx.callerId);
            state["userCount"] = state["userUIDs"].size();
            if (state["userCount"].get<int>() >= options.maxUsers) {
                state["state"] = "full";
                if (Error error = db.Remove(OpenIndex(ctx) + "/" + muid)) return Failed(reply, ctx, error);
            }
            const std::string room = Room(ctx, muid);
            if (Error error = db.Set(room + "/user/" + ctx.callerId,
                                     {{"uid", ctx.callerId}, {"hp", 50}, {"rank", 0},
                                      {"name", CleanName(Text(params, "userName"))}, {"state", ""}, {"indexStage", 0}}))
                return Failed(reply, ctx, error);
            if (Error error = db.Set(room + "/roomState", state)) return Failed(reply, ctx, error);
            if (Error error = db.Set(Seat(ctx, ctx.callerId), muid)) return Failed(reply, ctx, error);
            if (made)
                if (Error error = Arm(db, room, options.openSeconds, "open")) return Failed(reply, ctx, error);
            // Back in: a later exit counts.
            if (!db.Get(Private(ctx, muid) + "/left/" + ctx.callerId).is_null())
                if (Error error = db.Remove(Private(ctx, muid) + "/left/" + ctx.callerId)) return Failed(reply, ctx, error);
            Ok(reply, 0, {{"muid", muid}});
        }, "uid");

        f.Register("survival-callPlayStart", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            if (state->value("owner", "") != ctx.callerId)
                return Refuse(reply, ErrorCode::PermissionDenied, "only the room owner starts the game");
            const std::string phase = state->value("state", "");
            if (phase == "play") return Ok(reply, 0);  // a repeat
            const auto it = params.find("aiCount");
            if (it == params.end() || !it->is_number_integer())
                return Refuse(reply, ErrorCode::InvalidArgument, "aiCount is an integer");
            const int users = state->value("userCount", 0);
            const int ai = it->get<int>();
            if (ai < 0 || users + ai < options.minParticipants || users + ai > options.maxParticipants)
                return Refuse(reply, ErrorCode::InvalidArgument, "7 to 10 participants in all");
            const std::string muid = Text(params, "muid");
            Database& db = ctx.database;
            const double now = scheduler.Wall();
            json beats = json::object();
            for (const auto& uid : (*state)["userUIDs"]) beats[uid.get<std::string>()] = now;
            // The open deadline gives way to the silence watch.
            Disarm(Room(ctx, muid));
            if (Error error = db.Update(Private(ctx, muid), {{"beat", beats}, {"playAt", now}, {"timer", nullptr}}))
                return Failed(reply, ctx, error);
            if (!db.Get(OpenIndex(ctx) + "/" + muid).is_null())
                if (Error error = db.Remove(OpenIndex(ctx) + "/" + muid)) return Failed(reply, ctx, error);
            if (Error error = db.Update(Room(ctx, muid) + "/roomState", {{"state", "play"}, {"aiCount", ai}}))
                return Failed(reply, ctx, error);
            // Each person's seat in a room that starts is a battle.
            for (const auto& uid : (*state)["userUIDs"])
                if (Error error = RecordBattle(db, uid.get<std::string>(), "survival-" + muid, static_cast<int64_t>(now * 1000)))
                    return Failed(reply, ctx, error);
            WatchSilence(db, Room(ctx, muid), Private(ctx, muid));
            Ok(reply, 0);
        }, "uid");

        f.Register("survival-callHeartBeat", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            if (state->value("state", "") != "play") return Ok(reply, 1, {{"isDead", false}, {"rank", 0}});
            const auto it = params.find("hp");
            if (it == params.end() || !it->is_number()) return Refuse(reply, ErrorCode::InvalidArgument, "hp is a number");
            const std::string muid = Text(params, "muid");
            const std::string userPath = Room(ctx, muid) + "/user/" + ctx.callerId;
            const std::string beatPath = Private(ctx, muid) + "/beat/" + ctx.callerId;
            Database& db = ctx.database;
            const double now = scheduler.Wall();
            const float current = Hp(db.Get(userPath));
            float hp = std::clamp(it->get<float>(), 0.0f, 100.0f);
            if (current <= 0) {
                hp = 0;  // the dead stay dead
            } else if (hp > current) {
                const json last = db.Get(beatPath);
                const double since = last.is_number() ? std::max(0.0, now - last.get<double>()) : 0.0;
                hp = std::min(hp, static_cast<float>(current + options.healPerSecond * since + options.healAllowance));
            }
            if (Error error = db.Set(beatPath, now)) return Failed(reply, ctx, error);
            if (Error error = db.Update(userPath, {{"hp", hp}, {"state", hp <= 0 ? "dead" : ""}}))
                return Failed(reply, ctx, error);
            // An owner whose game ends at 0 uploads no more AI states: the room passes on.
            if (hp <= 0 && current > 0 && state->value("owner", "") == ctx.callerId) {
                (*state)["owner"] = NextOwner(db, ctx, muid, *state, ctx.callerId);
                if (Error error = db.Update(Room(ctx, muid) + "/roomState", {{"owner", (*state)["owner"]}}))
                    return Failed(reply, ctx, error);
            }
            int rank = 0;
            if (Error error = RankOf(ctx, muid, *state, rank)) return Failed(reply, ctx, error);
            if (Error error = db.Set(userPath + "/rank", rank)) return Failed(reply, ctx, error);
            Ok(reply, 0, {{"isDead", hp <= 0}, {"rank", rank}});
        }, "uid");

        f.Register("survival-callGetRank", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            const std::string muid = Text(params, "muid");
            const std::string userPath = Room(ctx, muid) + "/user/" + ctx.callerId;
            const float hp = Hp(ctx.database.Get(userPath));
            int rank = 0;
            if (Error error = RankOf(ctx, muid, *state, rank)) return Failed(reply, ctx, error);
            // The rank answered stays with the person.
            if (Error error = ctx.database.Set(userPath + "/rank", rank)) return Failed(reply, ctx, error);
            Ok(reply, 0, {{"isDead", hp <= 0}, {"rank", rank}});
        }, "uid");

        f.Register("survival-callSetAiDead", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            if (state->value("owner", "") != ctx.callerId)
                return Refuse(reply, ErrorCode::PermissionDenied, "only the room owner reports AI deaths");
            const auto it = params.find("indexAi");
            if (it == params.end() || !it->is_number_integer() || it->get<int>() < 0 ||
                it->get<int>() >= state->value("aiCount", 0))
                return Refuse(reply, ErrorCode::InvalidArgument, "indexAi is an AI of the room");
            if (Error error = ctx.database.Set(Private(ctx, Text(params, "muid")) + "/deadAi/" +
                                                   std::to_string(it->get<int>()), true))
                return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");

        f.Register("survival-callExitRoom", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            // A repeat after the seat was given up answers as the first call did.
            if (const std::string muid = Text(params, "muid"); platform::cloud::IsValidKey(muid) &&
                ctx.database.Get(Private(ctx, muid) + "/left/" + ctx.callerId) == json(true))
                return Ok(reply, 0);
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            const std::string muid = Text(params, "muid");
            const std::string room = Room(ctx, muid);
            Database& db = ctx.database;
            json next = *state;
            if (state->value("owner", "") == ctx.callerId) next["owner"] = NextOwner(db, ctx, muid, *state, ctx.callerId);
            if (state->value("state", "") == "play") {
                // In play the person stays listed, dead.
                if (Error error = Kill(db, room, ctx.callerId, "exit")) return Failed(reply, ctx, error);
            } else {
                json kept = json::array();
                for (const auto& uid : (*state)["userUIDs"])
                    if (uid != ctx.callerId) kept.push_back(uid);
                next["userUIDs"] = kept;
                next["userCount"] = kept.size();
                if (Error error = db.Remove(room + "/user/" + ctx.callerId)) return Failed(reply, ctx, error);
                if (Error error = db.Set(Private(ctx, muid) + "/left/" + ctx.callerId, true))
                    return Failed(reply, ctx, error);
                if (next.value("state", "") == "full") {
                    next["state"] = "open";
                    if (Error error = db.Set(OpenIndex(ctx) + "/" + muid, true)) return Failed(reply, ctx, error);
                }
            }
            if (next["userCount"].get<int>() == 0 && !db.Get(OpenIndex(ctx) + "/" + muid).is_null())
                if (Error error = db.Remove(OpenIndex(ctx) + "/" + muid)) return Failed(reply, ctx, error);
            if (Error error = db.Set(room + "/roomState", next)) return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");
    }
};

}  // namespace

void RegisterSurvival(platform::cloud::Functions& functions, Scheduler& scheduler, SurvivalOptions options,
                      platform::cloud::Database* resume) {
    auto survival = std::make_shared<Survival>(scheduler, options);
    survival->Register(functions);
    if (resume) scheduler.After(0, [survival, resume] { survival->Resume(*resume); });
}

}  // namespace backend::battle
