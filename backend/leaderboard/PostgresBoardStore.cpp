// The PostgreSQL board store: one table of rows keyed by board and uid,
// ranked by indexes in both directions, and one of the claimed signatures
// with the time each is kept until, through a small pool of connections.
// An upload's claim and row are one statement.
// Each write takes a connection of its own while one is free, so the
// cluster's own group commit shares one WAL flush among them; when every
// connection is busy, the writes that come in meanwhile share one commit
// (WriteGroups, as many groups at once as connections): one pipelined batch,
// one round trip and one flush for all of them. When one of them fails the group is undone and
// each write runs again alone, so a failing write never takes the others
// with it. A group writes its rows in key order, so two groups never wait
// on each other's rows the other way round.
// Every statement is prepared with parameters; none is built from request
// text. A connection that breaks is reset and the statement tried once
// more. Errors name the statement and its SQLSTATE, never the connection
// string.

#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <string>
#include <mutex>
#include <vector>

#include "backend/leaderboard/BoardStore.h"
#include "backend/leaderboard/WriteGroups.h"
#include "backend/server/PgStore.h"
#include "platform/core/Log.h"

namespace backend::leaderboard {

namespace {

constexpr const char* kSchema = R"sql(
SELECT pg_advisory_lock(815217001);
CREATE TABLE IF NOT EXISTS leaderboard_entries (
    board_group integer NOT NULL,
    category text NOT NULL,
    period text NOT NULL,
    uid text COLLATE "C" NOT NULL,
    score bigint NOT NULL,
    payload text NOT NULL,
    updated_ms bigint NOT NULL,
    PRIMARY KEY (board_group, category, period, uid)
);
CREATE INDEX IF NOT EXISTS leaderboard_entries_desc
    ON leaderboard_entries (board_group, category, period, score DESC, updated_ms, uid);
CREATE INDEX IF NOT EXISTS leaderboard_entries_asc
    ON leaderboard_entries (board_group, category, period, score, updated_ms, uid);
CREATE TABLE IF NOT EXISTS leaderboard_claims (
    signature text COLLATE "C" PRIMARY KEY,
    until_ms bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS leaderboard_claims_until ON leaderboard_claims (until_ms);
SELECT pg_advisory_unlock(815217001);
)sql";

struct Statement {
    const char* name;
    const char* sql;
    int params;
};

// "_desc" and "_asc" forms differ only in the order's comparisons.
const Statement kStatements[] = {
    {"lb_submit_desc", R"sql(
INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
VALUES ($1, $2, $3, $4, $5, $6, $7)
ON CONFLICT (board_group, category, period, uid) DO UPDATE
SET score = EXCLUDED.score, payload = EXCLUDED.payload, updated_ms = EXCLUDED.updated_ms
WHERE $8::boolean OR EXCLUDED.score > e.score)sql", 8},
    {"lb_submit_asc", R"sql(
INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
VALUES ($1, $2, $3, $4, $5, $6, $7)
ON CONFLICT (board_group, category, period, uid) DO UPDATE
SET score = EXCLUDED.score, payload = EXCLUDED.payload, updated_ms = EXCLUDED.updated_ms
WHERE $8::boolean OR EXCLUDED.score < e.score)sql", 8},
    // The claim, and the row only when the claim was free, in one statement:
    // one commit, and a failing row takes its claim with it. Answers 1 when
    // the claim was free, 0 when a request took it before.
    {"lb_upload_desc", R"sql(
WITH claim AS (
    INSERT INTO leaderboard_claims (signature, until_ms) VALUES ($9, $10)
    ON CONFLICT (signature) DO NOTHING RETURNING 1),
stored AS (
    INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
    SELECT $1::integer, $2::text, $3::text, $4::text, $5::bigint, $6::text, $7::bigint FROM claim
    ON CONFLICT (board_group, category, period, uid) DO UPDATE
    SET score = EXCLUDED.score, payload = EXCLUDED.payload, updated_ms = EXCLUDED.updated_ms
    WHERE $8::boolean OR EXCLUDED.score > e.score)
SELECT count(*) FROM claim)sql", 10},
    {"lb_upload_asc", R"sql(
WITH claim AS (
    INSERT INTO leaderboard_claims (signature, until_ms) VALUES ($9, $10)
    ON CONFLICT (signature) DO NOTHING RETURNING 1),
stored AS (
    INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
    SELECT $1::integer, $2::text, $3::text, $4::text, $5::bigint, $6::text, $7::bigint FROM claim
    ON CONFLICT (board_group, category, period, uid) DO UPDATE
    SET score = EXCLUDED.score, payload = EXCLUDED.payload, updated_ms = EXCLUDED.updated_ms
    WHERE $8::boolean OR EXCLUDED.score < e.score)
SELECT count(*) FROM claim)sql", 10},
    {"lb_range_desc", R"sql(
SELECT uid, score, payload, updated_ms FROM leaderboard_entries
WHERE board_group = $1 AND category = $2 AND period = $3
ORDER BY score DESC, updated_ms, uid OFFSET $4 LIMIT $5)sql", 5},
    {"lb_range_asc", R"sql(
SELECT uid, score, payload, updated_ms FROM leaderboard_entries
WHERE board_group = $1 AND category = $2 AND period = $3
ORDER BY score, updated_ms, uid OFFSET $4 LIMIT $5)sql", 5},
    {"lb_find_desc", R"sql(
SELECT e.score, e.payload, e.updated_ms,
       (SELECT count(*) FROM leaderboard_entries o
        WHERE o.board_group = e.board_group AND o.category = e.category AND o.period = e.period
          AND (o.score > e.score OR (o.score = e.score AND (o.updated_ms < e.updated_ms
               OR (o.updated_ms = e.updated_ms AND o.uid < e.uid))))) + 1
FROM leaderboard_entries e
WHERE e.board_group = $1 AND e.category = $2 AND e.period = $3 AND e.uid = $4)sql", 4},
    {"lb_find_asc", R"sql(
SELECT e.score, e.payload, e.updated_ms,
       (SELECT count(*) FROM leaderboard_entries o
        WHERE o.board_group = e.board_group AND o.category = e.category AND o.period = e.period
          AND (o.score < e.score OR (o.score = e.score AND (o.updated_ms < e.updated_ms
               OR (o.updated_ms = e.updated_ms AND o.uid < e.uid))))) + 1
FROM leaderboard_entries e
WHERE e.board_group = $1 AND e.category = $2 AND e.period = $3 AND e.uid = $4)sql", 4},
    {"lb_remove", R"sql(
DELETE FROM leaderboard_entries
WHERE board_group = $1 AND uid = $2 AND ($3 = '' OR category = $3))sql", 3},
    {"lb_claim", R"sql(
INSERT INTO leaderboard_claims (signature, until_ms) VALUES ($1, $2)
ON CONFLICT (signature) DO NOTHING)sql", 2},
    {"lb_forget_claims", R"sql(
DELETE FROM leaderboard_claims WHERE until_ms < $1)sql", 1},
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

bool Prepare(PGconn* conn) {
    for (const Statement& s : kStatements) {
        Result result(PQprepare(conn, s.name, s.sql, s.params, nullptr), PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return false;
    }
    return true;
}

// A write: one prepared statement, and what to take from its result.
struct Write {
    const char* name;
    std::vector<std::string> values;  // the row's key first
    std::function<void(PGresult*)> took = [](PGresult*) {};
    ExecStatusType answers = PGRES_COMMAND_OK;  // PGRES_TUPLES_OK for a statement that answers rows
};

// Statement, then the row's key (a board's four columns, or a signature).
bool KeyOrder(const Write* a, const Write* b) {
    if (int c = std::strcmp(a->name, b->name); c != 0) return c < 0;
    const size_t n = std::min<size_t>(4, std::min(a->values.size(), b->values.size()));
    return std::lexicographical_compare(a->values.begin(), a->values.begin() + static_cast<std::ptrdiff_t>(n),
                                        b->values.begin(), b->values.begin() + static_cast<std::ptrdiff_t>(n));
}

class PostgresBoardStore final : public BoardStore {
    using Groups = WriteGroups<Write>;

public:
    // As many groups at once as connections: a group waits for no other
    // while a connection is free (at 32 uploaders, 4 groups on 8 connections
    // gave half the rate of a connection each).
    explicit PostgresBoardStore(int connections)
        : m_writes(connections, [this](std::vector<Groups::Pending*>& writes) { CommitGroup(writes); }) {}
    ~PostgresBoardStore() override {
        for (PGconn* conn : m_all) PQfinish(conn);
    }

    bool Open(const std::string& conninfo, int connections, std::string* error) {
        for (int i = 0; i < connections; ++i) {
            PGconn* conn = PQconnectdb(conninfo.c_str());
            m_all.push_back(conn);
            if (PQstatus(conn) != CONNECTION_OK) return *error = "cannot connect to the PostgreSQL database", false;
            if (i == 0) {
                Result made(PQexec(conn, kSchema), PQclear);
                if (PQresultStatus(made.get()) != PGRES_TUPLES_OK && PQresultStatus(made.get()) != PGRES_COMMAND_OK)
                    return *error = "cannot make the leaderboard schema (" + SqlState(made.get()) + ")", false;
            }
            if (!Prepare(conn)) return *error = "cannot prepare the leaderboard statements", false;
            m_free.push_back(conn);
        }
        return true;
    }

    bool Submit(const BoardId& board, Order order, const Entry& entry, bool overwrite) override {
        const std::string group = std::to_string(board.group), score = std::to_string(entry.score),
                          updated = std::to_string(entry.updatedMs);
        return m_writes.Run({order == Order::DESC ? "lb_submit_desc" : "lb_submit_asc",
                             {group, board.category, board.period, entry.uid, score, entry.payload, updated,
                              overwrite ? "true" : "false"}});
    }

    std::optional<bool> SubmitClaimed(const BoardId& board, Order order, const Entry& entry, bool overwrite,
                                      const SignatureClaim& claim) override {
        const std::string group = std::to_string(board.group), score = std::to_string(entry.score),
                          updated = std::to_string(entry.updatedMs), until = std::to_string(claim.untilMs);
        bool free = false;
        const bool done = m_writes.Run({order == Order::DESC ? "lb_upload_desc" : "lb_upload_asc",
                                        {group, board.category, board.period, entry.uid, score, entry.payload, updated,
                                         overwrite ? "true" : "false", claim.signature, until},
                                        [&](PGresult* r) {
                                            free = PQntuples(r) == 1 && std::string(PQgetvalue(r, 0, 0)) == "1";
                                        },
                                        PGRES_TUPLES_OK});
        if (!done) return std::nullopt;
        return free;
    }

    std::optional<std::vector<RankedEntry>> Range(const BoardId& board, Order order, int64_t first,
                                                  int64_t last) override {
        std::vector<RankedEntry> rows;
        if (first < 1 || last < first) return rows;
        const std::string group = std::to_string(board.group), offset = std::to_string(first - 1),
                          limit = std::to_string(last - first + 1);
        const char* values[] = {group.c_str(), board.category.c_str(), board.period.c_str(), offset.c_str(),
                                limit.c_str()};
        Result result = Run(order == Order::DESC ? "lb_range_desc" : "lb_range_asc", values, 5, PGRES_TUPLES_OK);
        if (!result) return std::nullopt;
        for (int i = 0; i < PQntuples(result.get()); ++i)
            rows.push_back({first + i,
                            {PQgetvalue(result.get(), i, 0), std::stoll(PQgetvalue(result.get(), i, 1)),
                             PQgetvalue(result.get(), i, 2), std::stoll(PQgetvalue(result.get(), i, 3))}});
        return rows;
    }

    std::optional<std::optional<RankedEntry>> Find(const BoardId& board, Order order, const std::string& uid) override {
        const std::string group = std::to_string(board.group);
        const char* values[] = {group.c_str(), board.category.c_str(), board.period.c_str(), uid.c_str()};
        Result result = Run(order == Order::DESC ? "lb_find_desc" : "lb_find_asc", values, 4, PGRES_TUPLES_OK);
        if (!result) return std::nullopt;
        if (PQntuples(result.get()) == 0) return std::optional<RankedEntry>();
        return std::optional<RankedEntry>(
            RankedEntry{std::stoll(PQgetvalue(result.get(), 0, 3)),
                        {uid, std::stoll(PQgetvalue(result.get(), 0, 0)), PQgetvalue(result.get(), 0, 1),
                         std::stoll(PQgetvalue(result.get(), 0, 2))}});
    }

    std::optional<int64_t> Remove(int group, const std::string& category, const std::string& uid) override {
        const std::string groupText = std::to_string(group);
        int64_t removed = 0;
        const bool done = m_writes.Run(
            {"lb_remove", {groupText, uid, category}, [&](PGresult* r) { removed = std::stoll(PQcmdTuples(r)); }});
        if (!done) return std::nullopt;
        return removed;
    }

    std::optional<bool> Claim(const std::string& signature, int64_t untilMs) override {
        const std::string until = std::to_string(untilMs);
        bool free = false;
        const bool done = m_writes.Run({"lb_claim", {signature, until}, [&](PGresult* r) {
                                            free = std::string(PQcmdTuples(r)) == "1";  // 0 rows: another request holds it
                                        }});
        if (!done) return std::nullopt;
        return free;
    }

    bool ForgetClaims(int64_t nowMs) override {
        return m_writes.Run({"lb_forget_claims", {std::to_string(nowMs)}});
    }

private:
    static std::string SqlState(const PGresult* result) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "no state";
    }

    // Runs a prepared statement on a pooled connection.
    Result Run(const char* name, const char* const* values, int count, ExecStatusType expected) {
        PGconn* conn = Take();
        Result result = RunOn(conn, name, values, count, expected);
        Give(conn);
        return result;
    }

    // A broken connection is reset (and its statements prepared again) and
    // the statement run once more.
    Result RunOn(PGconn* conn, const char* name, const char* const* values, int count, ExecStatusType expected) {
        Result result(nullptr, PQclear);
        for (int attempt = 0; attempt < 2; ++attempt) {
            result.reset(PQexecPrepared(conn, name, count, values, nullptr, nullptr, 0));
            if (PQresultStatus(result.get()) == expected) break;
            if (PQstatus(conn) == CONNECTION_OK || attempt == 1) {
                LUMO_LOG_ERROR(std::string("leaderboard: statement ") + name + " failed (" + SqlState(result.get()) + ")");
                result.reset();
                break;
            }
            PQreset(conn);
            if (PQstatus(conn) != CONNECTION_OK || !Prepare(conn)) {
                LUMO_LOG_ERROR("leaderboard: the PostgreSQL connection broke and could not be made again");
                result.reset();
                break;
            }
        }
        return result;
    }

    // The group as one pipeline: BEGIN, its statements, COMMIT. When any
    // of it fails, each write runs again in a transaction of its own.
    void CommitGroup(std::vector<Groups::Pending*>& writes) {
        std::stable_sort(writes.begin(), writes.end(),
                         [](const Groups::Pending* a, const Groups::Pending* b) { return KeyOrder(&a->write, &b->write); });
        PGconn* conn = Take();
        std::vector<PgResult> results;
        if (writes.size() > 1) {
            std::vector<PgStep> steps{PgPlain("BEGIN")};
            for (Groups::Pending* pending : writes) steps.push_back(PgNamed(pending->write.name, pending->write.values));
            steps.push_back(PgPlain("COMMIT"));
            if (SendBatch(conn, steps)) results = CollectBatch(conn, steps.size());
            else if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && !PQexitPipelineMode(conn)) PQreset(conn);
        }
        bool whole = results.size() == writes.size() + 2;
        for (size_t i = 0; whole && i < results.size(); ++i) {
            const auto status = results[i].get() ? PQresultStatus(results[i].get()) : PGRES_FATAL_ERROR;
            const bool isWrite = i > 0 && i <= writes.size();
            whole = status == (isWrite ? writes[i - 1]->write.answers : PGRES_COMMAND_OK);
        }
        if (whole) {
            for (size_t i = 0; i < writes.size(); ++i) {
                writes[i]->write.took(results[i + 1].get());
                writes[i]->ok = true;
            }
        } else {
            if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) {
                Result undone(PQexec(conn, "ROLLBACK"), PQclear);
            }
            for (Groups::Pending* pending : writes) {
                std::vector<const char*> values;
                for (const auto& v : pending->write.values) values.push_back(v.c_str());
                Result result = RunOn(conn, pending->write.name, values.data(), static_cast<int>(values.size()),
                                      pending->write.answers);
                if ((pending->ok = result != nullptr)) pending->write.took(result.get());
            }
        }
        Give(conn);
    }

    PGconn* Take() {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [&] { return !m_free.empty(); });
        PGconn* conn = m_free.back();
        m_free.pop_back();
        return conn;
    }
    void Give(PGconn* conn) {
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(conn);
        }
        m_freed.notify_one();
    }

    std::vector<PGconn*> m_all;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<PGconn*> m_free;
    Groups m_writes;
};

}  // namespace

std::unique_ptr<BoardStore> OpenPostgresStore(const std::string& conninfo, int connections, std::string* error) {
    connections = std::max(1, connections);
    auto store = std::make_unique<PostgresBoardStore>(connections);
    std::string why;
    if (!store->Open(conninfo, connections, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace backend::leaderboard
