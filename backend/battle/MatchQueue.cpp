#include "backend/battle/MatchQueue.h"

#include <chrono>
#include <thread>

#include "backend/server/PgStore.h"

namespace backend::battle {
namespace {

using nlohmann::json;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;

class TreeMatchQueue : public MatchQueue {
public:
    std::string Pair(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
                     const OpenRoom& open) override {
        const json queue = db.Get(queueRoot);
        if (!queue.is_object()) return {};
        const json me = queue.value(uid, json());
        if (!me.is_object()) return {};
        if (me.contains("muid")) return me["muid"].get<std::string>();
        const json* best = nullptr;
        std::string bestId;
        for (const auto& [id, entry] : queue.items()) {
            if (id == uid || !entry.is_object() || entry.contains("muid")) continue;
            if (grade && entry.value("grade", 0) != *grade) continue;
            if (!best || entry.value("enteredAt", 0.0) < best->value("enteredAt", 0.0)) {
                best = &entry;
                bestId = id;
            }
        }
        if (!best) return {};
        const std::string muid = open(*best, me);
        db.Set(queueRoot + "/" + bestId + "/muid", muid);
        db.Set(queueRoot + "/" + uid + "/muid", muid);
        return muid;
    }
};

class PgMatchQueue : public MatchQueue {
public:
    explicit PgMatchQueue(PgStore& store) : m_store(store) {}

    std::string Pair(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
                     const OpenRoom& open) override {
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::string muid;
            bool again = false;
            const Error error = m_store.Transaction([&]() -> Error { return Once(db, queueRoot, uid, grade, open, muid, again); });
            if (!error) return muid;
            if (!again) return {};
            // Another server is pairing this entry: it commits in moments.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 5));
        }
        return {};
    }

private:
    static std::optional<json> Entry(const PgResult& result) {
        if (result.rows() != 1 || result.null(0, 0)) return std::nullopt;
        json value = json::parse(result.text(0, 0), nullptr, false);
        if (!value.is_object()) return std::nullopt;
        return value;
    }

    Error Once(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
               const OpenRoom& open, std::string& muid, bool& again) {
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
        // The oldest waiting entry no other server is pairing just now.
        std::vector<std::string> params = {queueRoot + "/", queueRoot + "0", mePath};
        std::string sql =
            "SELECT path, value FROM lumo_nodes WHERE path >= $1 AND path < $2 AND path <> $3 "
            "AND value IS NOT NULL AND jsonb_typeof(value::jsonb) = 'object' AND NOT (value::jsonb ? 'muid')";
        if (grade) {
            params.push_back(std::to_string(*grade));
            sql += " AND value::jsonb ->> 'grade' = $4";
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
        if (muid.empty()) return failed;
        if (db.Set(partnerPath + "/muid", muid) || db.Set(mePath + "/muid", muid)) return failed;
        return {};
    }

    PgStore& m_store;
};

}  // namespace

std::shared_ptr<MatchQueue> MakeTreeMatchQueue() { return std::make_shared<TreeMatchQueue>(); }
std::shared_ptr<MatchQueue> MakePgMatchQueue(PgStore& store) { return std::make_shared<PgMatchQueue>(store); }

}  // namespace backend::battle
