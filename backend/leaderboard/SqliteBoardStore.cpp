// The embedded board store: the boards' rows and the claimed signatures as
// two tables of lumo-server's SQLite file (database.sqlite in the data
// folder, WAL mode, beside the database's tree), so an upload writes its one
// row and its signature's claim, never the whole board. Writes are committed
// with synchronous=FULL before they answer (durable, as the files before
// it); the writes of many requests share one commit (WriteGroups: one sync
// for all that came in during the last), each in a savepoint of its own so
// that one failing leaves the others whole. Reads run beside them on
// connections of their own. Statements are prepared once per connection with
// bound parameters; none is built from request text.
// The boards and claims of the older file store (the "leaderboard" folder)
// are taken in once, and the folder kept aside as "leaderboard.imported".

#include <sqlite3.h>

#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/leaderboard/BoardStore.h"
#include "backend/leaderboard/WriteGroups.h"
#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace backend::leaderboard {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The two score indexes match the ORDER BY of the range statements column by column, so a page
// comes out without a sort. One index cannot serve both: ties go to the earlier updated_ms and
// then the smaller uid in either direction, and reading an index backwards would turn the ties
// round too. A change of order here has to be made in the range and find statements as well.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=FULL;
CREATE TABLE IF NOT EXISTS leaderboard_entries (
    board_group INTEGER NOT NULL,
    category TEXT NOT NULL,
    period TEXT NOT NULL,
    uid TEXT NOT NULL,
    score INTEGER NOT NULL,
    payload TEXT NOT NULL,
    updated_ms INTEGER NOT NULL,
    PRIMARY KEY (board_group, category, period, uid)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS leaderboard_entries_desc
    ON leaderboard_entries (board_group, category, period, score DESC, updated_ms, uid);
CREATE INDEX IF NOT EXISTS leaderboard_entries_asc
    ON leaderboard_entries (board_group, category, period, score, updated_ms, uid);
CREATE TABLE IF NOT EXISTS leaderboard_claims (
    signature TEXT PRIMARY KEY,
    until_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS leaderboard_claims_until ON leaderboard_claims (until_ms);
CREATE TABLE IF NOT EXISTS imports (name TEXT PRIMARY KEY);
)sql";

// A name's position picks its SQL in kStatements and its prepared form in each Connection. A new
// kind goes before kKinds, which sizes both arrays, with its SQL at the same place.
enum Kind { SubmitDesc, SubmitAsc, RangeDesc, RangeAsc, FindDesc, FindAsc, RemoveRows, ClaimOne, ForgetOld, kKinds };

// Indexed by Kind; "_desc" and "_asc" forms differ only in the order's comparisons.
const char* const kStatements[kKinds] = {
    R"sql(INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)
ON CONFLICT (board_group, category, period, uid) DO UPDATE
SET score = excluded.score, payload = excluded.payload, updated_ms = excluded.updated_ms
WHERE ?8 OR excluded.score > e.score)sql",
    R"sql(INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)
ON CONFLICT (board_group, category, period, uid) DO UPDATE
SET score = excluded.score, payload = excluded.payload, updated_ms = excluded.updated_ms
WHERE ?8 OR excluded.score < e.score)sql",
    R"sql(SELECT uid, score, payload, updated_ms FROM leaderboard_entries
WHERE board_group = ?1 AND category = ?2 AND period = ?3
ORDER BY score DESC, updated_ms, uid LIMIT ?5 OFFSET ?4)sql",
    R"sql(SELECT uid, score, payload, updated_ms FROM leaderboard_entries
WHERE board_group = ?1 AND category = ?2 AND period = ?3
ORDER BY score, updated_ms, uid LIMIT ?5 OFFSET ?4)sql",
    R"sql(SELECT e.score, e.payload, e.updated_ms,
       (SELECT count(*) FROM leaderboard_entries o
        WHERE o.board_group = e.board_group AND o.category = e.category AND o.period = e.period
          AND (o.score > e.score OR (o.score = e.score AND (o.updated_ms < e.updated_ms
               OR (o.updated_ms = e.updated_ms AND o.uid < e.uid))))) + 1
FROM leaderboard_entries e
WHERE e.board_group = ?1 AND e.category = ?2 AND e.period = ?3 AND e.uid = ?4)sql",
    R"sql(SELECT e.score, e.payload, e.updated_ms,
       (SELECT count(*) FROM leaderboard_entries o
        WHERE o.board_group = e.board_group AND o.category = e.category AND o.period = e.period
          AND (o.score < e.score OR (o.score = e.score AND (o.updated_ms < e.updated_ms
               OR (o.updated_ms = e.updated_ms AND o.uid < e.uid))))) + 1
FROM leaderboard_entries e
WHERE e.board_group = ?1 AND e.category = ?2 AND e.period = ?3 AND e.uid = ?4)sql",
    R"sql(DELETE FROM leaderboard_entries WHERE board_group = ?1 AND uid = ?2 AND (?3 = '' OR category = ?3))sql",
    R"sql(INSERT INTO leaderboard_claims (signature, until_ms) VALUES (?1, ?2) ON CONFLICT (signature) DO NOTHING)sql",
    R"sql(DELETE FROM leaderboard_claims WHERE until_ms < ?1)sql",
};

// A signature's key: its Base64 with '-' and '_' for '+' and '/' and no
// padding (the older store's claim file names, so its claims hold on);
// nothing for text that is not Base64.
std::optional<std::string> ClaimKey(const std::string& signature) {
    // "ab+/c9==" becomes "ab-_c9". Text that already has '-' or '_' is refused, and '=' is dropped
    // wherever it stands, so spellings that differ only in padding share one claim.
    std::string name;
    for (const char c : signature) {
        if (c == '=') continue;
        if (c == '+') name += '-';
        else if (c == '/') name += '_';
        else if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else return std::nullopt;
    }
    if (name.empty() || name.size() > 200) return std::nullopt;
    return name;
}

// One connection and its statements.
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* statements[kKinds] = {};
    // Statements go first: sqlite3_close refuses a connection that still has some and leaves it
    // open. Both calls accept null, so a Connection that Open gave up on halfway is released here
    // too.
    ~Connection() {
        for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
        sqlite3_close(db);
    }
};

// A statement taken for one use: bound, stepped, reset when it goes.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Use() {
        // Without the reset, a SELECT left on a row would keep its read transaction open after the
        // call, and the next binds on the statement would fail.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use& Text(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, which ImportBoard needs: the
        // strings it passes are temporaries, gone before Step runs.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& Int(int index, int64_t value) {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    int Step() { return sqlite3_step(m_stmt); }
    int64_t IntAt(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string TextAt(int column) const {
        // The text is fetched before its length so that the byte count is that of the UTF-8 form.
        // NULL reads as empty.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }

private:
    sqlite3_stmt* m_stmt;
};

class SqliteBoardStore final : public BoardStore {
    // A write: its statements on the group's connection; false when they failed.
    using Groups = WriteGroups<std::function<bool(Connection&)>>;

public:
    bool Open(const fs::path& file, int connections, std::string* error) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        for (int i = 0; i < connections; ++i) {
            auto conn = std::make_unique<Connection>();
            // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use
            // one at the same time; Lease sees to that.
            if (sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                return *error = "cannot open " + file.string(), false;
            sqlite3_busy_timeout(conn->db, 5000);  // the database's own writes come between ours
            // The first connection makes the tables before any statement is prepared, since
            // preparing against a missing table fails.
            if (i == 0 && sqlite3_exec(conn->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
                return *error = std::string("cannot make the leaderboard tables: ") + sqlite3_errmsg(conn->db), false;
            // WAL mode is kept in the file, but synchronous belongs to the connection, so the
            // later ones need it set for themselves.
            if (i > 0) sqlite3_exec(conn->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            for (int k = 0; k < kKinds; ++k) {
                if (sqlite3_prepare_v3(conn->db, kStatements[k], -1, SQLITE_PREPARE_PERSISTENT, &conn->statements[k],
                                       nullptr) != SQLITE_OK)
                    return *error = std::string("cannot prepare the leaderboard statements: ") + sqlite3_errmsg(conn->db),
                           false;
            }
            m_free.push_back(conn.get());
            m_all.push_back(std::move(conn));
        }
        return true;
    }

    // The older file store's boards and claims, once; the folder is kept aside.
    bool ImportFolder(const fs::path& folder, std::string* error) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return true;
        Connection& conn = *m_all.front();
        sqlite3_stmt* seen = nullptr;
        sqlite3_prepare_v2(conn.db, "SELECT count(*) FROM imports WHERE name = 'leaderboard'", -1, &seen, nullptr);
        // The row in imports still stands when the rename below has failed. Without it the next
        // start would take the folder in again, and its old scores would overwrite newer ones.
        const bool done = seen && sqlite3_step(seen) == SQLITE_ROW && sqlite3_column_int64(seen, 0) > 0;
        sqlite3_finalize(seen);
        if (!done) {
            if (sqlite3_exec(conn.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return *error = "cannot take in the leaderboard folder", false;
            // The mark is written in the same transaction as the rows, so a crash midway leaves
            // neither and the next start begins afresh.
            bool ok = sqlite3_exec(conn.db, "INSERT INTO imports (name) VALUES ('leaderboard')", nullptr, nullptr,
                                   nullptr) == SQLITE_OK;
            for (const auto& item : fs::directory_iterator(folder, ec)) {
                const std::string name = item.path().filename().string();
                if (!item.is_regular_file() || item.path().extension() != ".json" || name.front() == '.') continue;
                // A savepoint for each board lets a file that fails at its tenth row lose the nine
                // before it without touching the boards already taken in.
                sqlite3_exec(conn.db, "SAVEPOINT board", nullptr, nullptr, nullptr);
                if (!ImportBoard(conn, item.path())) {
                    // Left in the kept-aside folder, never dropped unseen.
                    LUMO_LOG_ERROR("leaderboard: board file " + name + " is unreadable; not taken in");
                    sqlite3_exec(conn.db, "ROLLBACK TO board", nullptr, nullptr, nullptr);
                }
                // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released on
                // both paths.
                sqlite3_exec(conn.db, "RELEASE board", nullptr, nullptr, nullptr);
            }
            for (const auto& item : fs::directory_iterator(folder / "claims", ec)) {
                const std::string name = item.path().filename().string();
                if (!item.is_regular_file() || name.empty() || name.front() == '.') continue;
                const auto text = platform::storage::ReadFile(item.path());
                const auto until = text ? ParseInteger(*text) : std::nullopt;
                // The step stands before "&& ok" so that a claim is still tried after another has
                // failed; the failure sticks and rolls back the whole import. A key already
                // present is no failure.
                if (until) ok = Use(conn.statements[ClaimOne]).Text(1, name).Int(2, *until).Step() == SQLITE_DONE && ok;
            }
            if (!ok || sqlite3_exec(conn.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
                return *error = "cannot take in the leaderboard folder", false;
            }
        }
        // Comes after the commit, so the files stay in place until their rows are stored. A failed
        // rename does not stop the start, as the mark in imports prevents a second import.
        if (!platform::storage::KeepAside(folder, ".imported"))
            LUMO_LOG_ERROR("leaderboard: the folder was taken in but could not be renamed");
        return true;
    }

    bool Submit(const BoardId& board, Order order, const Entry& entry, bool overwrite) override {
        // The lambda refers to this call's arguments, so it has to run before Run returns. True
        // does not mean the row changed: a score that is no better leaves it as it was.
        return m_writes.Run([&](Connection& conn) { return WriteRow(conn, board, order, entry, overwrite); });
    }

    // The claim, then the row only when the claim was free, in the write's
    // savepoint: a row that fails takes its claim back with it.
    std::optional<bool> SubmitClaimed(const BoardId& board, Order order, const Entry& entry, bool overwrite,
                                      const SignatureClaim& claim) override {
        const auto key = ClaimKey(claim.signature);
        if (!key) return std::nullopt;
        bool free = false;
        const bool done = m_writes.Run([&](Connection& conn) {
            if (!TakeClaim(conn, *key, claim.untilMs, &free)) return false;
            // A claim already held ends the write as a success with nothing changed; returning
            // false would report a store failure instead of a replay.
            return !free || WriteRow(conn, board, order, entry, overwrite);
        });
        // Looked at before free, which may already be true when the row or the commit fails,
        // although the claim has then been rolled back.
        if (!done) return std::nullopt;
        return free;
    }

    std::optional<std::vector<RankedEntry>> Range(const BoardId& board, Order order, int64_t first,
                                                  int64_t last) override {
        std::vector<RankedEntry> rows;
        // Ranks start at 1 and last is included. An impossible range is an empty page; nullopt is
        // kept for a failed read.
        if (first < 1 || last < first) return rows;
        // Declared before the Use so that it is destroyed after it: the statement is reset before
        // another thread can get the connection. Find relies on the same order.
        Lease conn(*this);
        Use use(conn->statements[order == Order::DESC ? RangeDesc : RangeAsc]);
        use.Int(1, board.group).Text(2, board.category).Text(3, board.period).Int(4, first - 1).Int(5, last - first + 1);
        int step;
        // Ranks 11 to 20 were bound as OFFSET 10 and LIMIT 10. The rank comes from the rows
        // gathered so far: 11 + 0 for the first, 11 + 1 for the next. Past the board's end the
        // page is just shorter.
        while ((step = use.Step()) == SQLITE_ROW)
            rows.push_back({first + static_cast<int64_t>(rows.size()),
                            {use.TextAt(0), use.IntAt(1), use.TextAt(2), use.IntAt(3)}});
        if (!Done(*conn, step, "range")) return std::nullopt;
        return rows;
    }

    // An empty outer optional is a failed read, an empty inner one a uid with no row on this
    // board. The rank is one more than the count of rows ahead in Range's order: with descending
    // scores 90, 80 and 80, the later-updated 80 has two ahead and is third. Counting them makes a
    // low place dearer to find than a high one.
    std::optional<std::optional<RankedEntry>> Find(const BoardId& board, Order order, const std::string& uid) override {
        Lease conn(*this);
        Use use(conn->statements[order == Order::DESC ? FindDesc : FindAsc]);
        use.Int(1, board.group).Text(2, board.category).Text(3, board.period).Text(4, uid);
        const int step = use.Step();
        if (step == SQLITE_ROW)
            return std::optional<RankedEntry>(RankedEntry{use.IntAt(3), {uid, use.IntAt(0), use.TextAt(1), use.IntAt(2)}});
        if (!Done(*conn, step, "find")) return std::nullopt;
        return std::optional<RankedEntry>();
    }

    std::optional<int64_t> Remove(int group, const std::string& category, const std::string& uid) override {
        int64_t removed = 0;
        const bool done = m_writes.Run([&](Connection& conn) {
            Use use(conn.statements[RemoveRows]);
            use.Int(1, group).Text(2, uid).Text(3, category);
            if (!Done(conn, use.Step(), "remove")) return false;
            // Read inside the write, before the group's next one runs on this connection and
            // replaces the count. Zero rows is a result, not a failure.
            removed = static_cast<int64_t>(sqlite3_changes(conn.db));
            return true;
        });
        if (!done) return std::nullopt;
        return removed;
    }

    std::optional<bool> Claim(const std::string& signature, int64_t untilMs) override {
        const auto key = ClaimKey(signature);
        if (!key) return std::nullopt;
        bool free = false;
        if (!m_writes.Run([&](Connection& conn) { return TakeClaim(conn, *key, untilMs, &free); })) return std::nullopt;
        return free;
    }

    bool ForgetClaims(int64_t nowMs) override {
        return m_writes.Run([&](Connection& conn) {
            // The comparison is strict because Check still accepts a timestamp exactly one window
            // old. Sent at 1,000,000 with a window of 300,000, a claim is kept at 1,300,000 and
            // can go from 1,300,001.
            Use use(conn.statements[ForgetOld]);
            use.Int(1, nowMs);
            return Done(conn, use.Step(), "forget claims");
        });
    }

private:
    // A pooled connection for the length of one call.
    class Lease {
    public:
        // Waits without a time limit, so a thread holding one Lease must not ask for another: with
        // a pool of one it would wait for itself. Writes use the connection CommitGroup hands them
        // instead.
        explicit Lease(SqliteBoardStore& store) : m_store(store) {
            std::unique_lock lock(store.m_mutex);
            store.m_freed.wait(lock, [&] { return !store.m_free.empty(); });
            m_conn = store.m_free.back();
            store.m_free.pop_back();
        }
        ~Lease() {
            {
                std::lock_guard lock(m_store.m_mutex);
                m_store.m_free.push_back(m_conn);
            }
            m_store.m_freed.notify_one();
        }
        Connection* operator->() const { return m_conn; }
        Connection& operator*() const { return *m_conn; }

    private:
        SqliteBoardStore& m_store;
        Connection* m_conn;
    };

    static bool Exec(Connection& conn, const char* sql) {
        return sqlite3_exec(conn.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // One transaction for the group, a savepoint for each write in it.
    void CommitGroup(std::vector<Groups::Pending*>& writes) {
        Lease conn(*this);
        // IMMEDIATE takes the write lock at the start, where the busy timeout applies. A
        // transaction that reads first and writes later can be refused at once if another
        // connection has written in between.
        bool lost = !Exec(*conn, "BEGIN IMMEDIATE");
        for (Groups::Pending* pending : writes) {
            if (lost || !Exec(*conn, "SAVEPOINT upload")) {
                lost = true;
                break;
            }
            pending->ok = pending->write(*conn);
            if (!pending->ok && !Exec(*conn, "ROLLBACK TO upload")) lost = true;
            if (!lost && !Exec(*conn, "RELEASE upload")) lost = true;
        }
        if (!lost && Exec(*conn, "COMMIT")) return;
        LUMO_LOG_ERROR(std::string("leaderboard: a commit failed: ") + sqlite3_errmsg(conn->db));
        // After errors such as a full disk SQLite may have rolled back by itself, which turns
        // autocommit on again. The message is logged first because ROLLBACK would replace it.
        if (sqlite3_get_autocommit(conn->db) == 0) Exec(*conn, "ROLLBACK");
        // A lost transaction fails the whole group, including writes that returned true and those
        // never reached.
        for (Groups::Pending* pending : writes) pending->ok = false;
    }

    static bool WriteRow(Connection& conn, const BoardId& board, Order order, const Entry& entry, bool overwrite) {
        Use use(conn.statements[order == Order::DESC ? SubmitDesc : SubmitAsc]);
        use.Int(1, board.group).Text(2, board.category).Text(3, board.period).Text(4, entry.uid);
        // Without overwrite only a strictly better score replaces the row. Descending with 50
        // stored, 51 replaces it, while another 50 leaves the earlier updated_ms and with it the
        // place held in a tie.
        use.Int(5, entry.score).Text(6, entry.payload).Int(7, entry.updatedMs).Int(8, overwrite ? 1 : 0);
        return Done(conn, use.Step(), "submit");
    }

    // `free` is set when the key was not taken before.
    static bool TakeClaim(Connection& conn, const std::string& key, int64_t untilMs, bool* free) {
        // The statement does not compare until_ms with the clock, so a claim past its time still
        // blocks its key until ForgetClaims deletes it.
        Use use(conn.statements[ClaimOne]);
        use.Text(1, key).Int(2, untilMs);
        if (!Done(conn, use.Step(), "claim")) return false;
        *free = sqlite3_changes(conn.db) == 1;  // none: another request holds it
        return true;
    }

    static bool Done(Connection& conn, int step, const char* what) {
        if (step == SQLITE_DONE || step == SQLITE_ROW) return true;
        LUMO_LOG_ERROR(std::string("leaderboard: ") + what + " failed: " + sqlite3_errmsg(conn.db));
        return false;
    }

    static bool ImportBoard(Connection& conn, const fs::path& file) {
        const auto text = platform::storage::ReadFile(file);
        if (!text) return false;
        const json doc = json::parse(*text, nullptr, false);
        if (!doc.is_object()) return false;
        const json& group = doc["group"];
        const json& category = doc["category"];
        const json& period = doc["period"];
        const json& rows = doc["rows"];
        if (!group.is_number_integer() || !category.is_string() || !period.is_string() || !rows.is_array()) return false;
        const auto order = ParseOrder(doc.value("order", std::string()));
        if (!order) return false;
        for (const json& row : rows) {
            // A row is [uid, score, updated_ms, payload]; the last two stand the other way round
            // from the table's columns, hence row[3] for ?6 and row[2] for ?7.
            if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[1].is_number_integer() ||
                !row[2].is_number_integer() || !row[3].is_string())
                return false;
            Use use(conn.statements[*order == Order::DESC ? SubmitDesc : SubmitAsc]);
            use.Int(1, group.get<int>()).Text(2, category.get<std::string>()).Text(3, period.get<std::string>());
            use.Text(4, row[0].get<std::string>()).Int(5, row[1].get<int64_t>()).Text(6, row[3].get<std::string>());
            // ?8 is 1, so when a uid appears twice in the file the later row wins, whatever its
            // score. A failed step leaves the rows before it for the caller's savepoint to undo.
            use.Int(7, row[2].get<int64_t>()).Int(8, 1);
            if (use.Step() != SQLITE_DONE) return false;
        }
        return true;
    }

    std::vector<std::unique_ptr<Connection>> m_all;
    std::mutex m_mutex;  // the free list
    std::condition_variable m_freed;
    std::vector<Connection*> m_free;
    // One group at a time: the file has one writer, so no waits on SQLite's lock among our own.
    Groups m_writes{1, [this](std::vector<Groups::Pending*>& writes) { CommitGroup(writes); }};
};

}  // namespace

// At least one connection is made, whatever is asked for: ImportFolder takes the first, and a
// Lease on an empty pool would wait for ever.
std::unique_ptr<BoardStore> OpenSqliteStore(const std::string& file, const std::string& oldFolder, int connections,
                                            std::string* error) {
    auto store = std::make_unique<SqliteBoardStore>();
    std::string why;
    // Open has to succeed first, since the import uses its tables and prepared statements. Both
    // write their message through the pointer without a test, so they get why, while error may be
    // null.
    if (!store->Open(file, std::max(1, connections), &why) || !store->ImportFolder(oldFolder, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace backend::leaderboard
