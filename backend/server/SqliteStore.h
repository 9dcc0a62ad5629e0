#pragma once
// The database of lumo-server on one machine: an SQLite file in the data
// folder, in WAL mode, under the server's in-memory tree.
//
// A row per node path: "nodes" holds each scalar and each array at its own
// path (objects are the paths between them, never rows), so a write deletes
// the rows at and below its path, inserts the rows of its value and costs
// what it changes; a write below a scalar or an array rewrites that one row.
// No row lies above another. Writes are answered once SQLite has committed
// them with synchronous=FULL: the WAL is synced at every commit, so an
// answered write survives a killed process and a lost machine alike, as the
// fsynced file before it did. The server groups the writes of one round of
// its loop into one commit (one sync for all of them). Statements are
// prepared once and always take their values as bound parameters.
//
// Loop thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class SqliteStore : public platform::cloud::Database::Store {
public:
    // Opens (or makes) the file and its schema; nothing (with `error`) when it cannot.
    static std::shared_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string& error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<nlohmann::json> LoadAll(std::string& error) override;
    // One server owns the file: `inside` is asked on the server's own tree,
    // which is what is stored, so it is handed no stored values.
    platform::cloud::Error Commit(const std::vector<platform::cloud::Database::Change>& changes,
                                  const Inside& inside) override;

    // Group commit (the server's loop): writes join one open transaction,
    // each in a savepoint of its own, until Sync commits them all with one
    // sync of the log. Off: every Commit is a transaction of its own.
    void GroupCommits(bool on) { m_group = on; }
    // Commits the open group; false, with all of it undone, when it cannot.
    bool Sync();

    // Takes in the tree of an older server's JSON file, once: the file's
    // name is recorded in the same transaction, so a second call with it
    // does nothing. Refused when the store already holds other data.
    bool ImportOnce(const std::string& name, const nlohmann::json& tree, std::string& error);

private:
    explicit SqliteStore(sqlite3* db);
    struct Statement;
    bool Prepare(std::string& error);
    bool Exec(const char* sql, std::string* error = nullptr);
    bool Run(Statement* statement);
    bool WriteChange(const platform::cloud::PathKeys& keys, const nlohmann::json& value);
    bool DeleteAtAndBelow(const std::string& path);
    bool InsertRows(const platform::cloud::PathKeys& keys, const nlohmann::json& value);
    std::optional<std::string> RowAt(const std::string& path, bool& failed);

    sqlite3* m_db;
    std::vector<std::unique_ptr<Statement>> m_statements;
    Statement* m_find = nullptr;
    Statement* m_delete = nullptr;
    Statement* m_deleteBelow = nullptr;
    Statement* m_insert = nullptr;
    Statement* m_begin = nullptr;
    Statement* m_commit = nullptr;
    Statement* m_rollback = nullptr;
    Statement* m_savepoint = nullptr;
    Statement* m_release = nullptr;
    Statement* m_rollbackTo = nullptr;
    bool m_group = false;
    bool m_open = false;  // a group's transaction is open
    bool m_lost = false;  // a group was undone whole since the last Sync
};

}  // namespace backend
