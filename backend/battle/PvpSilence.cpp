// PvP: the silence watch. A device in a room says it is still there
// ("pvp-callHeartBeat") while it plays and while its result is up, but only
// when it has sent no action for a while: every growth of a player's action
// stream counts as well. A player silent for longer than the game's own
// offline and pause limits allow has gone (its device died or lost the
// network for good): the room is left on its behalf, as "pvp-callExitRoom"
// does, so a running game is lost as a flight, the other player wins and is
// shown the exit, and no rematch is offered with the one who is gone.
//
// Beats are Unix seconds in "_battle/[Dev/]pvpmatch/{muid}/beat/{uid}", so
// every server sharing the database sees them; the stream growth each watch
// saw is its own. A server counts silence from its own start at the
// earliest: nobody could reach it while it was down.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "backend/battle/BattleFunctions.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/DatabasePath.h"

namespace backend::battle {
namespace {

using nlohmann::json;
using platform::cloud::CallContext;
using platform::cloud::Database;
using platform::cloud::ErrorCode;
using platform::cloud::Reply;

// A room is watched while something can still hang on a player who is gone:
// its game, the wait for the last result, and an open rematch offer.
bool Watched(const json& room) {
    if (!room.is_object()) return false;
    const std::string state = room.value("state", "");
    if (state == "play" || state == "gameover") return true;
    if (state != "result") return false;
    const json rematch = room.value("rematch", json::object());
    const std::string offer = rematch.is_object() ? rematch.value("state", "open") : "open";
    return offer == "open" || offer == "req";
}

double Seconds(const json& node) { return node.is_number() ? node.get<double>() : 0.0; }

struct PvpSilence : std::enable_shared_from_this<PvpSilence> {
    PvpSilence(platform::cloud::Functions& f, Scheduler& s, double limit)
        : functions(f), scheduler(s), silentSeconds(limit), startedAt(s.Wall()) {}
    platform::cloud::Functions& functions;
    Scheduler& scheduler;
    double silentSeconds;
    double startedAt;  // Unix seconds
    // Per watched room ("[Dev/]pvpmatch/{muid}"): each player's stream length and when it last grew,
    // and the watch's last look. A look that never came (a room lock that failed) is taken up by
    // the next beat; the chain it replaces stops at its next turn.
    struct Seen {
        size_t actions = 0;
        double grewAt = 0;
    };
    struct Room {
        std::map<std::string, Seen> players;
        double lookedAt = 0;
        uint64_t chain = 0;
    };
    std::map<std::string, Room> watched;
    uint64_t chains = 0;

    void Watch(Database& db, const std::string& room) {
        Room& watch = watched[room];
        if (watch.chain != 0 && scheduler.Wall() - watch.lookedAt < 3) return;
        watch.chain = ++chains;
        watch.lookedAt = scheduler.Wall();
        Next(db, room, watch.chain);
    }

    void Next(Database& db, const std::string& room, uint64_t chain) {
        scheduler.After(1, [weak = weak_from_this(), &db, room, chain] {
            auto self = weak.lock();
            if (!self) return;
            const std::string dir = room.rfind("Dev/", 0) == 0 ? "Dev/" : "";
            const std::string muid = room.substr(room.rfind('/') + 1);
            // Under the room's lock, on the room as stored, as a call on it runs.
            self->scheduler.RunShared(dir + muid, {room, "_battle/" + room}, [self, &db, room, chain] {
                auto it = self->watched.find(room);
                if (it == self->watched.end() || it->second.chain != chain) return;
                it->second.lookedAt = self->scheduler.Wall();
                if (self->Check(db, room, it->second)) self->Next(db, room, chain);
                else self->watched.erase(room);
            });
        });
    }

    // Leaves the room for every player silent too long; false once nothing is left to watch.
    bool Check(Database& db, const std::string& room, Room& watch) {
        const json data = db.Get(room + "/roomData");
        if (!Watched(data) || !data.value("players", json()).is_object()) return false;
        const double now = scheduler.Wall();
        const json beats = db.Get("_battle/" + room + "/beat");
        const bool dev = room.rfind("Dev/", 0) == 0;
        const std::string muid = room.substr(room.rfind('/') + 1);
        bool anyoneIn = false;
        for (const auto& [uid, player] : data["players"].items()) {
            if (!player.is_object() || player.value("state", "") == "exit") continue;
            const json actions = db.Get(room + "/playersAction/" + uid + "/actions");
            Seen& stream = watch.players[uid];
            if (actions.is_array() && actions.size() > stream.actions) {
                stream.actions = actions.size();
                stream.grewAt = now;
            }
            const double last = std::max({startedAt, Seconds(data.value("playAt", json())),
                                          beats.is_object() ? Seconds(beats.value(uid, json())) : 0.0, stream.grewAt});
            if (now - last <= silentSeconds) {
                anyoneIn = true;
                continue;
            }
            const std::string name = (dev ? std::string(platform::cloud::Functions::kDevPrefix) : std::string()) +
                                     "pvp-callExitRoom";
            functions.Invoke(name, uid, {{"uid", uid}, {"muid", muid}}, [](platform::cloud::FunctionResult) {});
        }
        return anyoneIn && Watched(db.Get(room + "/roomData"));
    }

    // At start: the rooms a former run left watched are watched again.
    void Resume(Database& db) {
        for (const std::string dir : {"", "Dev/"}) {
            const json rooms = db.Get(dir + "pvpmatch");
            if (!rooms.is_object()) continue;
            for (const auto& [muid, node] : rooms.items())
                if (node.is_object() && Watched(node.value("roomData", json()))) Watch(db, dir + "pvpmatch/" + muid);
        }
    }

    void Register() {
        auto keep = shared_from_this();
        functions.Register("pvp-callHeartBeat", [this, keep](const CallContext& ctx, const json& params, Reply reply) {
            const std::string muid = Text(params, "muid");
            if (!platform::cloud::IsValidKey(muid))
                return Refuse(reply, ErrorCode::InvalidArgument, ctx.functionName + ": missing parameter muid");
            const std::string room = ctx.Path("pvpmatch/" + muid);
            const json data = ctx.database.Get(room + "/roomData");
            if (!data.is_object() || !data.value("players", json()).is_object() ||
                !data["players"].contains(ctx.callerId))
                return Refuse(reply, ErrorCode::PermissionDenied, ctx.functionName + ": the caller is not in room " + muid);
            // Code 1: nothing is watched for this player any more (gone, or the room settled).
            if (data["players"][ctx.callerId].value("state", "") == "exit" || !Watched(data)) return Ok(reply, 1);
            if (const auto error = ctx.database.Set("_battle/" + room + "/beat/" + ctx.callerId, scheduler.Wall()))
                return Refuse(reply, error.code, ctx.functionName + ": " + error.message);
            Watch(ctx.database, room);
            Ok(reply, 0);
        }, "uid");
    }
};

}  // namespace

void RegisterPvpSilenceWatch(platform::cloud::Functions& functions, Scheduler& scheduler, double silentSeconds,
                             platform::cloud::Database* resume) {
    auto watch = std::make_shared<PvpSilence>(functions, scheduler, silentSeconds);
    watch->Register();
    if (resume) scheduler.After(0, [watch, resume] { watch->Resume(*resume); });
}

}  // namespace backend::battle
