/*
 * Keeps a JSON tree in an SQLite table, one row for each scalar or array, with its path as the
 * key; objects exist only through the paths below them. Open sets up the file and prepares the
 * statements, LoadAll builds the tree from the rows, and Commit turns changes into deletes and
 * inserts. Without grouping each Commit is a transaction of its own; with it, the Commits of a
 * round are savepoints in one shared transaction, which Sync ends. All of this uses one connection
 * opened without SQLite's own locking, so calls from different threads must not overlap.
 */
#include "backend/server/SqliteStore.h"

#include <sqlite3.h>

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"
#include "platform/core/Log.h"

namespace backend {

using nlohmann::json;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;
using platform::cloud::PathKeys;

namespace {

// The caller gets this general message; SQLite's own reason goes to the log where the failure is
// noticed.
Error StoreFailed() { return MakeError(ErrorCode::WriteFailed, "the write could not be stored"); }

// Compact text. Invalid UTF-8 is replaced, where the default handler would throw in the middle of
// a write.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// A prepared statement, reset and cleared after every use.
struct SqliteStore::Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as path + "/" may be
        // gone by the time Step runs.
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW or SQLITE_DONE when it went well.
    int Step() { return sqlite3_step(stmt); }
    // Must be read before Reset. The length comes from SQLite, so text with a zero byte in it is
    // not cut short; a NULL column gives an empty string.
    std::string Column(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, index))) : std::string();
    }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::shared_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    // The store takes the handle before the result is checked, because a failed open usually still
    // returns one that has to be closed.
    std::shared_ptr<SqliteStore> store(new SqliteStore(db));
    if (opened != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        return nullptr;
    }
    // WAL: a commit appends to the log instead of rewriting pages in place.
    // FULL: the log is synced at each commit, so an answered write is on the
    // disk (NORMAL would keep it through a killed process, not a lost machine).
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "PRAGMA busy_timeout=5000",
        // 64 MiB of pages (2 MiB by default): a database of rooms and saves
        // past that read its pages back from the file at every round.
        "PRAGMA cache_size=-65536",
        "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS imports (name TEXT PRIMARY KEY)",
    };
    for (const char* sql : setup) {
        if (!store->Exec(sql, &error)) return nullptr;
    }
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        if (!text || std::string(text) != "wal") error = "the database file cannot be kept in WAL mode";
    }
    sqlite3_finalize(mode);
    // The caller must pass `error` in empty, as text already in it counts as a failure here.
    // Prepare comes after the setup because its statements name the nodes table.
    if (!error.empty() || !store->Prepare(error)) return nullptr;
    return store;
}

SqliteStore::SqliteStore(sqlite3* db) : m_db(db) {}

SqliteStore::~SqliteStore() {
    // Commits a group still open. The statements are then finalised before the close, since
    // sqlite3_close refuses a connection that still has some.
    Sync();
    m_statements.clear();
    sqlite3_close(m_db);
}

bool SqliteStore::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message is copied before it is freed.
    const std::string why = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    if (error) *error = why;
    LUMO_LOG_ERROR("database store: " + why);
    return false;
}

// For statements that return no rows: anything but SQLITE_DONE counts as failure. The reset makes
// the statement ready for its next use either way.
bool SqliteStore::Run(Statement* statement) {
    const bool done = statement->Step() == SQLITE_DONE;
    statement->Reset();
    return done;
}

bool SqliteStore::Prepare(std::string& error) {
    auto make = [&](const char* sql) -> Statement* {
        auto statement = std::make_unique<Statement>();
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return nullptr;
        }
        // m_statements owns the statement; the members set below are plain pointers to it, and
        // stay valid when the vector grows because it holds unique_ptrs.
        m_statements.push_back(std::move(statement));
        return m_statements.back().get();
    };
    m_find = make("SELECT value FROM nodes WHERE path = ?1");
    m_delete = make("DELETE FROM nodes WHERE path = ?1");
    // Below "a/b": from "a/b/" up to "a/b0" ('0' follows '/'; no key holds '/').
    m_deleteBelow = make("DELETE FROM nodes WHERE path >= ?1 AND path < ?2");
    // A plain INSERT, which fails on a path that already has a row, so writers must delete the old
    // rows first.
    m_insert = make("INSERT INTO nodes (path, value) VALUES (?1, ?2)");
    // Takes the write lock at once, so another writer is met here and not halfway through a
    // change.
    m_begin = make("BEGIN IMMEDIATE");
    m_commit = make("COMMIT");
    m_rollback = make("ROLLBACK");
    m_savepoint = make("SAVEPOINT write");
    m_release = make("RELEASE write");
    // Undoes the writes since the savepoint but leaves the savepoint itself in place, which is why
    // Commit runs the release after it.
    m_rollbackTo = make("ROLLBACK TO write");
    return m_find && m_delete && m_deleteBelow && m_insert && m_begin && m_commit && m_rollback && m_savepoint &&
           m_release && m_rollbackTo;
}

std::optional<json> SqliteStore::LoadAll(std::string& error) {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT path, value FROM nodes", -1, &all, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        return std::nullopt;
    }
    json root = json::object();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(all)) == SQLITE_ROW) {
        const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
        const auto keys = path ? platform::cloud::ParsePath(path) : std::nullopt;
        json value = text ? json::parse(text, nullptr, false) : json(json::value_t::discarded);
        if (!keys || keys->empty() || value.is_discarded()) {
            // Not a row this store writes: left in the file, kept out of the tree.
            LUMO_LOG_ERROR(std::string("database store: a row that cannot be read: ") + (path ? path : ""));
            continue;
        }
        platform::cloud::tree::Assign(root, *keys, std::move(value));
    }
    // The loop also ends on a read error, and then no tree is returned, rather than one with rows
    // left out.
    if (step != SQLITE_DONE) error = sqlite3_errmsg(m_db);
    sqlite3_finalize(all);
    if (!error.empty()) return std::nullopt;
    return root;
}

// Nothing is returned both for a missing row and for a failed read; only `failed` tells them
// apart. It is set but never cleared here, so the caller starts it at false.
std::optional<std::string> SqliteStore::RowAt(const std::string& path, bool& failed) {
    m_find->Bind(1, path);
    const int step = m_find->Step();
    std::optional<std::string> value;
    if (step == SQLITE_ROW) value = m_find->Column(0);
    else if (step != SQLITE_DONE) failed = true;
    m_find->Reset();
    return value;
}

// Deleting where no row matches still succeeds. For "a/b" the rows "a/b" and "a/b/c" go, while
// "a/bc" stays.
bool SqliteStore::DeleteAtAndBelow(const std::string& path) {
    m_delete->Bind(1, path);
    const bool at = m_delete->Step() == SQLITE_DONE;
    m_delete->Reset();
    m_deleteBelow->Bind(1, path + "/").Bind(2, path + "0");
    const bool below = m_deleteBelow->Step() == SQLITE_DONE;
    m_deleteBelow->Reset();
    return at && below;
}

// Writes one row per scalar or array: {"a":{"b":1,"c":[2,3]}} at the root gives "a/b" with 1 and
// "a/c" with [2,3]. Null and empty objects leave no row. The paths must be free beforehand, and a
// failure partway leaves the earlier rows for the caller's transaction to undo.
bool SqliteStore::InsertRows(const PathKeys& keys, const json& value) {
    if (value.is_null()) return true;
    if (value.is_object()) {
        PathKeys below = keys;
        for (const auto& [key, child] : value.items()) {
            below.push_back(key);
            if (!InsertRows(below, child)) return false;
            below.pop_back();
        }
        return true;
    }
    if (keys.empty()) return false;  // the root is always an object
    m_insert->Bind(1, platform::cloud::JoinPath(keys)).Bind(2, Dump(value));
    const bool done = m_insert->Step() == SQLITE_DONE;
    m_insert->Reset();
    return done;
}

bool SqliteStore::WriteChange(const PathKeys& keys, const json& value) {
    if (keys.empty()) {
        return Exec("DELETE FROM nodes") && InsertRows(keys, platform::cloud::tree::Normalised(value));
    }
    // A scalar or an array above the node holds it: that row is rewritten.
    for (size_t n = 1; n < keys.size(); ++n) {
        // For keys a, b, c this looks up "a" and then "a/b"; the first row found ends the search.
        // The node's own row is left to the delete at the end.
        const PathKeys above(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
        const std::string abovePath = platform::cloud::JoinPath(above);
        bool failed = false;
        const auto stored = RowAt(abovePath, failed);
        if (failed) return false;
        if (!stored) continue;
        json old = json::parse(*stored, nullptr, false);
        // A stored value that cannot be parsed counts as null, so it does not block the new write.
        if (old.is_discarded()) old = nullptr;
        json holder = json::object();
        platform::cloud::tree::Assign(holder, above, std::move(old));
        platform::cloud::tree::Assign(holder, keys, value);
        return DeleteAtAndBelow(abovePath) && InsertRows(above, platform::cloud::tree::ValueAt(holder, above));
    }
    // Old rows below the node must go too, or a scalar written over an object would leave the
    // object's children in the table.
    return DeleteAtAndBelow(platform::cloud::JoinPath(keys)) &&
           InsertRows(keys, platform::cloud::tree::Normalised(value));
}

Error SqliteStore::Commit(const std::vector<platform::cloud::Database::Change>& changes, const Inside& inside) {
    for (const auto& [keys, value] : changes) {
        if (keys.empty() && !value.is_null() && !value.is_object())
            return MakeError(ErrorCode::InvalidData, "the root must be an object");
    }
    // Runs before any transaction is begun, so a refusal leaves nothing to undo.
    if (inside) {
        if (Error refused = inside({})) return refused;
    }
    // The round's first write opens the shared transaction and later ones join it, each under its
    // own savepoint so that it can fail alone.
    if (m_group && !m_open) m_open = Run(m_begin);
    const bool begun = m_group ? m_open && Run(m_savepoint) : Run(m_begin);
    if (!begun) {
        LUMO_LOG_ERROR(std::string("database store: cannot begin a write: ") + sqlite3_errmsg(m_db));
        return StoreFailed();
    }
    bool written = true;
    for (const auto& [keys, value] : changes) {
        if (!(written = WriteChange(keys, value))) break;
    }
    // In a group this only merges the write into the open transaction; it is not durable until
    // Sync has returned true.
    if (written) written = Run(m_group ? m_release : m_commit);
    if (!written) {
        // Logged before any rollback, since the next SQLite call replaces the message.
        LUMO_LOG_ERROR(std::string("database store: write failed: ") + sqlite3_errmsg(m_db));
        if (m_group) {
            // This write is undone and the group's others stand, unless
            // the transaction went with it: then the round's sync fails.
            const bool gone = sqlite3_get_autocommit(m_db) != 0;
            // Autocommit being on again means that SQLite has rolled back the whole transaction
            // itself, earlier writes of the round included. If A succeeds and B loses the
            // transaction, a later C opens a new one and reports success, but m_lost makes Sync
            // roll C back and return false for the round.
            if (gone || !(Run(m_rollbackTo) && Run(m_release))) {
                if (!gone) Run(m_rollback);
                m_open = false;
                m_lost = true;
            }
        } else if (sqlite3_get_autocommit(m_db) == 0) {
            Run(m_rollback);
        }
        return StoreFailed();
    }
    return {};
}

// Ends the round's transaction and tells whether its writes are stored. A round that opened none
// returns true, unless a loss was noted. A loss is reported once, and the next round begins anew.
bool SqliteStore::Sync() {
    if (m_lost) {
        // The round's writes after the loss are undone with it.
        m_lost = false;
        if (m_open) Run(m_rollback);
        m_open = false;
        return false;
    }
    if (!m_open) return true;
    // Cleared before the commit, so that the next write begins a new transaction whether this one
    // succeeds or not.
    m_open = false;
    if (Run(m_commit)) return true;
    LUMO_LOG_ERROR(std::string("database store: commit failed: ") + sqlite3_errmsg(m_db));
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    if (sqlite3_get_autocommit(m_db) == 0) Run(m_rollback);
    return false;
}

// Takes `tree` into an empty store under `name`. A name already noted returns true without
// touching the rows, so the call can be repeated at each start.
bool SqliteStore::ImportOnce(const std::string& name, const json& tree, std::string& error) {
    sqlite3_stmt* done = nullptr;
    // Reads both counts in one step: whether this name was imported, and whether any node exists.
    sqlite3_prepare_v2(m_db, "SELECT (SELECT count(*) FROM imports WHERE name = ?1), (SELECT count(*) FROM nodes)",
                       -1, &done, nullptr);
    sqlite3_bind_text(done, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool read = done && sqlite3_step(done) == SQLITE_ROW;
    const bool imported = read && sqlite3_column_int64(done, 0) > 0;
    const bool empty = read && sqlite3_column_int64(done, 1) == 0;
    sqlite3_finalize(done);
    if (!read) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    if (imported) return true;
    if (!empty) {
        error = "the store already holds data; " + name + " was not taken in";
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE", &error)) return false;
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(m_db, "INSERT INTO imports (name) VALUES (?1)", -1, &note, nullptr);
    sqlite3_bind_text(note, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    bool ok = note && sqlite3_step(note) == SQLITE_DONE;
    sqlite3_finalize(note);
    // The name and the rows are committed together, so an import broken off partway leaves neither
    // and can be tried again. An empty tree adds no rows but still notes the name.
    ok = ok && InsertRows({}, tree) && Exec("COMMIT", &error);
    if (!ok) {
        // Exec fills in `error` itself, but the insert steps do not; their message is fetched
        // before the rollback replaces it.
        if (error.empty()) error = sqlite3_errmsg(m_db);
        Exec("ROLLBACK");
    }
    return ok;
}

}  // namespace backend
