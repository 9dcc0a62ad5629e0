#pragma once
// The database of lumo-server kept in PostgreSQL (--db), so that several
// servers share one tree and a restart loses nothing that was answered.
//
// The tree is stored as rows of "lumo_nodes" keyed by path: one row per room,
// the node two keys down ("pvpmatch/{muid}", "pvpqueue/{uid}"; three under
// "Dev/" and for an install, a player id, a player's battle counts or the
// server's own state of a room: "_auth/installs/{id}", "_auth/players/{pid}",
// "_battle/played/{uid}", "_battle/pvpmatch/{muid}"), or a shallower row where a value that is not an object sits higher up. A tree
// stored with shallower rows is split into these by its first write there. A
// write locks the rows of the rooms it touches (an upsert of the row; a write
// above room level takes the whole tree), reads them, lets the caller check
// its rules on them, writes them back and NOTIFYs "lumo_nodes" with each
// changed path (never the value: a payload holds at most 8000 bytes), all in
// one transaction. Every server LISTENs on a connection of its own and
// re-reads each path another server changed (its own connections' notices
// are skipped); after a lost connection it re-reads everything.
//
// A write is two pipelined batches of prepared statements on one of a pool
// of connections: the locks and reads, then (after the rules) the rows, the
// notices and COMMIT. With GroupCommits on (the server's loop) that COMMIT is
// not waited for: the next write of the round takes another connection, so
// the round's commits run side by side; they commit without waiting for the
// WAL flush, and Seal, at the end of the round, waits for them all and sends
// one flush that makes every one of them durable; the round's answers go
// out once Settle finds it done, while the next rounds run. A read first
// waits for the commits in flight, so it never finds a value older than the
// server's own cache.
//
// With the database's copy of the tree (UseCache) and group commits, a write
// of rooms outside a Transaction waits for no round trip at all: its rules
// are asked on the copy, and each room's row is written whole only while it
// still holds the copy (else the statement fails). The round's writes so
// sent share one transaction (one commit, and one notification lock, which
// serialises the commits of every notifying connection): Seal reads their
// results, sends COMMIT and the flush after it on the same connection, and
// waits for neither. A write that found a row changed (another server wrote
// it, and its notice is still on the way) is done again the usual way, in
// the order the writes came, its rules asked on the row as stored.
//
// A Transaction sends BEGIN with its first statement, and the rows of its
// writes with the statement after them (at the latest with COMMIT), so each
// of its writes waits for one batch only, and none for a room whose row the
// transaction already holds (written before, or named by Held) or replaces
// whole (Replacing: the row locked with the next batch). A REST
// write's first batch may go ahead of it (Ahead), so that the writes of a
// round wait for their first batches together.
//
// Statements are parameterised; the connection string is never logged.
// Loop thread only, except Listen's callback, which runs on the listener.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/Database.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace backend {

// One statement's result, freed with the object.
class PgResult {
public:
    explicit PgResult(PGresult* result = nullptr) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    bool ok() const;  // a command or rows
    std::string error() const;
    std::string sqlState() const;  // "40P01": a deadlock
    std::string command() const;   // the command tag: "COMMIT", or "ROLLBACK" for a failed transaction
    int rows() const;
    bool null(int row, int column) const;
    std::string text(int row, int column) const;
    PGresult* get() const { return m_result; }

private:
    PGresult* m_result;
};

// One statement of a pipelined batch: prepared by name, or SQL text.
struct PgStep {
    const char* prepared;
    std::string sql;
    std::vector<std::string> params;
};
inline PgStep PgNamed(const char* name, std::vector<std::string> params) { return {name, {}, std::move(params)}; }
inline PgStep PgPlain(std::string sql) { return {nullptr, std::move(sql), {}}; }

// Statements prepared on every connection for the PvP queue, whose entries
// ("pvpqueue/{uid}", "Dev/pvpqueue/{uid}") are indexed (made with the schema):
// the waiting ones by the time they entered, all by the time last seen.
//   lumo_queue_ghosts ($1 "{queue}/", $2 "{queue}0", $3 the caller's path,
//     $4 waiting ghosts seen before, $5 paired ghosts seen before): path,
//     value of each ghost no other pairing holds, locked.
//   lumo_queue_oldest ($1, $2, $3, $4 seen since), and
//   lumo_queue_oldest_of_grade (also $5 the grade): path, value of the oldest
//     waiting entry no other pairing holds, locked, as one row (nulls when
//     none); noted for the next two:
//   lumo_queue_wait_alone ($1 the queue): when none was found, the queue's
//     lock, held to COMMIT, so that of two pairings left without a partner
//     the later one looks again after the earlier one's entry is committed;
//   lumo_queue_oldest_alone, lumo_queue_oldest_of_grade_alone: as the
//     oldest, when none was found before (else nulls).
//   lumo_queue_oldest_among ($1, $2, $3 a text[] of paths left out, $4 seen
//     since, $5 the grade, $6 how many): path, value of the oldest waiting
//     entries of the grade no other pairing holds, locked, oldest first.
//   lumo_queue_take_nowait, lumo_queue_take ($1 a path): the row's value,
//     locked (failing with 55P03 when another holds it / waiting for it).

// A text[] literal of `items`, each quoted: one parameter for many values.
std::string PgTextArray(const std::vector<std::string>& items);
// Sends `steps` as one pipeline closed by a sync: one round trip for all.
bool SendBatch(PGconn* conn, const std::vector<PgStep>& steps);
// The results of a batch of `count` statements, in order, up to the batch's
// sync (a lost connection leaves the missing ones empty); leaves pipeline
// mode, resetting a connection that cannot, unless `more` batches follow.
std::vector<PgResult> CollectBatch(PGconn* conn, size_t count, bool more = false);

class PgStore : public platform::cloud::Database::Store {
public:
    // Connects and makes the schema; nothing (with `error`) when it cannot.
    static std::shared_ptr<PgStore> Open(const std::string& conninfo, std::string& error);
    ~PgStore() override;

    std::optional<nlohmann::json> LoadAll(std::string& error) override;
    platform::cloud::Error Commit(const std::vector<platform::cloud::Database::Change>& changes,
                                  const Inside& inside) override;

    // The node at `keys` as stored (null when absent); nothing when the
    // database cannot be read.
    std::optional<nlohmann::json> Read(const platform::cloud::PathKeys& keys);
    // Each node of `nodes` as Read, read in one round trip.
    std::vector<std::optional<nlohmann::json>> ReadEach(const std::vector<platform::cloud::PathKeys>& nodes);

    // The value stored under `name` in "lumo_server", made from `fresh` by the
    // first server that asks (the token key: every server signs alike).
    std::optional<std::string> SharedValue(const std::string& name, const std::string& fresh);

    // Runs `work` in one transaction; the writes Commit makes meanwhile join
    // it. An error from `work` (or a failed write) undoes them all, and the
    // paths written are handed to the listener's callback to be read again.
    platform::cloud::Error Transaction(const std::function<platform::cloud::Error()>& work);
    // Runs one statement with text parameters on the loop's connection.
    PgResult Exec(const std::string& sql, const std::vector<std::string>& params = {});
    // Runs `steps` as one pipelined batch on the loop's connection (in a
    // Transaction, after its statements not yet sent): their results, in order.
    std::vector<PgResult> Batch(std::vector<PgStep> steps);
    // Before the round's writes run (ServerLoop's ahead): a write of `paths`
    // will come, so its first batch is sent now on a connection of its own,
    // and the round's writes wait for those round trips together. Unused by
    // the time anything else needs the database, it is undone.
    void Ahead(const std::vector<platform::cloud::PathKeys>& paths);
    // In a Transaction: the row of the room at `path` is locked by it (read
    // FOR UPDATE) and holds `value`, so its writes there read it no more.
    void Held(const std::string& path, nlohmann::json value);
    // In a Transaction, before a write that replaces the room at `path`
    // whole with `value`: the room is not read first; its row is locked, and
    // the rows above it checked to hold nothing (else the transaction fails),
    // by statements sent with the transaction's next batch. False (nothing
    // done) outside a Transaction or for a path that is not a room.
    bool Replacing(const std::string& path, nlohmann::json value);
    // With group commits, outside a Transaction: removes the room at `path`
    // whole without reading it or waiting: the rows above it checked to hold
    // nothing, its rows deleted, the notice and COMMIT go as one batch on a
    // connection of its own. Sync waits for it as for any commit in flight (a
    // failure there fails the round and has the path read again), and so do a
    // Transaction, a read and the next Commit, so no later write of the room
    // runs before it. False (nothing sent) otherwise: the caller writes.
    bool Discard(const std::string& path);
    // Whether a write of rooms outside a Transaction goes on the database's
    // copy (UseCache with group commits), waiting for nothing and sharing the
    // round's one commit: cheaper than Discard.
    bool WritesOnCache() const { return m_cache && m_group; }

    // The database's copy of the tree: with group commits, outside a
    // Transaction, a write of rooms is then sent whole as one batch on that
    // copy and waits for no round trip (each room's row written only while
    // it holds the copy; see CommitOnCache).
    void UseCache(CacheReader read) override { m_cache = std::move(read); }

    // Group commit (the server's loop): a write's COMMIT is sent and not
    // waited for; Sync waits for all of them. Off: Commit answers once its
    // transaction is committed.
    void GroupCommits(bool on) { m_group = on; }
    // Waits for the commits in flight and makes them durable; false when one
    // failed: its paths are handed to the listener's callback to be read
    // again (everything, when the flush failed). Seal, then Settle waiting.
    bool Sync();
    // Waits for the commits in flight (nothing when one failed, as Sync) and
    // sends the flush that makes them durable, without waiting for it: the
    // next round's work runs meanwhile. The flush the round's answers wait
    // for (its ticket; the last one sent when the round wrote nothing).
    std::optional<uint64_t> Seal();
    // The flushes now done (all of them when `wait`), in the order sent: each
    // one's ticket and whether it succeeded (a failed one has the whole tree
    // read again). A flush is durable only with those before it, which it covers.
    void Settle(bool wait, std::vector<std::pair<uint64_t, bool>>& flushed);
    // The socket the next flush's outcome comes on, for a loop to wait on
    // (-1 when no flush is in flight).
    int SettleSocket() const;

    // Starts the listener: `changed` gets each path another writer changed,
    // or "" when anything may have changed (the listener reconnected). False
    // when the first LISTEN fails. Before LoadAll, so that nothing is missed.
    bool Listen(std::function<void(const std::string& path)> changed);
    void StopListening();

private:
    struct Link;
    struct OnCache;
    std::optional<platform::cloud::Error> CommitOnCache(const std::vector<platform::cloud::Database::Change>& changes,
                                                        const Inside& inside);
    platform::cloud::Error CommitAsStored(const std::vector<platform::cloud::Database::Change>& changes,
                                          const Inside& inside);
    bool WriteAgain();
    void CloseRound();
    bool FinishSealed(Link& link);
    void FinishRounds();
    bool Redo(const std::vector<OnCache>& writes);
    void CollectFlush(std::vector<std::pair<uint64_t, bool>>& flushed);
    void FlushFailed();
    explicit PgStore(std::string conninfo);
    bool Connected(Link& link, std::string& error);
    bool Prepare(Link& link, std::string& error);
    Link* FreeWriter();
    Link* AheadFor(const std::vector<platform::cloud::Database::Change>& changes, bool wholeTree);
    bool Finish(Link& link);
    void Release(Link& link);
    void FinishAll(const Link* skip = nullptr);
    void FinishDiscards();
    platform::cloud::Error CommitOnce(Link& link, const std::vector<platform::cloud::Database::Change>& changes,
                                      const Inside& inside, bool wholeTree, bool& retryWhole);
    std::vector<PgResult> Run(Link& link, std::vector<PgStep> steps);
    std::optional<nlohmann::json> ReadOn(Link& link, const platform::cloud::PathKeys& keys);
    bool Own(int pid) const;
    void ListenLoop(PGconn* conn);

    std::string m_conninfo;  // may hold a password: never logged
    std::unique_ptr<Link> m_main;  // reads, Exec and Transaction
    // The rounds' flushes in flight (ticket, connection) in the order sent,
    // the connections free for the next, and the outcomes Seal collected.
    std::deque<std::pair<uint64_t, Link*>> m_flushing;  // on a flusher, or on the writer of the round's transaction
    std::vector<std::unique_ptr<Link>> m_flushers;
    std::vector<std::pair<uint64_t, bool>> m_settled;
    uint64_t m_flushesSent = 0;
    std::string m_started;     // when the cluster of the last session started
    bool m_restarted = false;  // it started again since: the round fails
    std::vector<std::unique_ptr<Link>> m_writers;  // a write each, made as needed
    CacheReader m_cache;
    // Writes sent on the cache's copy that found the rows changed, to be
    // done again the usual way in the order they were sent.
    std::vector<OnCache> m_again;
    uint64_t m_sent = 0;  // writes sent on the cache's copy, for their order
    Link* m_round = nullptr;  // the open transaction of the round's writes on the cache's copy
    bool m_discarding = false;  // a Discard is in flight: the next Commit waits for it
    size_t m_nextWait = 0;  // when all writers are busy, the one waited for
    bool m_group = false;
    bool m_roundFailed = false;  // a commit in flight failed since the last Sync
    std::vector<std::string> m_failedPaths;
    bool m_unflushed = false;  // commits since the last Sync, not yet known to be flushed
    bool m_inTransaction = false;  // Transaction is running: Commit joins it
    bool m_transactionFailed = false;
    bool m_transactionBegun = false;  // its BEGIN was sent
    std::vector<PgStep> m_queued;  // its statements sent with the next batch
    std::map<std::string, nlohmann::json> m_held;  // the rooms' rows it holds, with their values
    std::vector<std::string> m_transactionPaths;

    std::function<void(const std::string&)> m_changed;
    std::thread m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_pidMutex;
    std::vector<int> m_ownPids;  // the backends of our connections: their notifications are skipped
};

}  // namespace backend
