// PvP: the match queue ("pvpqueue/{uid}", its "muid" child once paired) and
// the rooms ("pvpmatch/{muid}/roomData"), under "Dev/" in developer mode.
//
// Room phases: "open" (players entering, the owner sets the deal) -> "play"
// (both ready) -> "gameover" (the first result, or a player left) ->
// "result" (both results, or the grace period passed; "winner" set). The
// rematch negotiation runs in "result": "open" -> "req" -> "success" (a new
// room) or "close" (a player left, or the request went unanswered).
//
// No room outlives its game: one never started is removed at its open
// deadline, one still in play is judged at its play deadline, and one with
// its result is removed a while after it, streams and deadline with it.
// Every write is checked: a call whose write failed is refused, and a
// deadline whose work failed is tried again.

#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "backend/battle/BattleFunctions.h"
#include "backend/battle/MatchQueue.h"
#include "backend/battle/PvpReplay.h"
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
using platform::cloud::FunctionResult;
using platform::cloud::MakeError;
using platform::cloud::Reply;

std::optional<int64_t> Integer(const json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    // The range first: a cast of a value outside it is undefined.
    if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != static_cast<double>(static_cast<int64_t>(v))) return std::nullopt;
    return static_cast<int64_t>(v);
}

std::optional<double> Number(const json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

struct Pvp : std::enable_shared_from_this<Pvp> {
    Pvp(Scheduler& s, PvpOptions o) : scheduler(s), options(o) {}
    Scheduler& scheduler;
    PvpOptions options;
    std::map<std::string, uint64_t> timers;  // room path -> its pending timer

    static std::string RoomPath(const CallContext& ctx, const std::string& muid) {
        return ctx.Path("pvpmatch/" + muid + "/roomData");
    }

    // The room of `muid` when the caller is one of its players; else the reply is sent.
    std::optional<json> RoomOfCaller(const CallContext& ctx, const json& params, const Reply& reply,
                                     bool goneIsCode2 = false) {
        const std::string muid = Text(params, "muid");
        if (!platform::cloud::IsValidKey(muid)) {
            Refuse(reply, ErrorCode::InvalidArgument, ctx.functionName + ": missing parameter muid");
            return std::nullopt;
        }
        json room = ctx.database.Get(RoomPath(ctx, muid));
        if (!room.is_object()) {
            if (goneIsCode2) Ok(reply, 2);
            else Refuse(reply, ErrorCode::NotFound, ctx.functionName + ": no room " + muid);
            return std::nullopt;
        }
        if (!room.contains("players") || !room["players"].is_object() || !room["players"].contains(ctx.callerId)) {
            Refuse(reply, ErrorCode::PermissionDenied, ctx.functionName + ": the caller is not in room " + muid);
            return std::nullopt;
        }
        return room;
    }

    // A new room with its open deadline; empty when it could not be stored.
    // `fresh` (when given) is told of the two rooms written whole.
    std::string NewRoom(const CallContext& ctx, const std::vector<json>& players, int grade,
                        const MatchQueue::Fresh& fresh = {}) {
        const std::string muid = RandomHex(10);
        json room = {{"owner", players.front()["uid"]}, {"grade", grade}, {"init", false}, {"state", "open"},
                     {"rematch", {{"state", "open"}}}, {"createdAt", scheduler.Wall()}};
        for (const auto& p : players) room["players"][p["uid"].get<std::string>()] = p;
        const std::string path = RoomPath(ctx, muid);
        // The room and its open deadline in one write (on a shared database, one round trip waited for).
        const auto roomKeys = platform::cloud::ParsePath(path);
        const auto timerKeys = platform::cloud::ParsePath(TimerPath(path));
        if (!roomKeys || !timerKeys) return {};
        const json timer = {{"kind", "open"}, {"at", scheduler.Wall() + options.openSeconds}};
        if (fresh) {
            fresh(RoomDir(path), {{"roomData", room}});
            fresh("_battle/" + RoomDir(path), {{"timer", timer}});
        }
        if (ctx.database.Apply({{*roomKeys, room}, {*timerKeys, timer}})) return {};
        Arm(ctx.database, path, options.openSeconds, "open", false);
        return muid;
    }

    // A room's player made from its queue entry.
    static json Player(const json& entry) {
        return json{{"uid", entry["uid"]}, {"name", entry.value("username", "")}, {"grade", entry.value("grade", 1)},
                    {"state", ""}};
    }

    // Pairs `uid` with the oldest waiting entry (of `grade`, or of any grade) into `muid`.
    // `entering`, when given, is stored first as the entry of `uid` (with the pairing, in one transaction).
    platform::cloud::Error Pair(const CallContext& ctx, const std::string& uid, const json* entering,
                                std::optional<int> grade, std::string& muid) {
        return options.queue->Pair(ctx.database, ctx.Path("pvpqueue"), uid, entering, grade, Ghosts(ctx),
                                   Opener(ctx), muid);
    }

    // The queue's ghosts as of now; a wait gone unpaired without its device
    // leaving ends as the leave would have.
    QueueGhosts Ghosts(const CallContext& ctx) {
        const double now = scheduler.Wall();
        QueueGhosts ghosts{now - options.queueWaitSeconds, now - options.openSeconds, {}};
        ghosts.leaving = [this, &ctx](const std::string& id, const json& entry) {
            return CountFallback(ctx.database, id, entry);
        };
        return ghosts;
    }
    // Opens the room of a pairing: the earlier entry owns it and gives its grade.
    MatchQueue::OpenRoom Opener(const CallContext& ctx) {
        return [this, &ctx](const json& partner, const json& me, const MatchQueue::Fresh& fresh) {
            return NewRoom(ctx, {Player(partner), Player(me)}, partner.value("grade", 1), fresh);
        };
    }

    // A room's pending deadline, kept in the server's own state so that a restart arms it again:
    // "_battle/[Dev/]pvpmatch/{muid}/timer" = {"kind", "at": wall-clock seconds}. The kinds:
    // "open" (removed unless in play), "play" (judged), "result" (the grace after "gameover"),
    // "rematch" (an unanswered request closes) and "remove".
    static std::string RoomDir(const std::string& roomPath) {
        return roomPath.substr(0, roomPath.size() - std::string("/roomData").size());
    }
    static std::string TimerPath(const std::string& roomPath) { return "_battle/" + RoomDir(roomPath) + "/timer"; }

    // Arms the deadline in this process first, so that it runs even when storing it failed.
    platform::cloud::Error Arm(Database& db, const std::string& path, double seconds, const std::string& kind,
                               bool keep = true) {
        Disarm(db, path, false);
        Database* d = &db;
        timers[path] = scheduler.After(seconds, [weak = weak_from_this(), path, d, kind] {
            auto self = weak.lock();
            if (!self) return;
            self->timers.erase(path);
            // Under the room's lock, on the room as stored: a call on another server may have moved it on.
            const std::string dir = path.rfind("Dev/", 0) == 0 ? "Dev/" : "";
            const std::string room = path.substr(0, path.size() - std::string("/roomData").size());
            const std::string muid = room.substr(room.rfind('/') + 1);
            platform::cloud::Error failed;
            bool fired = false;
            const bool stored = self->scheduler.RunShared(dir + muid, {room, "_battle/" + room}, [self, path, d, kind, &failed, &fired] {
                if (self->timers.contains(path)) return;  // armed anew meanwhile
                fired = true;
                failed = self->Fire(*d, path, kind);
            });
            // The work not done or not stored: tried again in a moment (a restart meanwhile
            // finds the deadline as stored), also over the next deadline the undone work armed.
            if ((!stored || failed) && (fired || !self->timers.contains(path))) self->Arm(*d, path, 1, kind, false);
        });
        if (keep) return db.Set(TimerPath(path), {{"kind", kind}, {"at", scheduler.Wall() + seconds}});
        return {};
    }
    platform::cloud::Error Fire(Database& db, const std::string& path, const std::string& kind) {
        const json room = db.Get(path);
        const std::string state = room.is_object() ? room.value("state", "") : "";
        if (!room.is_object() || (kind == "open" && state == "open") ||
            (kind == "remove" && DeadlineOf(room).first == "remove"))
            return RemoveRoom(db, path);
        if (kind == "play" && state == "play") return Judge(db, path);
        if (kind == "result" && state == "gameover") return Finish(db, path);
        if (kind == "rematch" && state == "result") {
            if (room["rematch"].value("state", "") == "req")
                if (platform::cloud::Error error = db.Set(path + "/rematch/state", "close")) return error;
            return ArmRemoval(db, path, room);
        }
        // The room moved on without this deadline following it: the one its phase gives.
        const auto [next, at] = DeadlineOf(room);
        return Arm(db, path, std::max(0.0, at - scheduler.Wall()), next);
    }
    void Disarm(Database& db, const std::string& path, bool forget = true) {
        if (auto it = timers.find(path); it != timers.end()) {
            scheduler.Cancel(it->second);
            timers.erase(it);
        }
        if (forget && !db.Get(TimerPath(path)).is_null()) db.Remove(TimerPath(path));
    }

    // A time kept in the room; now when it has none, so that a deadline from it is a whole one.
    double TimeOf(const json& room, const char* key) const {
        return room.is_object() && room.value(key, json()).is_number() ? room[key].get<double>() : scheduler.Wall();
    }
    // The deadline a room's phase and times give: what a room without a stored one is armed with.
    std::pair<std::string, double> DeadlineOf(const json& room) const {
        if (!room.is_object()) return {"remove", 0};
        const std::string state = room.value("state", "");
        auto at = [&](const char* key) { return TimeOf(room, key); };
        if (state == "open") return {"open", at("createdAt") + options.openSeconds};
        if (state == "play") return {"play", at("playAt") + options.gameSeconds + options.playSlackSeconds};
        if (state == "gameover") return {"result", at("gameoverAt") + options.resultGraceSeconds};
        return {"remove", at("resultAt") + options.keepSeconds};
    }

    // At start: the deadlines a former run of the server left, armed again (a passed one fires
    // now), and every room left without one given the deadline of its phase.
    void Resume(Database& db) {
        for (const std::string dir : {"", "Dev/"}) {
            const json timers = db.Get("_battle/" + dir + "pvpmatch");
            const json rooms = db.Get(dir + "pvpmatch");
            std::map<std::string, std::pair<std::string, double>> due;
            if (rooms.is_object())
                for (const auto& [muid, node] : rooms.items())
                    due[muid] = DeadlineOf(node.is_object() ? node.value("roomData", json()) : json());
            if (timers.is_object()) {
                for (const auto& [muid, node] : timers.items()) {
                    const json timer = node.is_object() ? node.value("timer", json()) : json();
                    if (timer.is_object() && timer.value("at", json()).is_number() && timer.value("kind", json()).is_string())
                        due[muid] = {timer["kind"].get<std::string>(), timer["at"].get<double>()};
                    else if (!due.contains(muid))
                        due[muid] = {"remove", 0};  // what a room removed halfway left behind
                }
            }
            for (const auto& [muid, deadline] : due) {
                const std::string path = dir + "pvpmatch/" + muid + "/roomData";
                Arm(db, path, std::max(0.0, deadline.second - scheduler.Wall()), deadline.first, false);
            }
        }
    }

    // The room gone: its node with the streams, then its deadline.
    platform::cloud::Error RemoveRoom(Database& db, const std::string& path) {
        Disarm(db, path, false);
        if (platform::cloud::Error error = db.Remove(RoomDir(path))) return error;
        return db.Remove("_battle/" + RoomDir(path));
    }

    // A room with its result is removed `keepSeconds` after it.
    platform::cloud::Error ArmRemoval(Database& db, const std::string& path, const json& room) {
        return Arm(db, path, std::max(0.0, TimeOf(room, "resultAt") + options.keepSeconds - scheduler.Wall()), "remove");
    }

    // The play deadline passed with the room still in play: its game is over, and a result
    // not reported by now is missing.
    platform::cloud::Error Judge(Database& db, const std::string& path) {
        if (platform::cloud::Error error = db.Update(path, {{"state", "gameover"}, {"gameoverAt", scheduler.Wall()}}))
            return error;
        return Finish(db, path);
    }

    // "result": the winner from both results (a missing result loses).
    platform::cloud::Error Finish(Database& db, const std::string& path) {
        json room = db.Get(path);
        if (!room.is_object() || room.value("state", "") != "gameover") return {};
        std::vector<std::pair<std::string, json>> results;
        for (const auto& [uid, p] : room["players"].items())
            results.emplace_back(uid, p.value("result", json()));
        if (results.size() != 2) return {};
        auto better = [](const json& a, const json& b) -> int {  // 1: a wins, -1: b wins, 0: draw
            if (a.is_null() || a.value("fled", false)) return b.is_null() || b.value("fled", false) ? 0 : -1;
            if (b.is_null() || b.value("fled", false)) return 1;
            const int ca = a.value("remainCard", 52), cb = b.value("remainCard", 52);
            const double sa = a.value("remainSec", 0.0), sb = b.value("remainSec", 0.0);
            const int pa = a.value("score", 0), pb = b.value("score", 0);
            if (ca == 0 && cb > 0) return 1;
            if (ca > 0 && cb == 0) return -1;
            if (ca == 0 && cb == 0 && sa != sb) return sa > sb ? 1 : -1;
            if (pa != pb) return pa > pb ? 1 : -1;
            return 0;
        };
        const int outcome = better(results[0].second, results[1].second);
        json winner;
        if (outcome == 0) {
            winner = {{"uid", "draw"}};
        } else {
            const auto& [uid, r] = outcome > 0 ? results[0] : results[1];
            winner = {{"uid", uid}, {"remainSec", r.value("remainSec", 0.0)}, {"remainCard", r.value("remainCard", 0)},
                      {"score", r.value("score", 0)}};
        }
        const double resultAt = scheduler.Wall();
        if (platform::cloud::Error error =
                db.Update(path, {{"winner", winner}, {"state", "result"}, {"resultAt", resultAt}}))
            return error;
        return ArmRemoval(db, path, {{"resultAt", resultAt}});
    }

    // "gameover" once, with the grace timer that finishes without a late player.
    platform::cloud::Error GameOver(const CallContext& ctx, const std::string& path, const json& room) {
        if (room.value("state", "") == "play") {
            if (platform::cloud::Error error =
                    ctx.database.Update(path, {{"state", "gameover"}, {"gameoverAt", scheduler.Wall()}}))
                return error;
            if (platform::cloud::Error error = Arm(ctx.database, path, options.resultGraceSeconds, "result"))
                return error;
        }
        json now = ctx.database.Get(path);
        bool all = true;
        for (const auto& [uid, p] : now["players"].items()) all = all && p.contains("result");
        if (all) return Finish(ctx.database, path);
        return {};
    }

    // A write that failed: the call is refused, which the device takes for a failed match step.
    static void Failed(const Reply& reply, const CallContext& ctx, const platform::cloud::Error& error) {
        Refuse(reply, ErrorCode::WriteFailed, ctx.functionName + ": not stored: " + error.message);
    }

    // Play started: each player's battle counted, the play deadline armed.
    platform::cloud::Error StartPlay(const CallContext& ctx, const std::string& path, const json& room) {
        const std::string dir = RoomDir(path);
        const std::string muid = dir.substr(dir.rfind('/') + 1);
        const auto nowMs = static_cast<int64_t>(scheduler.Wall() * 1000);
        for (const auto& [uid, unused] : room["players"].items())
            if (auto error = RecordBattle(ctx.database, uid, "pvp-" + muid, nowMs)) return error;
        return Arm(ctx.database, path, options.gameSeconds + options.playSlackSeconds, "play");
    }

    // The queue entry of `uid` leaving (left, entered anew, or removed as a ghost): one that
    // waited out the queue alone, unpaired and asked again for, ended in the game against AI
    // its device falls back to, which counts as a battle.
    platform::cloud::Error CountFallback(Database& db, const std::string& uid, const json& entry) {
        if (!platform::cloud::IsValidKey(uid) || !entry.is_object() || entry.contains("muid")) return {};
        const json entered = entry.value("enteredAt", json()), seen = entry.value("seenAt", json());
        if (!entered.is_number() || !seen.is_number() || seen.get<double>() <= entered.get<double>()) return {};
        const double now = scheduler.Wall();
        if (now - entered.get<double>() < options.fallbackSeconds) return {};
        auto ms = [](double seconds) { return static_cast<int64_t>(seconds * 1000); };
        bool counted = false;
        return RecordAiBattle(db, uid, ms(entered.get<double>()), ms(now),
                              ms(options.fallbackSeconds + options.gameSeconds), counted);
    }

    // The entry a call entering the queue stores; nothing when the call is
    // answered already (a repeat while its room is still open, a failed write).
    std::optional<json> NewEntry(const CallContext& ctx, const json& params, const Reply& reply) {
        // A repeat (an answer lost on the way) while the room it paired is still open
        // answers that room again instead of entering anew.
        const json entry = ctx.database.Get(ctx.Path("pvpqueue/" + ctx.callerId));
        if (entry.is_object() && entry.value("muid", json()).is_string()) {
            const std::string muid = entry["muid"].get<std::string>();
            const json room = ctx.database.Get(RoomPath(ctx, muid));
            if (room.is_object() && room.value("state", "") == "open" && room["players"].contains(ctx.callerId)) {
                Ok(reply, 0, {{"muid", muid}});
                return std::nullopt;
            }
        }
        // An entry of a former wait that went unpaired without its device leaving (the leave
        // lost on the way) ends here.
        if (auto error = CountFallback(ctx.database, ctx.callerId, entry)) {
            Failed(reply, ctx, error);
            return std::nullopt;
        }
        const double now = scheduler.Wall();
        return json{{"uid", ctx.callerId}, {"username", CleanName(Text(params, "username"))},
                    {"grade", Integer(params, "grade").value_or(1)}, {"enteredAt", now}, {"seenAt", now}};
    }

    // The calls entering the queue in this round, in the order they came.
    struct Arrived {
        CallContext ctx;
        json params;
        Reply reply;
    };
    std::vector<Arrived> arriving;

    // Pairs the entries that arrived in this round together (one transaction
    // for a run of them), each call's checks made on the queue as the calls
    // before it left it: a run ends before a second call of one player.
    void EnterArrived() {
        std::vector<Arrived> all;
        all.swap(arriving);
        for (size_t next = 0; next < all.size();) {
            const std::string root = all[next].ctx.Path("pvpqueue");
            std::vector<MatchQueue::Entering> run;
            std::vector<const Arrived*> calls;
            std::set<std::string> uids;
            for (; next < all.size(); ++next) {
                const Arrived& call = all[next];
                if (call.ctx.Path("pvpqueue") != root || !uids.insert(call.ctx.callerId).second) break;
                auto entering = NewEntry(call.ctx, call.params, call.reply);
                if (!entering) continue;
                const int grade = (*entering)["grade"].get<int>();
                run.push_back({call.ctx.callerId, std::move(*entering), grade, {}, {}});
                calls.push_back(&call);
            }
            if (run.empty()) continue;
            const CallContext& ctx = calls.front()->ctx;
            options.queue->PairEach(ctx.database, root, run, Ghosts(ctx), Opener(ctx));
            for (size_t i = 0; i < run.size(); ++i) {
                if (run[i].error) Failed(calls[i]->reply, calls[i]->ctx, run[i].error);
                else Ok(calls[i]->reply, 0, {{"muid", run[i].muid}});
            }
        }
    }

    void Register(platform::cloud::Functions& f) {
        // Each handler keeps the state alive as long as the registry holds it.
        auto keep = shared_from_this();
        f.Register("pvp-callEnterMatchQueue", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            const auto grade = Integer(params, "grade");
            if (!grade || *grade < 1 || *grade > 4) return Refuse(reply, ErrorCode::InvalidArgument, "grade 1 to 4");
            if (options.queue->PairsTogether()) {
                // Paired with the other entries of this round, once its calls have run.
                if (arriving.empty())
                    scheduler.Soon([weak = weak_from_this()] {
                        if (auto self = weak.lock()) self->EnterArrived();
                    });
                arriving.push_back({ctx, params, std::move(reply)});
                return;
            }
            const auto entering = NewEntry(ctx, params, reply);
            if (!entering) return;
            std::string muid;
            if (auto error = Pair(ctx, ctx.callerId, &*entering, static_cast<int>(*grade), muid))
                return Failed(reply, ctx, error);
            Ok(reply, 0, {{"muid", muid}});
        }, "uid");

        f.Register("pvp-callSetMatchAll", [this, keep](const CallContext& ctx, const json&, Reply reply) {
            const std::string entry = ctx.Path("pvpqueue/" + ctx.callerId);
            if (!ctx.database.Get(entry).is_object()) return Ok(reply, 1, {{"muid", ""}});
            // The device still waits: its entry is no ghost.
            if (auto error = ctx.database.Set(entry + "/seenAt", scheduler.Wall())) return Failed(reply, ctx, error);
            std::string muid;
            if (auto error = Pair(ctx, ctx.callerId, nullptr, std::nullopt, muid)) return Failed(reply, ctx, error);
            Ok(reply, 0, {{"muid", muid}});
        }, "uid");

        f.Register("pvp-callExitMatchQueue", [this, keep](const CallContext& ctx, const json&, Reply reply) {
            // The device leaves the queue when it is paired, gives up, or falls back to AI.
            const std::string entry = ctx.Path("pvpqueue/" + ctx.callerId);
            if (auto error = CountFallback(ctx.database, ctx.callerId, ctx.database.Get(entry)))
                return Failed(reply, ctx, error);
            if (auto error = options.queue->Leave(ctx.database, ctx.Path("pvpqueue"), ctx.callerId))
                return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");

        f.Register("pvp-callSetRoomData", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto room = RoomOfCaller(ctx, params, reply);
            if (!room) return;
            if (room->value("owner", "") != ctx.callerId)
                return Refuse(reply, ErrorCode::PermissionDenied, "only the room owner sets the deal");
            if (room->value("init", false)) return Ok(reply, 0);  // the first values stay
            const auto stage = Integer(params, "stage"), seed = Integer(params, "seed"),
                       difficult = Integer(params, "difficult");
            if (!stage || !seed || !difficult || *stage < 1 || *difficult < 1 || *difficult > 10)
                return Refuse(reply, ErrorCode::InvalidArgument, "stage, seed and difficult are integers in range");
            if (auto error = ctx.database.Update(RoomPath(ctx, Text(params, "muid")),
                                                 {{"stage", *stage}, {"seed", *seed}, {"difficult", *difficult}, {"init", true}}))
                return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");

        f.Register("pvp-callSetPlayerReady", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto room = RoomOfCaller(ctx, params, reply, true);
            if (!room) return;
            const std::string path = RoomPath(ctx, Text(params, "muid"));
            json& me = (*room)["players"][ctx.callerId];
            if (me.value("state", "") == "exit") return Ok(reply, 2);
            // A repeat answers as the first call did, also once the room has gone on to "play":
            // the device reads 2 as a room that is gone.
            if (me.value("state", "") == "ready") return Ok(reply, 0);
            if (room->value("state", "") != "open") return Ok(reply, 2);
            json update = {{"players/" + ctx.callerId + "/state", "ready"},
                           {"players/" + ctx.callerId + "/name", CleanName(Text(params, "name"))}};
            if (const auto grade = Integer(params, "grade"); grade && *grade >= 1 && *grade <= 4)
                update["players/" + ctx.callerId + "/grade"] = *grade;
            bool all = true;
            for (const auto& [uid, p] : (*room)["players"].items())
                all = all && (uid == ctx.callerId || p.value("state", "") == "ready");
            const bool starts = all && room->value("init", false);
            if (starts) {
                update["state"] = "play";
                update["playAt"] = scheduler.Wall();
            }
            if (auto error = ctx.database.Update(path, update)) return Failed(reply, ctx, error);
            if (starts)
                if (auto error = StartPlay(ctx, path, *room)) return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");

        f.Register("pvp-callSetResult", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto room = RoomOfCaller(ctx, params, reply);
            if (!room) return;
            const std::string path = RoomPath(ctx, Text(params, "muid"));
            const std::string state = room->value("state", "");
            if (state != "play" && state != "gameover") return Ok(reply, state == "result" ? 1 : 2);
            if ((*room)["players"][ctx.callerId].contains("result")) return Ok(reply, 1);  // a repeat
            const auto remainSec = Number(params, "remainSec");
            const auto remainCard = Integer(params, "remainCard");
            const auto score = Integer(params, "score");
            if (!remainSec || !remainCard || !score || *remainCard < 0 || *remainCard > 52 || *score < 0)
                return Refuse(reply, ErrorCode::InvalidArgument, "remainSec, remainCard and score in range");
            // The claim is judged by the caller's own stream replayed on the room's deal: the cards
            // left are the replay's, the score at most what the stream earns, the seconds at most
            // what the server's clock has left since "play".
            const json stream = ctx.database.Get(ctx.Path("pvpmatch/" + Text(params, "muid") + "/playersAction/" +
                                                          ctx.callerId));
            const PvpReplayResult replay =
                ReplayPvpStream(room->value("stage", 0), room->value("difficult", 0), room->value("seed", 0),
                                stream.is_object() ? stream.value("actions", json()) : json());
            if (!replay.legal) return Refuse(reply, ErrorCode::InvalidArgument, "the action stream: " + replay.fault);
            const double clock = std::max(0.0, options.gameSeconds - (scheduler.Wall() - room->value("playAt", 0.0)));
            const json result = {{"remainSec", std::clamp(*remainSec, 0.0, clock)},
                                 {"remainCard", replay.remainCard},
                                 {"score", std::min<int64_t>(*score, replay.scoreCap)}};
            if (auto error = ctx.database.Set(path + "/players/" + ctx.callerId + "/result", result))
                return Failed(reply, ctx, error);
            if (auto error = GameOver(ctx, path, *room)) return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");

        f.Register("pvp-callRematchReq", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto room = RoomOfCaller(ctx, params, reply);
            if (!room) return;
            const std::string path = RoomPath(ctx, Text(params, "muid"));
            const json rematch = room->value("rematch", json::object());
            const std::string state = rematch.value("state", "open");
            // Agreed already (a repeat of the answer, or the other's late call): the new room.
            if (state == "success") return Ok(reply, 0, {{"muid", rematch.value("muid", "")}});
            if (room->value("state", "") != "result" || state == "close")
                return Ok(reply, 1, {{"muid", rematch.value("muid", "")}});
            if (state == "req" && rematch.value("uid", "") == ctx.callerId) return Ok(reply, 0);  // a repeat
            if (state == "open") {
                if (auto error = ctx.database.Update(path, {{"rematch/state", "req"}, {"rematch/uid", ctx.callerId}}))
                    return Failed(reply, ctx, error);
                if (auto error = Arm(ctx.database, path, options.rematchCloseSeconds, "rematch"))
                    return Failed(reply, ctx, error);
                return Ok(reply, 0);
            }
            // The other player's request answered: a new room with both.
            std::vector<json> players;
            players.push_back({{"uid", rematch.value("uid", "")}, {"state", ""}});
            players.push_back({{"uid", ctx.callerId}, {"state", ""}});
            for (auto& p : players) {
                const json& was = (*room)["players"][p["uid"].get<std::string>()];
                p["name"] = was.value("name", "");
                p["grade"] = was.value("grade", 1);
            }
            const std::string muid = NewRoom(ctx, players, room->value("grade", 1));
            if (muid.empty()) return Refuse(reply, ErrorCode::WriteFailed, "pvp-callRematchReq: the room not stored");
            if (auto error = ctx.database.Update(path, {{"rematch/state", "success"}, {"rematch/muid", muid}}))
                return Failed(reply, ctx, error);
            if (auto error = ArmRemoval(ctx.database, path, *room)) return Failed(reply, ctx, error);
            Ok(reply, 0, {{"muid", muid}});
        }, "uid");

        f.Register("pvp-callExitRoom", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            auto room = RoomOfCaller(ctx, params, reply, true);
            if (!room) return;
            const std::string path = RoomPath(ctx, Text(params, "muid"));
            const std::string state = room->value("state", "");
            json update = {{"players/" + ctx.callerId + "/state", "exit"}};
            const std::string rematch = room->value("rematch", json::object()).value("state", "open");
            if (rematch == "open" || rematch == "req") update["rematch/state"] = "close";
            // A player who leaves a running game loses it; the other wins.
            if ((state == "play" || state == "gameover") && !(*room)["players"][ctx.callerId].contains("result"))
                update["players/" + ctx.callerId + "/result"] = {{"fled", true}};
            if (auto error = ctx.database.Update(path, update)) return Failed(reply, ctx, error);
            if (state == "play" || state == "gameover")
                if (auto error = GameOver(ctx, path, ctx.database.Get(path))) return Failed(reply, ctx, error);
            Ok(reply, 0);
        }, "uid");
    }
};

}  // namespace

void RegisterPvp(platform::cloud::Functions& functions, Scheduler& scheduler, PvpOptions options,
                 platform::cloud::Database* resume) {
    if (!options.queue) options.queue = MakeTreeMatchQueue();
    auto pvp = std::make_shared<Pvp>(scheduler, options);
    pvp->Register(functions);
    if (resume) scheduler.After(0, [pvp, resume] { pvp->Resume(*resume); });
}

}  // namespace backend::battle
