// The PostgreSQL board store: one table of rows keyed by board and uid,
// ranked by indexes in both directions, and one of the claimed signatures
// with the time each is kept until, through a small pool of connections.
// Every statement is prepared with parameters; none is built from request
// text. A connection that breaks is reset and the statement tried once
// more. Errors name the statement and its SQLSTATE, never the connection
// string.

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "backend/leaderboard/BoardStore.h"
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

class PostgresBoardStore final : public BoardStore {
public:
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
        const char* values[] = {group.c_str(), board.category.c_str(), board.period.c_str(), entry.uid.c_str(),
                                score.c_str(), entry.payload.c_str(), updated.c_str(), overwrite ? "true" : "false"};
        return Run(order == Order::DESC ? "lb_submit_desc" : "lb_submit_asc", values, 8, PGRES_COMMAND_OK) != nullptr;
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
        const char* values[] = {groupText.c_str(), uid.c_str(), category.c_str()};
        Result result = Run("lb_remove", values, 3, PGRES_COMMAND_OK);
        if (!result) return std::nullopt;
        return std::stoll(PQcmdTuples(result.get()));
    }

    std::optional<bool> Claim(const std::string& signature, int64_t untilMs) override {
        const std::string until = std::to_string(untilMs);
        const char* values[] = {signature.c_str(), until.c_str()};
        Result result = Run("lb_claim", values, 2, PGRES_COMMAND_OK);
        if (!result) return std::nullopt;
        return std::string(PQcmdTuples(result.get())) == "1";  // 0 rows: another request holds it
    }

    bool ForgetClaims(int64_t nowMs) override {
        const std::string now = std::to_string(nowMs);
        const char* values[] = {now.c_str()};
        return Run("lb_forget_claims", values, 1, PGRES_COMMAND_OK) != nullptr;
    }

private:
    static std::string SqlState(const PGresult* result) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "no state";
    }

    // Runs a prepared statement on a pooled connection; a broken connection
    // is reset (and its statements prepared again) and the statement run once more.
    Result Run(const char* name, const char* const* values, int count, ExecStatusType expected) {
        PGconn* conn = Take();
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
        Give(conn);
        return result;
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
};

}  // namespace

std::unique_ptr<BoardStore> OpenPostgresStore(const std::string& conninfo, int connections, std::string* error) {
    auto store = std::make_unique<PostgresBoardStore>();
    std::string why;
    if (!store->Open(conninfo, std::max(1, connections), &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace backend::leaderboard
