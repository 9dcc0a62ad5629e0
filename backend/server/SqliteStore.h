#pragma once
// The database of lumo-server on one machine: an SQLite file in the data
// folder, in WAL mode, under the server's in-memory tree.
//
// A row per node path: "nodes" holds each scalar and each array at its own
// path (objects are the paths between them, never rows), so a write deletes
// the rows at and below its path, inserts the rows of its value and costs
// what it changes; a write below a scalar or an array rewrites that one row.
// No row lies above another. A write is one transaction, answered once
// SQLite has committed it with synchronous=FULL: the WAL is synced at every
// commit, so an answered write survives a killed process and a lost machine
// alike, as the fsynced file before it did. Statements are prepared once and
// always take their values as bound parameters.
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

    // Takes in the tree of an older server's JSON file, once: the file's
    // name is recorded in the same transaction, so a second call with it
    // does nothing. Refused when the store already holds other data.
    bool ImportOnce(const std::string& name, const nlohmann::json& tree, std::string& error);

private:
    explicit SqliteStore(sqlite3* db);
    struct Statement;
    bool Prepare(std::string& error);
    bool Exec(const char* sql, std::string* error = nullptr);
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
};

}  // namespace backend
