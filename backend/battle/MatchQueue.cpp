#include "backend/battle/MatchQueue.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "backend/server/PgStore.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"

namespace backend::battle {
namespace {

using nlohmann::json;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;

// A number member of an entry, or `otherwise`; one look-up, nothing made.
double Number(const json& entry, const char* key, double otherwise) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number() ? found->get<double>() : otherwise;
}

double SeenAt(const json& entry) {
    const auto seen = entry.find("seenAt");
    if (seen != entry.end() && seen->is_number()) return seen->get<double>();
    return Number(entry, "enteredAt", 0.0);
}

bool IsGhost(const json& entry, bool paired, const QueueGhosts& ghosts) {
    return SeenAt(entry) < (paired ? ghosts.pairedBefore : ghosts.waitingBefore);
}

class TreeMatchQueue : public MatchQueue {
public:
    Error Pair(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
               const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid) override {
        muid.clear();
        // Read in place: a copy of the whole queue at every entry would cost
        // as much as the queue is long. What is kept past the first write is copied.
        const auto keys = platform::cloud::ParsePath(queueRoot);
        const json* queue = keys ? platform::cloud::tree::Find(db.root(), *keys) : nullptr;
        if (!queue || !queue->is_object()) return {};
        const auto mine = queue->find(uid);
        if (mine == queue->end() || !mine->is_object()) return {};
        if (mine->contains("muid")) {
            muid = (*mine)["muid"].is_string() ? (*mine)["muid"].get<std::string>() : "";
            return {};
        }
        const json me = *mine;
        // One pass over the queue, every entry looked at once: this runs at
        // every entry and the queue is as long as the players waiting.
        const json* best = nullptr;
        double bestEnteredAt = 0;
        const std::string* bestKey = nullptr;
        std::vector<std::pair<std::string, json>> gone;
        for (auto it = queue->begin(); it != queue->end(); ++it) {
            const json& entry = *it;
            if (!entry.is_object() || it.key() == uid) continue;
            const bool paired = entry.contains("muid");
            if (IsGhost(entry, paired, ghosts)) {
                gone.emplace_back(it.key(), entry);
                continue;
            }
            if (paired) continue;
            if (grade && entry.value("grade", 0) != *grade) continue;
            const double enteredAt = Number(entry, "enteredAt", 0.0);
            if (!best || enteredAt < bestEnteredAt) {
                best = &entry;
                bestEnteredAt = enteredAt;
                bestKey = &it.key();
            }
        }
        const std::string bestId = bestKey ? *bestKey : std::string();
        const json partner = best ? *best : json();
        if (ghosts.leaving)
            for (const auto& [id, entry] : gone)
                if (Error error = ghosts.leaving(id, entry)) return error;
        for (const auto& [id, entry] : gone)
            if (Error error = db.Remove(queueRoot + "/" + id)) return error;
        if (bestId.empty()) return {};
        const std::string opened = open(partner, me);
        if (opened.empty()) return MakeError(ErrorCode::WriteFailed, "the room could not be stored");
        if (Error error = db.Set(queueRoot + "/" + bestId + "/muid", opened)) return error;
        if (Error error = db.Set(queueRoot + "/" + uid + "/muid", opened)) return error;
        muid = opened;
        return {};
    }
};

class PgMatchQueue : public MatchQueue {
public:
    explicit PgMatchQueue(PgStore& store) : m_store(store) {}

    Error Pair(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
               const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid) override {
        Error error;
        for (int attempt = 0; attempt < 50; ++attempt) {
            muid.clear();
            bool again = false;
            error = m_store.Transaction([&]() -> Error { return Once(db, queueRoot, uid, grade, ghosts, open, muid, again); });
            if (!error) return {};
            muid.clear();
            if (!again) return error;
            // Another server is pairing this entry: it commits in moments.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 5));
        }
        return error;
    }

private:
    static std::string Seconds(double seconds) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", seconds);
        return text;
    }

    static std::optional<json> Entry(const PgResult& result) {
        if (result.rows() != 1 || result.null(0, 0)) return std::nullopt;
        json value = json::parse(result.text(0, 0), nullptr, false);
        if (!value.is_object()) return std::nullopt;
        return value;
    }

    Error Once(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
               const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid, bool& again) {
        const Error failed = MakeError(ErrorCode::WriteFailed, "the queue could not be read");
        const std::string mePath = queueRoot + "/" + uid;
        PgResult mine = m_store.Exec("SELECT value FROM lumo_nodes WHERE path = $1 AND value IS NOT NULL", {mePath});
        if (!mine.ok()) return failed;
        const auto seen = Entry(mine);
        if (!seen) return {};
        if (seen->contains("muid")) {
            muid = (*seen)["muid"].is_string() ? (*seen)["muid"].get<std::string>() : "";
            return {};
        }
        // The ghosts no other server is pairing just now, removed through the
        // tree so that every server's copy hears of it.
        const std::string seenAt =
            "COALESCE((value::jsonb ->> 'seenAt')::float8, (value::jsonb ->> 'enteredAt')::float8, 0)";
        const std::string entries =
            "SELECT path FROM lumo_nodes WHERE path >= $1 AND path < $2 AND path <> $3 "
            "AND value IS NOT NULL AND jsonb_typeof(value::jsonb) = 'object' ";
        PgResult ghostRows = m_store.Exec(
            "SELECT path, value" + entries.substr(std::string("SELECT path").size()) + "AND " + seenAt + " < CASE WHEN value::jsonb ? 'muid' THEN $5::float8 ELSE $4::float8 END "
                      "FOR UPDATE SKIP LOCKED",
            {queueRoot + "/", queueRoot + "0", mePath, Seconds(ghosts.waitingBefore), Seconds(ghosts.pairedBefore)});
        if (!ghostRows.ok()) return failed;
        for (int row = 0; row < ghostRows.rows(); ++row) {
            const std::string path = ghostRows.text(row, 0);
            if (ghosts.leaving) {
                const json entry = json::parse(ghostRows.text(row, 1), nullptr, false);
                if (Error error = ghosts.leaving(path.substr(queueRoot.size() + 1), entry)) return error;
            }
            if (Error error = db.Remove(path)) return error;
        }
        // The oldest waiting entry no other server is pairing just now.
        std::vector<std::string> params = {queueRoot + "/", queueRoot + "0", mePath, Seconds(ghosts.waitingBefore)};
        std::string sql = "SELECT path, value" + entries.substr(std::string("SELECT path").size()) +
                          "AND NOT (value::jsonb ? 'muid') AND " + seenAt + " >= $4::float8";
        if (grade) {
            params.push_back(std::to_string(*grade));
            sql += " AND value::jsonb ->> 'grade' = $5";
        }
        sql += " ORDER BY (value::jsonb ->> 'enteredAt')::float8 NULLS LAST, path LIMIT 1 FOR UPDATE SKIP LOCKED";
        PgResult found = m_store.Exec(sql, params);
        if (!found.ok() || found.rows() > 1) return failed;
        if (found.rows() == 0) return {};
        const std::string partnerPath = found.text(0, 0);
        json partner = json::parse(found.text(0, 1), nullptr, false);
        // Then the caller's own entry. A pairing waits for it only when it
        // sorts before the partner's, so two pairings never wait on each
        // other; otherwise the whole attempt goes round again.
        PgResult locked = m_store.Exec(partnerPath < mePath
                                           ? "SELECT value FROM lumo_nodes WHERE path = $1 FOR UPDATE NOWAIT"
                                           : "SELECT value FROM lumo_nodes WHERE path = $1 FOR UPDATE",
                                       {mePath});
        if (!locked.ok()) {
            again = locked.sqlState() == "55P03";  // held by another pairing
            return failed;
        }
        const auto me = Entry(locked);
        if (!me) return {};  // it left the queue meanwhile
        if (me->contains("muid")) {
            muid = (*me)["muid"].is_string() ? (*me)["muid"].get<std::string>() : "";
            return {};
        }
        // The room and both entries' "muid" commit together.
        muid = open(partner, *me);
        if (muid.empty()) return MakeError(ErrorCode::WriteFailed, "the room could not be stored");
        if (Error error = db.Set(partnerPath + "/muid", muid)) return error;
        if (Error error = db.Set(mePath + "/muid", muid)) return error;
        return {};
    }

    PgStore& m_store;
};

}  // namespace

std::shared_ptr<MatchQueue> MakeTreeMatchQueue() { return std::make_shared<TreeMatchQueue>(); }
std::shared_ptr<MatchQueue> MakePgMatchQueue(PgStore& store) { return std::make_shared<PgMatchQueue>(store); }

}  // namespace backend::battle
