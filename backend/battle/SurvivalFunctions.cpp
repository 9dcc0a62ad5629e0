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

#include <algorithm>
#include <chrono>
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

    int RankOf(const CallContext& ctx, const std::string& muid, const json& state) {
        const std::string room = Room(ctx, muid);
        const json users = ctx.database.Get(room + "/user");
        const float mine = Hp(users.value(ctx.callerId, json()));
        // One who is out of play keeps the place it went out at: those out
        // after it stand at 0 as well but rank below it, however late it asks.
        const bool out = mine <= 0 && state.value("state", "") == "play";
        const std::string place = Private(ctx, muid) + "/place/" + ctx.callerId;
        if (const json kept = out ? ctx.database.Get(place) : json(); kept.is_number_integer()) return kept.get<int>();
        int rank = 1;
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
        if (out) ctx.database.Set(place, rank);
        return rank;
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

    void Kill(Database& db, const std::string& room, const std::string& uid, const char* why) {
        db.Update(room + "/user/" + uid, {{"hp", 0}, {"state", why}});
    }

    // In play, a person whose heartbeat stopped is dead. The beats are Unix seconds, so that
    // the watch holds across a restart and on every server sharing the database.
    void WatchSilence(Database& db, std::string room, std::string privatePath) {
        scheduler.After(1, [weak = weak_from_this(), &db, room, privatePath] {
            auto self = weak.lock();
            if (!self) return;
            const std::string lock = (room.rfind("Dev/", 0) == 0 ? "Dev/" : "") + std::string("survival");
            self->scheduler.RunShared(lock, {room, privatePath}, [self, &db, room, privatePath] {
                json state = db.Get(room + "/roomState");
                if (!state.is_object() || state.value("state", "") != "play") return;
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
                    self->Kill(db, room, id, "dead");
                    // A silent owner (its device gone) hands the room on, so the AI
                    // states go on being written.
                    if (state.value("owner", "") == id) {
                        state["owner"] = self->NextOwner(state, db.Get(room + "/user"), beats, now, id);
                        db.Update(room + "/roomState", {{"owner", state["owner"]}});
                    }
                }
                if (anyAlive) self->WatchSilence(db, room, privatePath);
            });
        });
    }

    // At start: the rooms a former run left in play are watched again.
    void Resume(Database& db) {
        for (const std::string dir : {"", "Dev/"}) {
            const json rooms = db.Get(dir + "survival");
            if (!rooms.is_object()) continue;
            for (const auto& [muid, node] : rooms.items()) {
                if (!node.is_object() || node.value("roomState", json()).value("state", json()) != "play") continue;
                WatchSilence(db, dir + "survival/" + muid, "_battle/" + dir + "survival/" + muid);
            }
        }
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
                        db.Remove(OpenIndex(ctx) + "/" + id);
                        continue;
                    }
                    if (Contains(state.value("userUIDs", json()), ctx.callerId)) return Ok(reply, 0, {{"muid", id}});
                    if (muid.empty() && state.value("userCount", 0) < options.maxUsers) muid = id;
                }
            }
            json state;
            if (muid.empty()) {
                muid = RandomHex(10);
                state = {{"state", "open"}, {"owner", ctx.callerId}, {"userCount", 0}, {"aiCount", 0},
                         {"userUIDs", json::array()}};
                db.Set(OpenIndex(ctx) + "/" + muid, true);
            } else {
                state = db.Get(Room(ctx, muid) + "/roomState");
            }
            state["userUIDs"].push_back(ctx.callerId);
            state["userCount"] = state["userUIDs"].size();
            if (state["userCount"].get<int>() >= options.maxUsers) {
                state["state"] = "full";
                db.Remove(OpenIndex(ctx) + "/" + muid);
            }
            const std::string room = Room(ctx, muid);
            db.Set(room + "/user/" + ctx.callerId,
                   {{"uid", ctx.callerId}, {"hp", 50}, {"rank", 0}, {"name", CleanName(Text(params, "userName"))},
                    {"state", ""}, {"indexStage", 0}});
            db.Set(room + "/roomState", state);
            db.Set(Seat(ctx, ctx.callerId), muid);
            RecordBattle(db, ctx.callerId,
                         std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count());
            db.Remove(Private(ctx, muid) + "/left/" + ctx.callerId);  // back in: a later exit counts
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
            db.Update(Private(ctx, muid), {{"beat", beats}, {"playAt", now}});
            db.Remove(OpenIndex(ctx) + "/" + muid);
            db.Update(Room(ctx, muid) + "/roomState", {{"state", "play"}, {"aiCount", ai}});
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
            db.Set(beatPath, now);
            db.Update(userPath, {{"hp", hp}, {"state", hp <= 0 ? "dead" : ""}});
            // An owner whose game ends at 0 uploads no more AI states: the room passes on.
            if (hp <= 0 && current > 0 && state->value("owner", "") == ctx.callerId) {
                (*state)["owner"] = NextOwner(db, ctx, muid, *state, ctx.callerId);
                db.Update(Room(ctx, muid) + "/roomState", {{"owner", (*state)["owner"]}});
            }
            const int rank = RankOf(ctx, muid, *state);
            db.Set(userPath + "/rank", rank);
            Ok(reply, 0, {{"isDead", hp <= 0}, {"rank", rank}});
        }, "uid");

        f.Register("survival-callGetRank", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto state = StateOfCaller(ctx, params, reply);
            if (!state) return;
            const std::string muid = Text(params, "muid");
            const std::string userPath = Room(ctx, muid) + "/user/" + ctx.callerId;
            const float hp = Hp(ctx.database.Get(userPath));
            const int rank = RankOf(ctx, muid, *state);
            ctx.database.Set(userPath + "/rank", rank);  // the rank answered stays with the person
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
            ctx.database.Set(Private(ctx, Text(params, "muid")) + "/deadAi/" + std::to_string(it->get<int>()), true);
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
                Kill(db, room, ctx.callerId, "exit");  // in play the person stays listed, dead
            } else {
                json kept = json::array();
                for (const auto& uid : (*state)["userUIDs"])
                    if (uid != ctx.callerId) kept.push_back(uid);
                next["userUIDs"] = kept;
                next["userCount"] = kept.size();
                db.Remove(room + "/user/" + ctx.callerId);
                db.Set(Private(ctx, muid) + "/left/" + ctx.callerId, true);
                if (next.value("state", "") == "full") {
                    next["state"] = "open";
                    db.Set(OpenIndex(ctx) + "/" + muid, true);
                }
            }
            if (next["userCount"].get<int>() == 0) db.Remove(OpenIndex(ctx) + "/" + muid);
            db.Set(room + "/roomState", next);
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
