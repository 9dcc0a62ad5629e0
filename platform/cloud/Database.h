#pragma once
// The realtime database server: one JSON tree, its rules, the subscriptions of
// its clients, and (when given a file) its copy on disk. Games reach it only
// through a DatabaseClient; server code (the cloud functions) uses the admin
// access below, which skips the rules and takes effect at once. Subscribers
// hear of every change in a later frame, through their own connection.
//
// The copy on disk is rewritten atomically, at most once per flush interval,
// a frame after a change at the earliest, and on destruction, so the data
// survive a restart. A file that does not parse is kept aside and the tree
// starts empty. Main thread only; clients must not outlive their database.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/Error.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/Rules.h"

namespace platform::cloud {

class Database {
public:
    using Change = std::pair<PathKeys, nlohmann::json>;

    // Where the tree is kept instead of the file: a store that other servers
    // may share. This database is then the store's cache, brought up to date
    // through Refresh.
    class Store {
    public:
        virtual ~Store() = default;
        // The whole stored tree; nothing (with `error`) when it cannot be read.
        virtual std::optional<nlohmann::json> LoadAll(std::string& error) = 0;
        // Called inside the store's transaction with the stored value of each
        // node the changes' rules may read (the changes' rooms), before they
        // are written; an error undoes the transaction and is the answer. A
        // store may keep a copy and call it again later, on the values then
        // stored, so it holds what it uses.
        using Inside = std::function<Error(const std::vector<Change>& current)>;
        // Stores `changes` in one transaction; success once it is durable.
        virtual Error Commit(const std::vector<Change>& changes, const Inside& inside) = 0;
        // The database's own copy of a node, given when the database takes the
        // store (and taken back, null, when it goes): a store may write on it
        // while what it holds is still what is stored.
        using CacheReader = std::function<nlohmann::json(const PathKeys& keys)>;
        virtual void UseCache(CacheReader /*read*/) {}
    };

    struct Options {
        std::filesystem::path file;  // empty: kept in memory only
        std::chrono::milliseconds flushInterval{1000};
        // Every write rewrites the copy on disk before it completes (a server
        // answers a write only once it would survive a crash).
        bool durableWrites = false;
        // What one write may hold; writes beyond it fail with InvalidData.
        tree::Limits limits;
        size_t maxPathKeys = 32;
        // When set, the tree is loaded from and written through the store
        // (before a write completes), and `file` is not used.
        std::shared_ptr<Store> store;
    };

    Database();
    explicit Database(Options options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Null puts back this game's rules (GameRules).
    void SetRules(std::unique_ptr<Rules> rules);
    const Rules& rules() const { return *m_rules; }

    // Admin access. A path that is not valid reads as null and fails writes
    // with InvalidPath; a value with keys the database cannot hold fails with
    // InvalidData.
    nlohmann::json Get(std::string_view path) const;
    // Replaces the node; null removes it.
    Error Set(std::string_view path, nlohmann::json value);
    // Replaces several nodes below `path` in one change: each member of the
    // object `children` is a relative path and its new value. Subscribers see
    // all of them together.
    Error Update(std::string_view path, const nlohmann::json& children);
    Error Remove(std::string_view path);

    // Writes the copy on disk now if anything changed; false when it failed.
    // Never throws.
    bool Flush();
    const std::filesystem::path& file() const { return m_options.file; }
    const Options& options() const { return m_options; }

    // The access a transport gives its clients: the rules asked with the
    // client's identity, then the change applied (and, with durable writes,
    // stored) as one step; watchers hear the new value of their node.
    using Watcher = std::function<void(const nlohmann::json& value)>;
    // Called with the new value of `keys` after every change of it. A watcher
    // may unwatch itself or others.
    uint64_t Watch(PathKeys keys, Watcher watcher);
    void Unwatch(uint64_t id);
    const nlohmann::json& root() const { return m_root; }
    bool Allows(Access access, const PathKeys& keys, const Identity& who) const;
    // A client's write of `value` at `keys`: the access and the value asked.
    bool AllowsWrite(const PathKeys& keys, const Identity& who, const nlohmann::json& value) const;
    // Checks every change's value against the limits first; nothing changes
    // when one fails. With durable writes, a change that cannot be stored is
    // undone and fails with WriteFailed.
    Error Apply(std::vector<Change> changes);
    // A client's write: the rules asked with `who` for every change, then
    // Apply. With a store, the rules are asked inside its transaction on the
    // stored data, so a check and its write are one step across servers.
    Error ApplyAs(std::vector<Change> changes, const Identity& who);
    // Apply once `check`, asked on the tree as it stands, succeeds; with a
    // store, inside its transaction once the changes' rooms are read afresh
    // (a check-then-write no other server can come between).
    Error ApplyIf(std::vector<Change> changes, const std::function<Error(const std::vector<Change>&)>& check);

    // With a store: the node at `keys` as the store now holds it (another
    // writer changed it); watchers hear of it. No check, nothing stored.
    void Refresh(const PathKeys& keys, nlohmann::json value);
    // Why the store could not be read at start; empty when it was.
    const std::string& loadError() const { return m_loadError; }

    // The tree a database file holds, normalised, read back as written: no
    // limit of one write applies, only the depth that writes can reach (read
    // without recursion) and the file's size (`maxBytes`). Nothing when the
    // file is missing (`why` empty) or is not such a tree (`why` says why).
    static std::optional<nlohmann::json> ReadFileTree(const std::filesystem::path& file, const Options& options,
                                                      std::uint64_t maxBytes, std::string& why);

private:
    struct Touched {
        uint64_t id;
        nlohmann::json before;
    };
    Error Validate(const std::vector<Change>& changes) const;
    // The watches at, above or below a changed node, with their values now.
    std::vector<Touched> TouchedBy(const std::vector<Change>& changes) const;
    // Tells each touched watcher whose value changed.
    void Deliver(std::vector<Touched> touched);
    // Puts `changes` into the tree and tells the watchers.
    void AssignAndDeliver(std::vector<Change> changes);

    void Load();
    void ScheduleFlush();

    struct WatchEntry {
        PathKeys keys;
        Watcher watcher;
    };

    Options m_options;
    std::unique_ptr<Rules> m_rules;
    nlohmann::json m_root = nlohmann::json::object();
    std::map<uint64_t, WatchEntry> m_watches;
    uint64_t m_nextWatch = 1;
    bool m_dirty = false;
    bool m_flushPosted = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastFlush;  // none before the first write
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::string m_loadError;
};

}  // namespace platform::cloud
