#include "backend/server/PgStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"
#include "platform/core/Log.h"

namespace backend {

using nlohmann::json;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;
using platform::cloud::PathKeys;

namespace {

// pg_advisory_xact_lock(kLockClass, ...): the tree (shared for a room's write,
// exclusive above room level) and the schema.
constexpr const char* kLockTreeShared = "SELECT pg_advisory_xact_lock_shared(1280658767, 1)";
constexpr const char* kLockTreeWhole = "SELECT pg_advisory_xact_lock(1280658767, 1)";
constexpr const char* kLockSchema = "SELECT pg_advisory_xact_lock(1280658767, 2)";
// A group commit's transactions commit without waiting for the WAL flush; the
// round's Sync then waits for one flush: a transaction that writes to the log
// (a transactional message, no row) commits durably, and its commit record
// follows every one of theirs. A transaction that only takes an id writes no
// log record before its commit, and PostgreSQL commits it unflushed.
constexpr const char* kCommitUnflushed = "SET LOCAL synchronous_commit TO off";
// A Transaction's start with group commits: both of those in one statement.
constexpr const char* kUnflushedTreeShared =
    "SELECT set_config('synchronous_commit', 'off', true), pg_advisory_xact_lock_shared(1280658767, 1)";
// Its own transaction, committed (and the log flushed) when the pipeline's
// sync after it is processed: its row comes back before that, so a flush is
// done only once the sync is in.
constexpr const char* kFlush = "SELECT pg_logical_emit_message(true, 'lumo-flush', '')";
constexpr size_t kMaxPayload = 7900;  // NOTIFY holds less than 8000 bytes
constexpr size_t kWriters = 12;       // connections the writes of a round are spread over
constexpr size_t kFlushers = 8;       // rounds whose flushes are in flight at once

// The PvP queue's entries and its indexes' clauses, which a query names word
// for word to read through them.
constexpr const char* kQueueEntry =
    "(path LIKE 'pvpqueue/%' OR path LIKE 'Dev/pvpqueue/%') AND value IS NOT NULL "
    "AND jsonb_typeof(value::jsonb) = 'object'";
constexpr const char* kQueueWaiting = "NOT (value::jsonb ? 'muid')";
constexpr const char* kQueueEnteredAt = "((value::jsonb ->> 'enteredAt')::float8)";
constexpr const char* kQueueSeenAt =
    "COALESCE((value::jsonb ->> 'seenAt')::float8, (value::jsonb ->> 'enteredAt')::float8, 0)";

std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (auto part : parts) text += part;
    return text;
}

const std::string kQueueWaitingIndex = Cat({"CREATE INDEX IF NOT EXISTS lumo_queue_waiting ON lumo_nodes (",
                                            kQueueEnteredAt, ", path) WHERE ", kQueueEntry, " AND ", kQueueWaiting});
const std::string kQueueSeenIndex =
    Cat({"CREATE INDEX IF NOT EXISTS lumo_queue_seen ON lumo_nodes ((", kQueueSeenAt, ")) WHERE ", kQueueEntry});
const std::string kQueueRows = Cat({"SELECT path, value FROM lumo_nodes WHERE path >= $1 AND path < $2 AND path <> $3 AND ",
                                    kQueueEntry, " "});
const std::string kQueueOldest = Cat({kQueueRows, "AND ", kQueueWaiting, " AND ", kQueueSeenAt, " >= $4::float8"});
const std::string kQueueOrder = Cat({" ORDER BY ", kQueueEnteredAt, " NULLS LAST, path LIMIT 1 FOR UPDATE SKIP LOCKED"});
// The oldest waiting entry as one row (nulls when there is none), its path
// noted in "lumo.partner" ("" for none) for the statements after it.
const std::string kPartner =
    "SELECT o.path, o.value, set_config('lumo.partner', COALESCE(o.path, ''), true) FROM (SELECT 1) AS one "
    "LEFT JOIN LATERAL (";
const std::string kPartnerEnd = ") AS o ON true";
// Only when the statement before found none.
const std::string kAlone = " AND current_setting('lumo.partner', true) = ''";
const std::string kOfGrade = " AND value::jsonb ->> 'grade' = $5";

// Prepared on every connection.
struct Prepared {
    const char* name;
    std::string sql;
    int params;
};
const Prepared kPrepared[] = {
    {"lumo_queue_ghosts",
     Cat({kQueueRows, "AND ", kQueueSeenAt, " < GREATEST($4::float8, $5::float8) AND ", kQueueSeenAt,
          " < CASE WHEN value::jsonb ? 'muid' THEN $5::float8 ELSE $4::float8 END FOR UPDATE SKIP LOCKED"}),
     5},
    {"lumo_queue_oldest", Cat({kPartner, kQueueOldest, kQueueOrder, kPartnerEnd}), 4},
    {"lumo_queue_oldest_of_grade", Cat({kPartner, kQueueOldest, kOfGrade, kQueueOrder, kPartnerEnd}), 5},
    {"lumo_queue_oldest_alone", Cat({kPartner, kQueueOldest, kAlone, kQueueOrder, kPartnerEnd}), 4},
    {"lumo_queue_oldest_of_grade_alone", Cat({kPartner, kQueueOldest, kAlone, kOfGrade, kQueueOrder, kPartnerEnd}), 5},
    // The queue's lock for a pairing that found no partner, held to its COMMIT.
    {"lumo_queue_wait_alone",
     "SELECT pg_advisory_xact_lock(1280658770, hashtext($1)) WHERE current_setting('lumo.partner', true) = ''", 1},
    // The oldest waiting entries of a grade, none of the paths of $3 (a text[]), at most $6.
    {"lumo_queue_oldest_among",
     Cat({"SELECT path, value FROM lumo_nodes WHERE path >= $1 AND path < $2 AND path <> ALL($3::text[]) AND ",
          kQueueEntry, " AND ", kQueueWaiting, " AND ", kQueueSeenAt, " >= $4::float8 AND value::jsonb ->> 'grade' = $5",
          " ORDER BY ", kQueueEnteredAt, " NULLS LAST, path LIMIT $6::int FOR UPDATE SKIP LOCKED"}),
     6},
    {"lumo_queue_take_nowait", "SELECT value FROM lumo_nodes WHERE path = $1 FOR UPDATE NOWAIT", 1},
    {"lumo_queue_take", "SELECT value FROM lumo_nodes WHERE path = $1 FOR UPDATE", 1},
    // Locks a room's row (made empty when missing) and answers what it holds.
    {"lumo_take_room",
     "INSERT INTO lumo_nodes (path, value) VALUES ($1, NULL) ON CONFLICT (path) "
     "DO UPDATE SET value = lumo_nodes.value RETURNING value",
     1},
    {"lumo_row_at", "SELECT 1 FROM lumo_nodes WHERE path = $1 AND value IS NOT NULL", 1},
    // A room's row written on the cache's copy: ($1 the room, $2 its copy,
    // $3 the new value) only while the row holds the copy, ($1, $2 the new
    // value) only while it holds nothing, or ($1, $2 the copy) removed only
    // while it holds the copy; otherwise each fails (division by zero).
    {"lumo_swap_room",
     "WITH w AS (UPDATE lumo_nodes SET value = $3 WHERE path = $1 AND value = $2 RETURNING 1) "
     "SELECT 1 / count(*)::int FROM w",
     3},
    {"lumo_swap_fresh",
     "WITH w AS (INSERT INTO lumo_nodes (path, value) VALUES ($1, $2) ON CONFLICT (path) "
     "DO UPDATE SET value = EXCLUDED.value WHERE lumo_nodes.value IS NULL RETURNING 1) "
     "SELECT 1 / count(*)::int FROM w",
     2},
    {"lumo_swap_gone",
     "WITH w AS (DELETE FROM lumo_nodes WHERE path = $1 AND value = $2 RETURNING 1) SELECT 1 / count(*)::int FROM w",
     2},
    // Fails (division by zero) when a row holds a value at $1: a statement
    // sent with others that must not go on past it.
    {"lumo_no_row_at", "SELECT 1 / (1 - count(*))::int FROM lumo_nodes WHERE path = $1 AND value IS NOT NULL", 1},
    // The row at $1 and the rows below it ("a/b/" up to "a/b0": '0' follows '/').
    {"lumo_clear", "DELETE FROM lumo_nodes WHERE path = $1 OR (path >= $2 AND path < $3)", 3},
    {"lumo_put", "INSERT INTO lumo_nodes (path, value) VALUES ($1, $2)", 2},
    {"lumo_notify", "SELECT pg_notify('lumo_nodes', $1)", 1},
    // The same for many at once ($1 a text[]), in order: a transaction's
    // statements folded (see Fold).
    {"lumo_no_rows_at",
     "SELECT 1 / (CASE WHEN count(*) = 0 THEN 1 ELSE 0 END) FROM lumo_nodes WHERE path = ANY($1::text[]) "
     "AND value IS NOT NULL",
     1},
    {"lumo_take_rooms",
     "INSERT INTO lumo_nodes (path, value) SELECT p, NULL FROM unnest($1::text[]) WITH ORDINALITY AS t(p, n) "
     "ORDER BY n ON CONFLICT (path) DO UPDATE SET value = lumo_nodes.value",
     1},
    // Rows written by a transaction's writes, many at once ($1 the rows'
    // paths; $2 their values): each row cleared with the rows below it, and
    // rows put (see Fold).
    {"lumo_clear_each", "DELETE FROM lumo_nodes WHERE path = ANY($1::text[])", 1},
    {"lumo_clear_below_each",
     "DELETE FROM lumo_nodes n USING unnest($1::text[]) AS t(p) WHERE n.path >= t.p || '/' AND n.path < t.p || '0'", 1},
    {"lumo_put_each", "INSERT INTO lumo_nodes (path, value) SELECT p, v FROM unnest($1::text[], $2::text[]) AS t(p, v)",
     2},
    {"lumo_notify_each",
     "SELECT pg_notify('lumo_nodes', p) FROM unnest($1::text[]) WITH ORDINALITY AS t(p, n) ORDER BY n", 1},
};

bool Named(const PgStep& step, const char* name) { return step.prepared && std::string_view(step.prepared) == name; }

// A transaction's queued statements in fewer: each run of the checks and
// locks of rooms replaced whole (Replacing) becomes one check and one lock of
// them all, in order; each run of its writes' rows (a room cleared, its rows
// put) one clear of them all and one put, as long as no row put in the run is
// cleared or put again later in it; and the notices one statement at the end
// (they are sent at COMMIT, in order, wherever they stand). Only whether they
// all succeed is read of them, and they succeed or fail together as before.
void Fold(std::vector<PgStep>& steps) {
    std::vector<PgStep> folded;
    std::vector<std::string> notices, above, rooms, cleared, putPaths, putValues;
    std::set<std::string> put;  // the rows put in the run
    auto closeChecks = [&] {
        if (!above.empty()) folded.push_back(PgNamed("lumo_no_rows_at", {PgTextArray(above)}));
        if (!rooms.empty()) folded.push_back(PgNamed("lumo_take_rooms", {PgTextArray(rooms)}));
        above.clear();
        rooms.clear();
    };
    auto closeRows = [&] {
        if (!cleared.empty()) {
            folded.push_back(PgNamed("lumo_clear_each", {PgTextArray(cleared)}));
            folded.push_back(PgNamed("lumo_clear_below_each", {PgTextArray(cleared)}));
        }
        if (!putPaths.empty()) folded.push_back(PgNamed("lumo_put_each", {PgTextArray(putPaths), PgTextArray(putValues)}));
        cleared.clear();
        putPaths.clear();
        putValues.clear();
        put.clear();
    };
    for (PgStep& step : steps) {
        if (Named(step, "lumo_notify")) {
            notices.push_back(step.params.at(0));
        } else if (Named(step, "lumo_no_row_at")) {
            closeRows();
            above.push_back(step.params.at(0));
        } else if (Named(step, "lumo_take_room")) {
            closeRows();
            // One row is locked once: an upsert may not touch a row twice.
            if (std::find(rooms.begin(), rooms.end(), step.params.at(0)) == rooms.end())
                rooms.push_back(step.params.at(0));
        } else if (Named(step, "lumo_clear")) {
            closeChecks();
            // A row put before in the run, at the path or below it, would be cleared.
            const std::string& path = step.params.at(0);
            const auto below = put.lower_bound(step.params.at(1));
            if (put.contains(path) || (below != put.end() && *below < step.params.at(2))) closeRows();
            cleared.push_back(path);
        } else if (Named(step, "lumo_put")) {
            closeChecks();
            if (put.contains(step.params.at(0))) closeRows();
            put.insert(step.params.at(0));
            putPaths.push_back(std::move(step.params.at(0)));
            putValues.push_back(std::move(step.params.at(1)));
        } else {
            closeChecks();
            closeRows();
            folded.push_back(std::move(step));
        }
    }
    closeChecks();
    closeRows();
    if (!notices.empty()) folded.push_back(PgNamed("lumo_notify_each", {PgTextArray(notices)}));
    steps.swap(folded);
}

// The first result that failed, or null when all went well.
const PgResult* FirstFailed(const std::vector<PgResult>& results) {
    for (const auto& r : results)
        if (!r.ok()) return &r;
    return nullptr;
}

// How many keys name a room: "pvpmatch/{muid}", or "Dev/pvpmatch/{muid}".
// An install, a player id, a player's battle counts and the server's own
// state of a room are rows of their own ("_auth/installs/{id}",
// "_auth/players/{pid}", "_battle/played/{uid}", "_battle/[Dev/]pvpmatch/{muid}"
// with the room's deadline), never one row all sign-ups, battles or rooms rewrite.
size_t RoomDepth(const PathKeys& keys) {
    if (keys.empty()) return 2;
    if (keys[0] == "Dev" || keys[0] == "_auth") return 3;
    if (keys[0] == "_battle") return keys.size() > 1 && keys[1] == "Dev" ? 4 : 3;
    return 2;
}

PathKeys Prefix(const PathKeys& keys, size_t count) {
    return PathKeys(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(count, keys.size())));
}

// Sorted, each once, none below another.
void Collapse(std::vector<PathKeys>& roots) {
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<PathKeys> kept;
    for (const auto& root : roots) {
        if (kept.empty() || !platform::cloud::IsPrefixOf(kept.back(), root)) kept.push_back(root);
    }
    roots.swap(kept);
}

// The rows that hold `node` at `keys`: one per room, or the node itself when
// it is not an object above room level.
bool Split(const PathKeys& keys, const json& node, std::vector<std::pair<std::string, std::string>>& rows) {
    if (node.is_null()) return true;
    if (node.is_object() && (keys.empty() || keys.size() < RoomDepth(keys))) {
        for (const auto& [key, child] : node.items()) {
            PathKeys below = keys;
            below.push_back(key);
            if (!Split(below, child, rows)) return false;
        }
        return true;
    }
    if (keys.empty()) return false;  // the root is always an object
    rows.emplace_back(platform::cloud::JoinPath(keys), node.dump(-1, ' ', false, json::error_handler_t::replace));
    return true;
}

// A write's first batch: BEGIN and the lock (its own transaction), whether a
// row above a room holds it, and (a room's write) the rooms' rows locked in
// path order with their values.
struct FirstBatch {
    std::vector<PgStep> steps;
    std::vector<PathKeys> above;
    size_t firstAbove = 0;
    size_t firstRoom = 0;
};
FirstBatch MakeFirstBatch(const std::vector<PathKeys>& roots, bool wholeTree, bool own, bool unflushed) {
    FirstBatch first;
    if (own) {
        first.steps.push_back(PgPlain("BEGIN"));
        if (unflushed) first.steps.push_back(PgPlain(kCommitUnflushed));
        first.steps.push_back(PgPlain(wholeTree ? kLockTreeWhole : kLockTreeShared));
    }
    first.firstAbove = first.steps.size();
    for (const auto& root : roots) {
        for (size_t n = 1; n < root.size(); ++n) {
            first.above.push_back(Prefix(root, n));
            first.steps.push_back(PgNamed("lumo_row_at", {platform::cloud::JoinPath(first.above.back())}));
        }
    }
    first.firstRoom = first.steps.size();
    if (!wholeTree) {
        for (const auto& root : roots) first.steps.push_back(PgNamed("lumo_take_room", {platform::cloud::JoinPath(root)}));
    }
    return first;
}

// The rooms writes of `paths` rewrite, sorted; nothing when one lies above room level.
std::optional<std::vector<PathKeys>> RoomsOf(const std::vector<PathKeys>& paths) {
    std::vector<PathKeys> roots;
    for (const auto& keys : paths) {
        PathKeys root = Prefix(keys, RoomDepth(keys));
        if (root.size() < RoomDepth(root)) return std::nullopt;
        roots.push_back(std::move(root));
    }
    Collapse(roots);
    return roots;
}

// A notice per change onto `steps`, naming its path (its room when the path
// is too long for a payload, "" for everything when that is too): the
// paths named, in order.
std::vector<std::string> AddNotices(const std::vector<Database::Change>& changes, std::vector<PgStep>& steps) {
    std::vector<std::string> paths;
    for (const auto& [keys, value] : changes) {
        std::string path = platform::cloud::JoinPath(keys);
        if (path.size() > kMaxPayload) path = platform::cloud::JoinPath(Prefix(keys, RoomDepth(keys)));
        if (path.size() > kMaxPayload) path.clear();  // everything is read again
        steps.push_back(PgNamed("lumo_notify", {path}));
        paths.push_back(std::move(path));
    }
    return paths;
}

void IgnoreNotice(void*, const char*) {}

Error StoreFailed() { return MakeError(ErrorCode::WriteFailed, "the write could not be stored"); }

}  // namespace

namespace {

// Sends `steps` into the connection's pipeline, with no sync after them.
bool SendSteps(PGconn* conn, const std::vector<PgStep>& steps) {
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn)) return false;
    for (const PgStep& step : steps) {
        std::vector<const char*> values;
        for (const auto& p : step.params) values.push_back(p.c_str());
        const int count = static_cast<int>(values.size());
        const int sent = step.prepared ? PQsendQueryPrepared(conn, step.prepared, count, values.data(), nullptr, nullptr, 0)
                                       : PQsendQueryParams(conn, step.sql.c_str(), count, nullptr, values.data(),
                                                           nullptr, nullptr, 0);
        if (!sent) return false;
    }
    return true;
}

}  // namespace

std::string PgTextArray(const std::vector<std::string>& items) {
    std::string text = "{";
    for (const auto& item : items) {
        if (text.size() > 1) text += ',';
        text += '"';
        for (const char c : item) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

bool SendBatch(PGconn* conn, const std::vector<PgStep>& steps) {
    return SendSteps(conn, steps) && PQpipelineSync(conn) == 1;
}

std::vector<PgResult> CollectBatch(PGconn* conn, size_t count, bool more) {
    std::vector<PgResult> results;
    size_t nulls = 0;  // each statement's results end with one
    while (nulls <= count + 1) {
        PGresult* result = PQgetResult(conn);
        if (!result) {
            if (PQstatus(conn) != CONNECTION_OK) break;
            ++nulls;
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        results.emplace_back(result);
    }
    results.resize(count);
    if (!more && PQpipelineStatus(conn) != PQ_PIPELINE_OFF && !PQexitPipelineMode(conn)) PQreset(conn);
    return results;
}

PgResult::~PgResult() {
    if (m_result) PQclear(m_result);
}
PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (m_result) PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}
bool PgResult::ok() const {
    if (!m_result) return false;
    const auto status = PQresultStatus(m_result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}
std::string PgResult::error() const { return m_result ? PQresultErrorMessage(m_result) : "no connection"; }
std::string PgResult::command() const { return m_result ? PQcmdStatus(m_result) : ""; }
std::string PgResult::sqlState() const {
    const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}
int PgResult::rows() const { return m_result ? PQntuples(m_result) : 0; }
bool PgResult::null(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }
std::string PgResult::text(int row, int column) const {
    return std::string(PQgetvalue(m_result, row, column), static_cast<size_t>(PQgetlength(m_result, row, column)));
}

// A write sent on the cache's copy, kept until its commit is collected.
struct PgStore::OnCache {
    uint64_t order = 0;
    std::vector<Database::Change> changes;
    Inside inside;
};

// A connection with its statements prepared, and the commit it has in flight.
struct PgStore::Link {
    PGconn* conn = nullptr;
    int pid = 0;                     // its backend, whose notifications are ours
    size_t pending = 0;              // statements of a sent batch whose results are unread
    std::vector<std::string> paths;  // what that batch writes: read again if it fails
    bool discard = false;            // the batch in flight is a Discard
    std::string ahead;               // the room whose write's first batch was sent ahead (Ahead)
    size_t aheadSteps = 0;           // its statements
    std::vector<OnCache> onCache;    // the writes on the cache's copy the batch in flight holds
    bool flushing = false;           // a round's flush follows that batch (in PgStore::m_flushing)
    bool commitLost = false;         // that batch's COMMIT failed: the flush behind it vouches for nothing
    // A sealed round's results read ahead of its readers, up to its sync
    // (nullptr: the end of a statement's results), and whether the sync is in.
    std::deque<PGresult*> inbox;
    bool synced = false;
    bool flushRead = false;        // its flush and sync were read with its failed COMMIT
    std::vector<OnCache> redo;     // the round's writes, undone: done again before its flush counts
    ~Link() {
        for (PGresult* result : inbox)
            if (result) PQclear(result);
        if (conn) PQfinish(conn);
    }

    // Reads what has come without waiting: true once the sync is in, or
    // when nothing more can come (a lost connection), which the reader finds.
    bool Arrived() {
        if (synced) return true;
        if (PQconsumeInput(conn) != 1) return true;
        bool ended = false;  // the last read was a statement's end
        while (PQisBusy(conn) == 0) {
            PGresult* result = PQgetResult(conn);
            if (PQstatus(conn) != CONNECTION_OK) {
                if (result) PQclear(result);
                return true;
            }
            if (!result) {
                if (ended) return true;  // nothing is queued
                ended = true;
                inbox.push_back(nullptr);
                continue;
            }
            ended = false;
            inbox.push_back(result);
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) return synced = true;
        }
        return false;
    }
    PGresult* Next() {
        if (inbox.empty()) return PQgetResult(conn);
        PGresult* result = inbox.front();
        inbox.pop_front();
        return result;
    }
    // The next `count` statements' results (a lost connection leaves them empty).
    std::vector<PgResult> Statements(size_t count) {
        std::vector<PgResult> results;
        for (size_t i = 0; i < count; ++i) {
            PGresult* result = Next();
            if (!result) break;
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
                inbox.push_front(result);
                break;
            }
            results.emplace_back(result);
            // The statement's end (none on a lost connection).
            while ((result = Next())) {
                PQclear(result);
                if (PQstatus(conn) != CONNECTION_OK) break;
            }
        }
        results.resize(count);
        return results;
    }
    // The results left up to the sync; out of pipeline mode after it.
    // `reached` (when given) tells whether the sync came.
    std::vector<PgResult> ToSync(bool* reached = nullptr) {
        std::vector<PgResult> results;
        if (reached) *reached = false;
        for (int nulls = 0; nulls < 2;) {
            PGresult* result = Next();
            if (!result) {
                if (PQstatus(conn) != CONNECTION_OK) break;
                ++nulls;  // each statement ends with one; two in a row: nothing more comes
                continue;
            }
            nulls = 0;
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                if (reached) *reached = true;
                break;
            }
            results.emplace_back(result);
            if (PQstatus(conn) != CONNECTION_OK && inbox.empty()) break;
        }
        for (PGresult* result : inbox)
            if (result) PQclear(result);
        inbox.clear();
        synced = false;
        if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && !PQexitPipelineMode(conn)) PQreset(conn);
        return results;
    }
};

PgStore::PgStore(std::string conninfo) : m_conninfo(std::move(conninfo)), m_main(std::make_unique<Link>()) {}

std::shared_ptr<PgStore> PgStore::Open(const std::string& conninfo, std::string& error) {
    std::shared_ptr<PgStore> store(new PgStore(conninfo));
    Link& main = *store->m_main;
    main.conn = PQconnectdb(conninfo.c_str());
    if (!main.conn || PQstatus(main.conn) != CONNECTION_OK) {
        // libpq's message names the server and the user, never the password.
        error = main.conn ? PQerrorMessage(main.conn) : "out of memory";
        return nullptr;
    }
    PQsetNoticeProcessor(main.conn, IgnoreNotice, nullptr);
    const char* schema[] = {
        "BEGIN",
        kLockSchema,
        "CREATE TABLE IF NOT EXISTS lumo_nodes (path text COLLATE \"C\" PRIMARY KEY, value text)",
        "CREATE TABLE IF NOT EXISTS lumo_server (name text PRIMARY KEY, value text NOT NULL)",
        kQueueWaitingIndex.c_str(),
        kQueueSeenIndex.c_str(),
        "COMMIT",
    };
    for (const char* sql : schema) {
        PgResult result = store->Exec(sql);
        if (!result.ok()) {
            error = "cannot make the schema: " + result.error();
            store->Exec("ROLLBACK");
            return nullptr;
        }
    }
    // The statements name the table: prepared once it is there.
    if (!store->Prepare(main, error)) return nullptr;
    return store;
}

PgStore::~PgStore() {
    FinishAll();
    StopListening();
}

bool PgStore::Connected(Link& link, std::string& error) {
    // A session other than the one prepared (libpq reset it) needs its statements again.
    if (link.conn && PQstatus(link.conn) == CONNECTION_OK && PQbackendPID(link.conn) == link.pid) return true;
    if (!link.conn) link.conn = PQconnectdb(m_conninfo.c_str());
    else if (PQstatus(link.conn) != CONNECTION_OK) PQreset(link.conn);
    if (!link.conn || PQstatus(link.conn) != CONNECTION_OK) {
        // libpq's message names the server and the user, never the password.
        error = link.conn ? PQerrorMessage(link.conn) : "out of memory";
        return false;
    }
    return Prepare(link, error);
}

bool PgStore::Prepare(Link& link, std::string& error) {
    PQsetNoticeProcessor(link.conn, IgnoreNotice, nullptr);
    // Every statement here is short: compiling one to machine code (the
    // cluster does past a planned cost, as for a read of many nodes at once)
    // takes milliseconds that running it never gives back.
    PgResult noJit(PQexec(link.conn, "SET jit = off"));
    if (!noJit.ok()) {
        error = "cannot set the session: " + noJit.error();
        return false;
    }
    for (const Prepared& p : kPrepared) {
        PgResult made(PQprepare(link.conn, p.name, p.sql.c_str(), p.params, nullptr));
        if (!made.ok()) {
            error = "cannot prepare the statements: " + made.error();
            return false;
        }
    }
    // A cluster started again since the last session lost the commits it
    // had not flushed: the flushes still to come cannot vouch for them.
    PgResult started(PQexec(link.conn, "SELECT pg_postmaster_start_time()::text"));
    if (!started.ok() || started.rows() != 1) {
        error = "cannot read the cluster's start: " + started.error();
        return false;
    }
    if (!m_started.empty() && m_started != started.text(0, 0)) m_restarted = true;
    m_started = started.text(0, 0);
    std::lock_guard lock(m_pidMutex);
    m_ownPids.erase(std::remove(m_ownPids.begin(), m_ownPids.end(), link.pid), m_ownPids.end());
    link.pid = PQbackendPID(link.conn);
    m_ownPids.push_back(link.pid);
    return true;
}

bool PgStore::Own(int pid) const {
    std::lock_guard lock(m_pidMutex);
    return std::find(m_ownPids.begin(), m_ownPids.end(), pid) != m_ownPids.end();
}

PgStore::Link* PgStore::FreeWriter() {
    std::string why;
    for (auto& link : m_writers) {
        if (link->pending == 0 && !link->flushing && link->ahead.empty() && Connected(*link, why)) return link.get();
    }
    if (m_writers.size() < kWriters) {
        m_writers.push_back(std::make_unique<Link>());
        if (Connected(*m_writers.back(), why)) return m_writers.back().get();
        LUMO_LOG_ERROR("database store: no connection: " + why);
        return nullptr;
    }
    // Every connection has a commit in flight: the next one in turn is waited for.
    Link& link = *m_writers[m_nextWait++ % m_writers.size()];
    while (link.flushing) CollectFlush(m_settled);  // the flushes before it, and its own, in order
    Finish(link);
    Release(link);
    // A write it found sent on a changed row goes again before this one, in
    // order after every write sent before it.
    if (!m_again.empty()) FinishAll();
    if (Connected(link, why)) return &link;
    LUMO_LOG_ERROR("database store: no connection: " + why);
    return nullptr;
}

bool PgStore::Finish(Link& link) {
    if (&link == m_round) CloseRound();
    if (link.pending == 0) return true;
    if (link.flushing) return FinishSealed(link);
    // Its statements may wait for a row a sealed round's undone transaction holds.
    FinishRounds();
    const auto results = CollectBatch(link.conn, link.pending, link.flushing);
    link.pending = 0;
    link.discard = false;
    std::vector<OnCache> onCache;
    onCache.swap(link.onCache);
    const PgResult* failed = FirstFailed(results);
    if (failed && !onCache.empty()) {
        // A row was not the cache's copy (another server wrote it), or the
        // batch was lost: its writes go again on the rows as stored.
        if (PQstatus(link.conn) == CONNECTION_OK && PQtransactionStatus(link.conn) != PQTRANS_IDLE)
            PgResult(PQexec(link.conn, "ROLLBACK"));
        m_again.insert(m_again.end(), std::make_move_iterator(onCache.begin()), std::make_move_iterator(onCache.end()));
        link.paths.clear();
        return true;
    }
    if (failed) {
        LUMO_LOG_ERROR("database store: commit failed: " + failed->error());
        if (PQstatus(link.conn) == CONNECTION_OK && PQtransactionStatus(link.conn) != PQTRANS_IDLE)
            PgResult(PQexec(link.conn, "ROLLBACK"));
        m_roundFailed = true;
        m_failedPaths.insert(m_failedPaths.end(), link.paths.begin(), link.paths.end());
    }
    link.paths.clear();
    return !failed;
}

bool PgStore::FinishSealed(Link& link) {
    // The round's writes and its COMMIT, whose results come ahead of the flush.
    const auto results = link.Statements(link.pending);
    link.pending = 0;
    std::vector<OnCache> onCache;
    onCache.swap(link.onCache);
    std::vector<std::string> paths;
    paths.swap(link.paths);
    if (!FirstFailed(results) && results.back().command() == "COMMIT") return true;
    // Undone: a row was not the cache's copy (another server wrote it), or
    // the connection was lost. The flush behind it did not run either.
    link.ToSync();
    link.flushRead = true;
    if (PQstatus(link.conn) == CONNECTION_OK && PQtransactionStatus(link.conn) != PQTRANS_IDLE)
        PgResult(PQexec(link.conn, "ROLLBACK"));
    if (!onCache.empty()) {
        // Done again on the rows as stored when the round's flush is collected.
        link.redo = std::move(onCache);
        return true;
    }
    link.commitLost = true;
    if (m_changed)
        for (const auto& path : paths) m_changed(path);
    return false;
}

void PgStore::FinishRounds() {
    for (auto& [ticket, link] : m_flushing)
        if (link->pending > 0) FinishSealed(*link);
}

bool PgStore::Redo(const std::vector<OnCache>& writes) {
    // In one transaction, in the order they came, each checked on the rows as
    // stored; then flushed, since the round's own flush never ran.
    const Error error = Transaction([&] {
        for (const OnCache& write : writes)
            if (Error failed = CommitAsStored(write.changes, write.inside)) return failed;
        return Error{};
    });
    bool ok = !error;
    if (ok) {
        // In a transaction of its own, whose COMMIT answers once it is flushed.
        const std::vector<PgResult> flushed = Batch({PgPlain("BEGIN"), PgPlain(kFlush), PgPlain("COMMIT")});
        ok = !FirstFailed(flushed) && flushed.back().command() == "COMMIT";
        if (!ok) {
            const PgResult* failed = FirstFailed(flushed);
            LUMO_LOG_ERROR("database store: the flush failed: " + (failed ? failed->error() : std::string("rolled back")));
            FlushFailed();
        }
    }
    // The check gave the cache the rooms as stored; refused, the cache holds
    // the undone writes: read again either way.
    if (m_changed)
        for (const OnCache& write : writes)
            for (const auto& [keys, value] : write.changes) m_changed(platform::cloud::JoinPath(keys));
    return ok;
}

void PgStore::CloseRound() {
    if (!m_round) return;
    Link& link = *m_round;
    m_round = nullptr;
    if (SendSteps(link.conn, {PgPlain("COMMIT")}) && PQpipelineSync(link.conn) == 1) {
        ++link.pending;
        return;
    }
    // Never committed: its writes go again on the rows as stored.
    PQreset(link.conn);
    link.pending = 0;
    link.paths.clear();
    m_again.insert(m_again.end(), std::make_move_iterator(link.onCache.begin()), std::make_move_iterator(link.onCache.end()));
    link.onCache.clear();
}

void PgStore::FinishAll(const Link* skip) {
    CloseRound();
    do {
        // The sealed rounds first, in order: an undone one's rows are let go
        // before anything that may wait for them is waited for.
        FinishRounds();
        for (auto& link : m_writers) {
            if (link.get() == skip) continue;
            Finish(*link);
            Release(*link);
        }
    } while (WriteAgain());  // whose commits are collected in turn
}

bool PgStore::WriteAgain() {
    if (m_again.empty()) return false;
    std::vector<OnCache> again;
    again.swap(m_again);
    std::sort(again.begin(), again.end(), [](const OnCache& a, const OnCache& b) { return a.order < b.order; });
    for (const OnCache& write : again) {
        const Error error = CommitAsStored(write.changes, write.inside);
        for (const auto& [keys, value] : write.changes) {
            const std::string path = platform::cloud::JoinPath(keys);
            if (error) {
                // Refused or not stored on the rows as they are: the round's
                // answers fail, as for any commit of the round that fails.
                m_roundFailed = true;
                m_failedPaths.push_back(path);
            } else if (m_changed) {
                // The check gave the cache the rooms as stored: read them
                // again with this write.
                m_changed(path);
            }
        }
    }
    return true;
}

void PgStore::FinishDiscards() {
    if (!m_discarding) return;
    m_discarding = false;
    FinishRounds();
    for (auto& link : m_writers)
        if (link->discard) Finish(*link);
}

void PgStore::Release(Link& link) {
    if (link.ahead.empty()) return;
    CollectBatch(link.conn, link.aheadSteps);
    link.ahead.clear();
    if (PQstatus(link.conn) == CONNECTION_OK && PQtransactionStatus(link.conn) != PQTRANS_IDLE)
        PgResult(PQexec(link.conn, "ROLLBACK"));
}

void PgStore::Ahead(const std::vector<PathKeys>& paths) {
    // A write on the cache's copy waits for no first batch.
    if (m_inTransaction || (m_cache && m_group)) return;
    const auto rooms = RoomsOf(paths);
    if (!rooms || rooms->size() != 1) return;  // one room's write only
    const std::string room = platform::cloud::JoinPath(rooms->front());
    Link* link = nullptr;
    for (auto& l : m_writers) {
        if (l->ahead == room) return;  // one write of the room goes ahead; the next waits for its commit
        if (!link && l->pending == 0 && !l->flushing && l->ahead.empty()) link = l.get();
    }
    if (!link) {
        if (m_writers.size() >= kWriters) return;
        m_writers.push_back(std::make_unique<Link>());
        link = m_writers.back().get();
    }
    std::string why;
    if (!Connected(*link, why)) return;
    const FirstBatch first = MakeFirstBatch(*rooms, false, true, m_group);
    if (!SendBatch(link->conn, first.steps)) {
        PQreset(link->conn);
        return;
    }
    link->ahead = room;
    link->aheadSteps = first.steps.size();
}

PgStore::Link* PgStore::AheadFor(const std::vector<Database::Change>& changes, bool wholeTree) {
    std::vector<PathKeys> paths;
    for (const auto& [keys, value] : changes) paths.push_back(keys);
    const auto rooms = wholeTree ? std::nullopt : RoomsOf(paths);
    Link* found = nullptr;
    for (auto& link : m_writers) {
        if (link->ahead.empty()) continue;
        if (rooms && rooms->size() == 1 && link->ahead == platform::cloud::JoinPath(rooms->front())) {
            found = link.get();
            continue;
        }
        // A room this write waits for, or (above room level) the whole tree:
        // the lock taken ahead goes first.
        bool mine = !rooms;
        if (rooms)
            for (const auto& room : *rooms) mine = mine || platform::cloud::JoinPath(room) == link->ahead;
        if (mine) Release(*link);
    }
    return found;
}

bool PgStore::Sync() {
    const auto sealed = Seal();
    std::vector<std::pair<uint64_t, bool>> flushed;
    Settle(true, flushed);
    bool durable = sealed.has_value();
    for (const auto& [ticket, ok] : flushed) durable = durable && ok;
    return durable;
}

std::optional<uint64_t> PgStore::Seal() {
    // Commits this round may rest on were made before the cluster started again.
    auto restarted = [this] {
        if (!m_restarted) return false;
        m_restarted = false;
        LUMO_LOG_ERROR("database store: the cluster started again: what it had not flushed is read again");
        FlushFailed();
        return true;
    };
    // The round's transaction on the cache commits without being waited
    // for: COMMIT goes right behind its writes and the flush right behind
    // it, on its own connection. A write found undone there is done again
    // when that flush is collected, and its round answered only then.
    Link* round = m_round;
    m_round = nullptr;
    // Commits of other connections (writes on the rows as stored, removals)
    // come before the flush that covers them.
    bool others = !m_again.empty();
    for (auto& link : m_writers)
        others = others || (link.get() != round && !link->flushing && (link->pending > 0 || !link->ahead.empty()));
    if (others) FinishAll(round);
    std::optional<uint64_t> ticket = m_flushesSent;
    if (round) {
        PGconn* conn = round->conn;
        if (SendSteps(conn, {PgPlain("COMMIT")}) && PQsendFlushRequest(conn) == 1 && SendSteps(conn, {PgPlain(kFlush)}) &&
            PQpipelineSync(conn) == 1) {
            ++round->pending;
            round->flushing = true;
            m_flushing.emplace_back(++m_flushesSent, round);
            ticket = m_flushesSent;
            m_unflushed = false;
        } else {
            // Never committed: its writes go again on the rows as stored.
            PQreset(conn);
            round->pending = 0;
            round->paths.clear();
            m_again.insert(m_again.end(), std::make_move_iterator(round->onCache.begin()),
                           std::make_move_iterator(round->onCache.end()));
            round->onCache.clear();
            FinishAll();
        }
    }
    if (m_unflushed) {
        m_unflushed = false;
        // At most kFlushers in flight: the oldest is collected first, and its
        // outcome kept for the next Settle.
        while (m_flushing.size() >= kFlushers) CollectFlush(m_settled);
        Link* link = nullptr;
        for (auto& flusher : m_flushers)
            if (!link && !flusher->flushing) link = flusher.get();
        if (!link) link = m_flushers.emplace_back(std::make_unique<Link>()).get();
        std::string why;
        if (Connected(*link, why) && SendBatch(link->conn, {PgPlain(kFlush)})) {
            link->flushing = true;
            m_flushing.emplace_back(++m_flushesSent, link);
            ticket = m_flushesSent;
        } else {
            LUMO_LOG_ERROR("database store: the flush failed: " + (why.empty() ? std::string(PQerrorMessage(link->conn)) : why));
            if (link->conn) PQreset(link->conn);
            link->pending = 0;
            FlushFailed();
            ticket.reset();
        }
    }
    while (m_flushing.size() > kFlushers) CollectFlush(m_settled);
    if (restarted()) ticket.reset();
    if (!m_roundFailed) return ticket;
    m_roundFailed = false;
    std::vector<std::string> paths;
    paths.swap(m_failedPaths);
    // The cache took the writes that were undone: read them again.
    if (m_changed) {
        for (const auto& path : paths) m_changed(path);
    }
    return std::nullopt;
}

void PgStore::Settle(bool wait, std::vector<std::pair<uint64_t, bool>>& flushed) {
    flushed.insert(flushed.end(), m_settled.begin(), m_settled.end());
    m_settled.clear();
    while (!m_flushing.empty()) {
        // Not waited for: done once its sync is in.
        if (!wait && !m_flushing.front().second->Arrived()) break;
        CollectFlush(flushed);
    }
}

int PgStore::SettleSocket() const {
    if (m_flushing.empty()) return -1;
    const Link& link = *m_flushing.front().second;
    // Results already read ahead (or a lost connection): look again at once.
    if (link.synced || !link.conn || PQstatus(link.conn) != CONNECTION_OK) return -1;
    return PQsocket(link.conn);
}

void PgStore::CollectFlush(std::vector<std::pair<uint64_t, bool>>& flushed) {
    auto [ticket, link] = m_flushing.front();
    m_flushing.pop_front();
    // The round's COMMIT comes before its flush (collected here or earlier);
    // when it failed, the round's answers fail with the flush.
    Finish(*link);
    bool ok = !link->commitLost;
    std::string error = ok ? "" : "the round's commit failed";
    link->commitLost = false;
    if (!link->flushRead) {
        // The flush's row says nothing of its commit: the sync after it does
        // (a cluster that went down in between never flushed it).
        bool committed = false;
        const auto results = link->ToSync(&committed);
        if (!committed || results.size() != 1 || !results.front().ok()) {
            ok = false;
            if (!results.empty()) error = results.back().error();
        }
    }
    link->flushRead = false;
    link->flushing = false;
    std::vector<OnCache> redo;
    redo.swap(link->redo);
    if (!ok) {
        LUMO_LOG_ERROR("database store: the flush failed: " + (error.empty() ? std::string("connection lost") : error));
        FlushFailed();
    } else if (!redo.empty()) {
        ok = Redo(redo);
    }
    flushed.emplace_back(ticket, ok);
}

void PgStore::FlushFailed() {
    // Whether the commits before it outlive a crash is unknown: everything is read again.
    if (m_changed) m_changed("");
}

PgResult PgStore::Exec(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<PgResult> results = Batch({PgStep{nullptr, sql, params}});
    return std::move(results.front());
}

std::vector<PgResult> PgStore::Batch(std::vector<PgStep> steps) {
    FinishAll();
    return Run(*m_main, std::move(steps));
}

std::vector<PgResult> PgStore::Run(Link& link, std::vector<PgStep> steps) {
    const size_t count = steps.size();
    if (!link.conn) return std::vector<PgResult>(count);
    // In a Transaction, the statements it has not sent yet go first.
    size_t queued = 0;
    if (m_inTransaction && &link == m_main.get() && !m_queued.empty()) {
        Fold(m_queued);
        queued = m_queued.size();
        steps.insert(steps.begin(), std::make_move_iterator(m_queued.begin()), std::make_move_iterator(m_queued.end()));
        m_queued.clear();
        m_transactionBegun = true;
    }
    std::vector<PgResult> results;
    if (SendBatch(link.conn, steps)) {
        results = CollectBatch(link.conn, steps.size());
    } else {
        // Half a batch sent on a broken connection: it starts afresh.
        PQreset(link.conn);
        results.resize(steps.size());
    }
    for (size_t i = 0; i < queued; ++i) {
        if (results[i].ok()) continue;
        LUMO_LOG_ERROR("database store: write failed: " + results[i].error());
        m_transactionFailed = true;
        break;
    }
    results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(queued));
    return results;
}

void PgStore::Held(const std::string& path, json value) {
    if (m_inTransaction) m_held[path] = std::move(value);
}

bool PgStore::Replacing(const std::string& path, json value) {
    const auto keys = platform::cloud::ParsePath(path);
    if (!m_inTransaction || !keys || keys->empty() || keys->size() != RoomDepth(*keys)) return false;
    // With the transaction's next batch: no row above holds the room (else
    // the transaction fails), and the room's row locked.
    for (size_t n = 1; n < keys->size(); ++n)
        m_queued.push_back(PgNamed("lumo_no_row_at", {platform::cloud::JoinPath(Prefix(*keys, n))}));
    m_queued.push_back(PgNamed("lumo_take_room", {path}));
    m_held[path] = std::move(value);
    return true;
}

bool PgStore::Discard(const std::string& path) {
    const auto keys = platform::cloud::ParsePath(path);
    if (m_inTransaction || !m_group || !keys || keys->empty() || keys->size() != RoomDepth(*keys)) return false;
    CloseRound();  // its rows may hold the room
    // A write of the room sent ahead lets go first, or the removal would wait
    // for a lock that only this thread can free.
    if (Link* ahead = AheadFor({{*keys, json()}}, false)) Release(*ahead);
    Link* link = FreeWriter();
    if (!link) return false;
    std::vector<PgStep> steps = {PgPlain("BEGIN"), PgPlain(kCommitUnflushed), PgPlain(kLockTreeShared)};
    for (size_t n = 1; n < keys->size(); ++n)
        steps.push_back(PgNamed("lumo_no_row_at", {platform::cloud::JoinPath(Prefix(*keys, n))}));
    steps.push_back(PgNamed("lumo_clear", {path, path + "/", path + "0"}));
    steps.push_back(PgNamed("lumo_notify", {path.size() > kMaxPayload ? std::string() : path}));
    steps.push_back(PgPlain("COMMIT"));
    if (!SendBatch(link->conn, steps)) {
        PQreset(link->conn);
        return false;
    }
    link->pending = steps.size();
    link->paths = {path};
    link->discard = true;
    m_discarding = true;
    m_unflushed = true;
    return true;
}

namespace {

// The statement that reads the node at `keys`: its own row, the rows below
// it, or a row above that holds it (every row for the root).
PgStep ReadStep(const PathKeys& keys) {
    if (keys.empty()) return PgPlain("SELECT path, value FROM lumo_nodes WHERE value IS NOT NULL");
    const std::string path = platform::cloud::JoinPath(keys);
    std::vector<std::string> params = {path + "/", path + "0"};
    std::string sql = "SELECT path, value FROM lumo_nodes WHERE value IS NOT NULL AND ((path >= $1 AND path < $2)";
    for (size_t n = 1; n <= keys.size(); ++n) {
        params.push_back(platform::cloud::JoinPath(Prefix(keys, n)));
        sql += " OR path = $" + std::to_string(params.size());
    }
    sql += ")";
    return PgStep{nullptr, std::move(sql), std::move(params)};
}

// One statement reading each of `nodes` (none of them the root) as ReadStep
// reads one. Rows never lie below room level, so only a node above it has
// rows below it to look for: each such row comes with the place (from 1) of
// the node it is read for. Every other row is at a path some node is at or
// lies below, looked up once however many nodes share it (`holders`: each
// such path with those nodes), and comes with place 0.
using Holders = std::unordered_map<std::string, std::vector<size_t>>;
PgStep ReadEachStep(const std::vector<PathKeys>& nodes, Holders& holders) {
    std::vector<std::string> lows, highs, of, exact;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].size() < RoomDepth(nodes[i])) {
            const std::string path = platform::cloud::JoinPath(nodes[i]);
            lows.push_back(path + "/");
            highs.push_back(path + "0");
            of.push_back(std::to_string(i + 1));
        }
        for (size_t n = 1; n <= nodes[i].size(); ++n) {
            auto [it, added] = holders.try_emplace(platform::cloud::JoinPath(Prefix(nodes[i], n)));
            if (added) exact.push_back(it->first);
            it->second.push_back(i);
        }
    }
    return PgStep{nullptr,
                  "SELECT r.i, n.path, n.value FROM unnest($1::text[], $2::text[], $3::int[]) AS r(lo, hi, i) "
                  "CROSS JOIN LATERAL (SELECT path, value FROM lumo_nodes WHERE path >= r.lo AND path < r.hi "
                  "AND value IS NOT NULL) AS n "
                  "UNION ALL SELECT 0, n.path, n.value FROM unnest($4::text[]) AS e(p) "
                  "JOIN lumo_nodes AS n ON n.path = e.p WHERE n.value IS NOT NULL",
                  {PgTextArray(lows), PgTextArray(highs), PgTextArray(of), PgTextArray(exact)}};
}

// Whether a read's statement answered; logged when not.
bool ReadOk(const PgResult& result) {
    if (result.ok()) return true;
    LUMO_LOG_ERROR("database store: read failed: " + result.error());
    return false;
}

// The row (`path`, `value`) of `result` put into `root`; a row that is null
// or does not parse is left out.
void PutRow(json& root, const PgResult& result, int row, int path, int value) {
    if (result.null(row, value)) return;
    const auto keys = platform::cloud::ParsePath(result.text(row, path));
    json parsed = json::parse(result.text(row, value), nullptr, false);
    if (!keys || parsed.is_discarded()) return;
    platform::cloud::tree::Assign(root, *keys, std::move(parsed));
}

// The node at `keys` from the rows ReadStep read.
std::optional<json> NodeOf(const PgResult& result, const PathKeys& keys) {
    if (!ReadOk(result)) return std::nullopt;
    json root = json::object();
    for (int i = 0; i < result.rows(); ++i) PutRow(root, result, i, 0, 1);
    if (keys.empty()) return root;
    return platform::cloud::tree::ValueAt(std::move(root), keys);
}

}  // namespace

std::optional<json> PgStore::LoadAll(std::string& error) {
    FinishAll();
    if (!Connected(*m_main, error)) return std::nullopt;
    auto root = ReadOn(*m_main, {});
    if (!root) error = "cannot read the stored tree";
    return root;
}

std::optional<json> PgStore::Read(const PathKeys& keys) {
    auto values = ReadEach({keys});
    return std::move(values.front());
}

std::vector<std::optional<json>> PgStore::ReadEach(const std::vector<PathKeys>& nodes) {
    // A commit of ours still in flight would read as the value before it.
    FinishAll();
    std::vector<std::optional<json>> values(nodes.size());
    std::string error;
    if (nodes.empty() || (!m_inTransaction && !Connected(*m_main, error))) return values;
    const bool root = std::any_of(nodes.begin(), nodes.end(), [](const PathKeys& keys) { return keys.empty(); });
    if (nodes.size() == 1 || root) {
        std::vector<PgStep> steps;
        for (const auto& keys : nodes) steps.push_back(ReadStep(keys));
        const std::vector<PgResult> results = Run(*m_main, std::move(steps));
        for (size_t i = 0; i < nodes.size(); ++i) values[i] = NodeOf(results[i], nodes[i]);
        return values;
    }
    // Many nodes (the paths another server changed): one statement for all.
    Holders holders;
    std::vector<PgStep> steps;
    steps.push_back(ReadEachStep(nodes, holders));
    const std::vector<PgResult> results = Run(*m_main, std::move(steps));
    const PgResult& rows = results.front();
    if (!ReadOk(rows)) return values;
    std::vector<json> found(nodes.size(), json::object());
    for (int row = 0; row < rows.rows(); ++row) {
        const size_t place = static_cast<size_t>(std::strtoul(rows.text(row, 0).c_str(), nullptr, 10));
        if (place >= 1 && place <= nodes.size()) {
            PutRow(found[place - 1], rows, row, 1, 2);
        } else if (auto it = holders.find(rows.text(row, 1)); place == 0 && it != holders.end()) {
            for (size_t i : it->second) PutRow(found[i], rows, row, 1, 2);
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) values[i] = platform::cloud::tree::ValueAt(std::move(found[i]), nodes[i]);
    return values;
}

std::optional<json> PgStore::ReadOn(Link& link, const PathKeys& keys) {
    const std::vector<PgResult> results = Run(link, {ReadStep(keys)});
    return NodeOf(results.front(), keys);
}

Error PgStore::Commit(const std::vector<Database::Change>& changes, const Inside& inside) {
    // A room removed unwaited is gone before any later write (this one may
    // be of that room, or of the whole tree).
    FinishDiscards();
    if (m_cache && m_group && !m_inTransaction) {
        if (auto sent = CommitOnCache(changes, inside)) return *sent;
    }
    // A write on the rows as stored may wait for a row the round's writes
    // on the cache hold: they commit first.
    CloseRound();
    return CommitAsStored(changes, inside);
}

std::optional<Error> PgStore::CommitOnCache(const std::vector<Database::Change>& changes, const Inside& inside) {
    std::vector<PathKeys> paths;
    for (const auto& [keys, value] : changes) paths.push_back(keys);
    const auto rooms = RoomsOf(paths);
    if (!rooms || rooms->empty()) return std::nullopt;
    // The round's writes on the cache share one transaction: one commit,
    // and one notification lock, which serialises the commits of every
    // connection that notifies.
    Link* link = m_round ? m_round : FreeWriter();
    if (!link) return StoreFailed();
    // The rules asked on the cache's copy; a refusal is asked again on the
    // rows as stored, which the copy may trail.
    std::vector<Database::Change> current;
    for (const auto& room : *rooms) current.emplace_back(room, m_cache(room));
    if (inside && inside(current)) return std::nullopt;

    // Each room's row as the copy holds it, then the copy with the change.
    std::vector<std::vector<std::pair<std::string, std::string>>> rowsWere(rooms->size());
    for (size_t i = 0; i < rooms->size(); ++i)
        if (!Split((*rooms)[i], current[i].second, rowsWere[i])) return std::nullopt;
    json tree = json::object();
    for (auto& [keys, value] : current) platform::cloud::tree::Assign(tree, keys, std::move(value));
    for (const auto& [keys, value] : changes) platform::cloud::tree::Assign(tree, keys, value);
    std::vector<PgStep> steps;
    if (!m_round) steps = {PgPlain("BEGIN"), PgPlain(kCommitUnflushed), PgPlain(kLockTreeShared)};
    for (size_t i = 0; i < rooms->size(); ++i) {
        const PathKeys& room = (*rooms)[i];
        const std::string path = platform::cloud::JoinPath(room);
        for (size_t n = 1; n < room.size(); ++n)
            steps.push_back(PgNamed("lumo_no_row_at", {platform::cloud::JoinPath(Prefix(room, n))}));
        std::vector<std::pair<std::string, std::string>>& was = rowsWere[i];
        std::vector<std::pair<std::string, std::string>> now;
        const json* node = platform::cloud::tree::Find(tree, room);
        if (!Split(room, node ? *node : json(), now)) return std::nullopt;
        if (was.size() > 1 || now.size() > 1) return std::nullopt;
        if (!was.empty() && !now.empty())
            steps.push_back(PgNamed("lumo_swap_room", {path, std::move(was[0].second), std::move(now[0].second)}));
        else if (!now.empty()) steps.push_back(PgNamed("lumo_swap_fresh", {path, std::move(now[0].second)}));
        else if (!was.empty()) steps.push_back(PgNamed("lumo_swap_gone", {path, std::move(was[0].second)}));
        else steps.push_back(PgNamed("lumo_no_row_at", {path}));
    }
    std::vector<std::string> notices = AddNotices(changes, steps);
    // Sent now, so that the server takes the rows while the round goes on;
    // COMMIT follows when the round closes (CloseRound).
    m_round = link;
    link->onCache.push_back(OnCache{++m_sent, changes, inside});
    link->paths.insert(link->paths.end(), notices.begin(), notices.end());
    if (!SendSteps(link->conn, steps) || PQsendFlushRequest(link->conn) != 1 || PQflush(link->conn) != 0) {
        link->pending = 0;
        m_round = nullptr;
        PQreset(link->conn);
        link->paths.clear();
        // This write and those before it in the transaction go again on the rows as stored.
        m_again.insert(m_again.end(), std::make_move_iterator(link->onCache.begin()),
                       std::make_move_iterator(link->onCache.end()));
        link->onCache.clear();
        return Error{};
    }
    link->pending += steps.size();
    m_unflushed = true;
    return Error{};
}

Error PgStore::CommitAsStored(const std::vector<Database::Change>& changes, const Inside& inside) {
    // Its rows may be held by a sealed round whose transaction was undone.
    FinishRounds();
    bool whole = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Link* link = m_inTransaction ? m_main.get() : AheadFor(changes, whole);
        if (!link) link = FreeWriter();
        if (!link) return StoreFailed();
        bool again = false;
        Error error = CommitOnce(*link, changes, inside, whole, again);
        if (!again) {
            if (!error && !m_inTransaction && !m_group && !Finish(*link)) {
                m_roundFailed = false;
                m_failedPaths.clear();
                return StoreFailed();
            }
            return error;
        }
        if (m_inTransaction) return StoreFailed();
        whole = true;
    }
    return StoreFailed();
}

Error PgStore::CommitOnce(Link& link, const std::vector<Database::Change>& changes, const Inside& inside,
                          bool wholeTree, bool& again) {
    PGconn* conn = link.conn;
    const bool own = !m_inTransaction;
    auto undo = [&] {
        if (own) PgResult(PQexec(conn, "ROLLBACK"));
        else m_transactionFailed = true;
    };
    auto fail = [&](const PgResult& result) {
        LUMO_LOG_ERROR("database store: write failed: " + result.error());
        // A deadlock or a lost race: the whole write again.
        const std::string state = result.sqlState();
        if (own && (state == "40P01" || state == "40001")) again = true;
        undo();
        return StoreFailed();
    };

    // The nodes rewritten whole: each change's room, or the row above it that
    // holds it, or the change's own node above room level.
    std::vector<PathKeys> roots;
    for (const auto& [keys, value] : changes) {
        PathKeys root = Prefix(keys, RoomDepth(keys));
        if (root.size() < RoomDepth(root) && !wholeTree) {
            again = own;  // above room level: the whole tree is taken
            if (!own) m_transactionFailed = true;
            return StoreFailed();
        }
        roots.push_back(std::move(root));
    }
    Collapse(roots);

    // First batch (see MakeFirstBatch), or what Ahead sent of it. A
    // Transaction that holds every room's row already knows them all: under
    // its shared lock on the tree no row above them can have come since.
    bool held = !own && !wholeTree;
    for (const auto& root : roots) held = held && m_held.contains(platform::cloud::JoinPath(root));
    FirstBatch first = MakeFirstBatch(roots, wholeTree, own, own && m_group);
    const size_t firstAbove = first.firstAbove;
    const size_t firstRoom = first.firstRoom;
    const std::vector<PathKeys> above = first.above;
    if (!link.ahead.empty() && first.steps.size() != link.aheadSteps) Release(link);
    std::vector<PgResult> results;
    if (held) {
        // nothing to read
    } else if (!link.ahead.empty()) {
        results = CollectBatch(conn, link.aheadSteps);
        link.ahead.clear();
    } else if (own) {
        if (!SendBatch(conn, first.steps)) return fail(PgResult());
        results = CollectBatch(conn, first.steps.size());
    } else {
        results = Run(link, std::move(first.steps));
    }
    if (const PgResult* failed = FirstFailed(results)) return fail(*failed);

    std::vector<Database::Change> current;
    if (held) {
        for (const auto& root : roots) current.emplace_back(root, m_held[platform::cloud::JoinPath(root)]);
    } else if (!wholeTree) {
        for (size_t i = 0; i < above.size(); ++i) {
            if (results[firstAbove + i].rows() == 0) continue;
            // A value above room level holds the room: the whole tree is taken.
            again = own;
            undo();
            return StoreFailed();
        }
        for (size_t i = 0; i < roots.size(); ++i) {
            const PgResult& r = results[firstRoom + i];
            json value;
            if (r.rows() == 1 && !r.null(0, 0)) {
                value = json::parse(r.text(0, 0), nullptr, false);
                if (value.is_discarded()) value = nullptr;
            }
            current.emplace_back(roots[i], std::move(value));
        }
    } else {
        // Each root moves up to the highest row above it, read as stored.
        size_t next = firstAbove;
        for (auto& root : roots) {
            PathKeys holder = root;
            for (size_t n = 1; n < root.size(); ++n, ++next) {
                if (holder.size() == root.size() && results[next].rows() > 0) holder = Prefix(root, n);
            }
            root = std::move(holder);
        }
        Collapse(roots);
        for (const auto& root : roots) {
            auto value = ReadOn(link, root);
            if (!value) {
                undo();
                return StoreFailed();
            }
            current.emplace_back(root, std::move(*value));
        }
    }
    if (inside) {
        if (Error refused = inside(current)) {
            undo();
            return refused;
        }
    }

    // Second batch: the rooms' rows replaced, a notice per change, COMMIT.
    json tree = json::object();
    for (auto& [keys, value] : current) platform::cloud::tree::Assign(tree, keys, std::move(value));
    for (const auto& [keys, value] : changes) platform::cloud::tree::Assign(tree, keys, value);
    std::vector<PgStep> steps;
    for (const auto& root : roots) {
        std::vector<std::pair<std::string, std::string>> rows;
        const json* node = platform::cloud::tree::Find(tree, root);
        if (!Split(root, node ? *node : json(), rows)) {
            undo();
            return MakeError(ErrorCode::InvalidData, "the root must be an object");
        }
        const std::string path = platform::cloud::JoinPath(root);
        if (root.empty()) steps.push_back(PgPlain("DELETE FROM lumo_nodes"));
        else steps.push_back(PgNamed("lumo_clear", {path, path + "/", path + "0"}));
        for (auto& [rowPath, text] : rows) steps.push_back(PgNamed("lumo_put", {std::move(rowPath), std::move(text)}));
    }
    std::vector<std::string> paths = AddNotices(changes, steps);
    if (own) {
        steps.push_back(PgPlain("COMMIT"));
        if (!SendBatch(conn, steps)) return fail(PgResult());
        // Its results are read by Finish: at once, or when the round syncs.
        link.pending = steps.size();
        link.paths = std::move(paths);
        if (m_group) m_unflushed = true;
        return {};
    }
    // In a Transaction the rows go with its next batch (COMMIT at the latest),
    // and the rooms' rows are held with their new values.
    for (auto& step : steps) m_queued.push_back(std::move(step));
    for (const auto& root : roots)
        m_held[platform::cloud::JoinPath(root)] = platform::cloud::tree::ValueAt(tree, root);
    m_transactionPaths.insert(m_transactionPaths.end(), paths.begin(), paths.end());
    return {};
}

std::optional<std::string> PgStore::SharedValue(const std::string& name, const std::string& fresh) {
    std::string why;
    if (!Connected(*m_main, why)) return std::nullopt;
    PgResult put = Exec("INSERT INTO lumo_server (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
                        {name, fresh});
    if (!put.ok()) return std::nullopt;
    PgResult got = Exec("SELECT value FROM lumo_server WHERE name = $1", {name});
    if (!got.ok() || got.rows() != 1) return std::nullopt;
    return got.text(0, 0);
}

Error PgStore::Transaction(const std::function<Error()>& work) {
    if (m_inTransaction) return work();
    FinishAll();
    std::string why;
    if (!Connected(*m_main, why)) return StoreFailed();
    // Sent with the first statement `work` runs.
    m_queued.clear();
    m_queued.push_back(PgPlain("BEGIN"));
    m_queued.push_back(PgPlain(m_group ? kUnflushedTreeShared : kLockTreeShared));
    const size_t start = m_queued.size();
    m_inTransaction = true;
    m_transactionFailed = false;
    m_transactionBegun = false;
    m_transactionPaths.clear();
    m_held.clear();
    Error error = work();
    // Writes queued and nothing sent yet (each room held or replaced whole):
    // they go with COMMIT, BEGIN first.
    if (!error && !m_transactionBegun && m_queued.size() > start) m_transactionBegun = true;
    if (!error && !m_transactionFailed && m_transactionBegun) {
        // The rows still queued go with COMMIT; a transaction a statement of
        // which failed ends ROLLBACK.
        std::vector<PgResult> done = Run(*m_main, {PgPlain("COMMIT")});
        if (!m_transactionFailed && done.front().ok() && done.front().command() == "COMMIT") {
            if (m_group) m_unflushed = true;
        } else {
            LUMO_LOG_ERROR("database store: commit failed: " + done.front().error());
            error = StoreFailed();
        }
    } else if (!error && m_transactionFailed) {
        error = StoreFailed();
    }
    m_inTransaction = false;
    m_queued.clear();
    m_held.clear();
    if (!error) return {};
    PGconn* conn = m_main->conn;
    if (m_transactionBegun && conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PgResult(PQexec(conn, "ROLLBACK"));
    // The cache took the undone writes: read them again.
    if (m_changed) {
        for (const auto& path : m_transactionPaths) m_changed(path);
    }
    m_transactionPaths.clear();
    return error;
}

namespace {

// A connection that LISTENs to the tree's channel, or null.
PGconn* Listener(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PGresult* listened = nullptr;
    if (PQstatus(conn) == CONNECTION_OK) {
        PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
        listened = PQexec(conn, "LISTEN lumo_nodes");
    }
    const bool ok = listened && PQresultStatus(listened) == PGRES_COMMAND_OK;
    if (listened) PQclear(listened);
    if (ok) return conn;
    PQfinish(conn);
    return nullptr;
}

}  // namespace

bool PgStore::Listen(std::function<void(const std::string& path)> changed) {
    m_changed = std::move(changed);
    PGconn* conn = Listener(m_conninfo);
    if (!conn) return false;
    m_stop = false;
    m_listener = std::thread([this, conn] { ListenLoop(conn); });
    return true;
}

void PgStore::StopListening() {
    m_stop = true;
    if (m_listener.joinable()) m_listener.join();
}

void PgStore::ListenLoop(PGconn* conn) {
    double backoff = 0.05;
    auto pause = [this](double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    while (!m_stop) {
        if (!conn) {
            conn = Listener(m_conninfo);
            if (!conn) {
                pause(backoff);
                backoff = std::min(backoff * 2, 5.0);
                continue;
            }
            backoff = 0.05;
            m_changed("");  // whatever changed while no one listened
        }
        pollfd fd{PQsocket(conn), POLLIN, 0};
        ::poll(&fd, 1, 200);
        if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
            PQfinish(conn);
            conn = nullptr;
            continue;
        }
        while (PGnotify* note = PQnotifies(conn)) {
            if (!Own(note->be_pid)) m_changed(note->extra ? note->extra : "");
            PQfreemem(note);
        }
    }
    if (conn) PQfinish(conn);
}

}  // namespace backend
