#include "backend/server/PgStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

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
constexpr const char* kChannel = "lumo_nodes";
constexpr size_t kMaxPayload = 7900;  // NOTIFY holds less than 8000 bytes

// How many keys name a room: "pvpmatch/{muid}", or "Dev/pvpmatch/{muid}".
// An install, a player id and a player's battle counts are rows of their
// own ("_auth/installs/{id}", "_auth/players/{pid}", "_battle/played/{uid}"),
// never one row all sign-ups or battles rewrite.
size_t RoomDepth(const PathKeys& keys) {
    if (keys.empty()) return 2;
    if (keys[0] == "Dev" || keys[0] == "_auth") return 3;
    if (keys[0] == "_battle") {
        const size_t dev = keys.size() > 1 && keys[1] == "Dev" ? 1 : 0;
        const size_t played = keys.size() > 1 + dev && keys[1 + dev] == "played" ? 1 : 0;
        return 2 + dev + played;
    }
    return 2;
}

PathKeys Prefix(const PathKeys& keys, size_t count) {
    return PathKeys(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(count, keys.size())));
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

void IgnoreNotice(void*, const char*) {}

Error StoreFailed() { return MakeError(ErrorCode::WriteFailed, "the write could not be stored"); }

}  // namespace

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
std::string PgResult::sqlState() const {
    const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}
int PgResult::rows() const { return m_result ? PQntuples(m_result) : 0; }
bool PgResult::null(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }
std::string PgResult::text(int row, int column) const {
    return std::string(PQgetvalue(m_result, row, column), static_cast<size_t>(PQgetlength(m_result, row, column)));
}

std::shared_ptr<PgStore> PgStore::Open(const std::string& conninfo, std::string& error) {
    std::shared_ptr<PgStore> store(new PgStore(conninfo));
    if (!store->Connected(error)) return nullptr;
    const char* schema[] = {
        "BEGIN",
        kLockSchema,
        "CREATE TABLE IF NOT EXISTS lumo_nodes (path text COLLATE \"C\" PRIMARY KEY, value text)",
        "CREATE TABLE IF NOT EXISTS lumo_server (name text PRIMARY KEY, value text NOT NULL)",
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
    return store;
}

PgStore::~PgStore() {
    StopListening();
    if (m_conn) PQfinish(m_conn);
}

bool PgStore::Connected(std::string& error) {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return true;
    if (m_conn) {
        PQreset(m_conn);
    } else {
        m_conn = PQconnectdb(m_conninfo.c_str());
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // libpq's message names the server and the user, never the password.
        error = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        return false;
    }
    PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
    m_writerPid = PQbackendPID(m_conn);
    return true;
}

PgResult PgStore::Exec(const std::string& sql, const std::vector<std::string>& params) {
    if (!m_conn) return PgResult();
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return PgResult(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0));
}

std::optional<json> PgStore::ReadRows(const std::string& sql, const std::vector<std::string>& params) {
    PgResult result = Exec(sql, params);
    if (!result.ok()) {
        LUMO_LOG_ERROR("database store: read failed: " + result.error());
        return std::nullopt;
    }
    json root = json::object();
    for (int i = 0; i < result.rows(); ++i) {
        if (result.null(i, 1)) continue;
        const auto keys = platform::cloud::ParsePath(result.text(i, 0));
        json value = json::parse(result.text(i, 1), nullptr, false);
        if (!keys || value.is_discarded()) continue;
        platform::cloud::tree::Assign(root, *keys, std::move(value));
    }
    return root;
}

std::optional<json> PgStore::LoadAll(std::string& error) {
    if (!Connected(error)) return std::nullopt;
    auto root = ReadRows("SELECT path, value FROM lumo_nodes WHERE value IS NOT NULL", {});
    if (!root) error = "cannot read the stored tree";
    return root;
}

std::optional<json> PgStore::Read(const PathKeys& keys) {
    std::string error;
    if (!Connected(error)) return std::nullopt;
    if (keys.empty()) return ReadRows("SELECT path, value FROM lumo_nodes WHERE value IS NOT NULL", {});
    // The node's own row, the rows below it, or a row above that holds it.
    const std::string path = platform::cloud::JoinPath(keys);
    std::vector<std::string> params = {path + "/", path + "0"};
    std::string sql = "SELECT path, value FROM lumo_nodes WHERE value IS NOT NULL AND ((path >= $1 AND path < $2)";
    for (size_t n = 1; n <= keys.size(); ++n) {
        params.push_back(platform::cloud::JoinPath(Prefix(keys, n)));
        sql += " OR path = $" + std::to_string(params.size());
    }
    sql += ")";
    auto root = ReadRows(sql, params);
    if (!root) return std::nullopt;
    return platform::cloud::tree::ValueAt(*root, keys);
}

Error PgStore::Commit(const std::vector<Database::Change>& changes, const Inside& inside) {
    bool whole = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        bool again = false;
        Error error = CommitOnce(changes, inside, whole, again);
        if (!again) return error;
        if (m_inTransaction) return StoreFailed();
        whole = true;
    }
    return StoreFailed();
}

Error PgStore::CommitOnce(const std::vector<Database::Change>& changes, const Inside& inside, bool wholeTree,
                          bool& again) {
    std::string why;
    if (!m_inTransaction && !Connected(why)) {
        LUMO_LOG_ERROR("database store: no connection: " + why);
        return StoreFailed();
    }
    const bool own = !m_inTransaction;
    auto fail = [&](const PgResult& result) {
        LUMO_LOG_ERROR("database store: write failed: " + result.error());
        // A deadlock or a lost race: the whole write again.
        const std::string state = result.sqlState();
        if (own && (state == "40P01" || state == "40001")) again = true;
        if (own) Exec("ROLLBACK");
        else m_transactionFailed = true;
        return StoreFailed();
    };
    if (own) {
        if (PgResult r = Exec("BEGIN"); !r.ok()) return fail(r);
        if (PgResult r = Exec(wholeTree ? kLockTreeWhole : kLockTreeShared); !r.ok()) return fail(r);
    }
    auto lookRow = [&](const PathKeys& keys, bool& found) -> bool {
        PgResult r = Exec("SELECT 1 FROM lumo_nodes WHERE path = $1 AND value IS NOT NULL",
                          {platform::cloud::JoinPath(keys)});
        if (!r.ok()) {
            fail(r);
            return false;
        }
        found = r.rows() > 0;
        return true;
    };

    // The nodes rewritten whole: each change's room, or the row above it that
    // holds it, or the change's own node above room level.
    std::vector<PathKeys> roots;
    for (const auto& [keys, value] : changes) {
        PathKeys root = Prefix(keys, RoomDepth(keys));
        if (root.size() < RoomDepth(root) && !wholeTree) {
            again = true;  // above room level: the whole tree is taken
            if (own) Exec("ROLLBACK");
            return StoreFailed();
        }
        for (size_t n = 1; n < root.size(); ++n) {
            bool found = false;
            const PathKeys above = Prefix(root, n);
            if (!lookRow(above, found)) return StoreFailed();
            if (!found) continue;
            if (!wholeTree) {
                again = true;
                if (own) Exec("ROLLBACK");
                return StoreFailed();
            }
            root = above;
            break;
        }
        roots.push_back(std::move(root));
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<PathKeys> kept;
    for (const auto& root : roots) {
        if (kept.empty() || !platform::cloud::IsPrefixOf(kept.back(), root)) kept.push_back(root);
    }
    roots.swap(kept);

    // Their stored values, the rooms locked in path order.
    std::vector<Database::Change> current;
    for (const auto& root : roots) {
        const std::string path = platform::cloud::JoinPath(root);
        if (!wholeTree) {
            PgResult r = Exec(
                "INSERT INTO lumo_nodes (path, value) VALUES ($1, NULL) ON CONFLICT (path) "
                "DO UPDATE SET value = lumo_nodes.value RETURNING value",
                {path});
            if (!r.ok()) return fail(r);
            json value;
            if (r.rows() == 1 && !r.null(0, 0)) {
                value = json::parse(r.text(0, 0), nullptr, false);
                if (value.is_discarded()) value = nullptr;
            }
            current.emplace_back(root, std::move(value));
        } else {
            auto value = Read(root);
            if (!value) {
                if (own) Exec("ROLLBACK");
                else m_transactionFailed = true;
                return StoreFailed();
            }
            current.emplace_back(root, std::move(*value));
        }
    }
    if (inside) {
        if (Error refused = inside(current)) {
            if (own) Exec("ROLLBACK");
            else m_transactionFailed = true;
            return refused;
        }
    }

    json tree = json::object();
    for (const auto& [keys, value] : current) platform::cloud::tree::Assign(tree, keys, value);
    for (const auto& [keys, value] : changes) platform::cloud::tree::Assign(tree, keys, value);
    for (const auto& root : roots) {
        std::vector<std::pair<std::string, std::string>> rows;
        if (!Split(root, platform::cloud::tree::ValueAt(tree, root), rows)) {
            if (own) Exec("ROLLBACK");
            else m_transactionFailed = true;
            return MakeError(ErrorCode::InvalidData, "the root must be an object");
        }
        const std::string path = platform::cloud::JoinPath(root);
        PgResult cleared = root.empty() ? Exec("DELETE FROM lumo_nodes")
                                        : Exec("DELETE FROM lumo_nodes WHERE path = $1 OR (path >= $2 AND path < $3)",
                                               {path, path + "/", path + "0"});
        if (!cleared.ok()) return fail(cleared);
        for (const auto& [rowPath, text] : rows) {
            PgResult r = Exec("INSERT INTO lumo_nodes (path, value) VALUES ($1, $2)", {rowPath, text});
            if (!r.ok()) return fail(r);
        }
    }
    for (const auto& [keys, value] : changes) {
        std::string path = platform::cloud::JoinPath(keys);
        if (path.size() > kMaxPayload) path = platform::cloud::JoinPath(Prefix(keys, RoomDepth(keys)));
        if (path.size() > kMaxPayload) path.clear();  // everything is read again
        if (PgResult r = Exec("SELECT pg_notify($1, $2)", {kChannel, path}); !r.ok()) return fail(r);
        if (!own) m_transactionPaths.push_back(path);
    }
    if (own) {
        if (PgResult r = Exec("COMMIT"); !r.ok()) return fail(r);
    }
    return {};
}

std::optional<std::string> PgStore::SharedValue(const std::string& name, const std::string& fresh) {
    std::string why;
    if (!Connected(why)) return std::nullopt;
    PgResult put = Exec("INSERT INTO lumo_server (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
                        {name, fresh});
    if (!put.ok()) return std::nullopt;
    PgResult got = Exec("SELECT value FROM lumo_server WHERE name = $1", {name});
    if (!got.ok() || got.rows() != 1) return std::nullopt;
    return got.text(0, 0);
}

Error PgStore::Transaction(const std::function<Error()>& work) {
    if (m_inTransaction) return work();
    std::string why;
    if (!Connected(why)) return StoreFailed();
    if (PgResult r = Exec("BEGIN"); !r.ok()) return StoreFailed();
    if (PgResult r = Exec(kLockTreeShared); !r.ok()) {
        Exec("ROLLBACK");
        return StoreFailed();
    }
    m_inTransaction = true;
    m_transactionFailed = false;
    m_transactionPaths.clear();
    Error error = work();
    m_inTransaction = false;
    if (!error && !m_transactionFailed) {
        PgResult r = Exec("COMMIT");
        if (r.ok()) return {};
        LUMO_LOG_ERROR("database store: commit failed: " + r.error());
        error = StoreFailed();
    } else {
        Exec("ROLLBACK");
        if (!error) error = StoreFailed();
    }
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
            if (note->be_pid != m_writerPid) m_changed(note->extra ? note->extra : "");
            PQfreemem(note);
        }
    }
    if (conn) PQfinish(conn);
}

}  // namespace backend
