#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include "ServerProcess.h"
#include "backend/battle/MatchQueue.h"
#include "backend/server/PgStore.h"

using namespace platform::cloud;
using nlohmann::json;

namespace {

// A fresh database on the tests' cluster.
std::string FreshDatabase() { return server_test::StoreArgs(server_test::Store::Postgres).at(1); }

// A store on `conninfo`; nothing, with the reason in the test's failures,
// when it cannot be opened.
std::shared_ptr<backend::PgStore> OpenStore(const std::string& conninfo) {
    std::string why;
    auto store = backend::PgStore::Open(conninfo, why);
    EXPECT_TRUE(store) << why;
    return store;
}

std::vector<std::string> RowsUnder(backend::PgStore& store, const std::string& prefix) {
    backend::PgResult rows = store.Exec("SELECT path FROM lumo_nodes WHERE value IS NOT NULL AND path LIKE $1 ORDER BY path",
                                        {prefix + "%"});
    EXPECT_TRUE(rows.ok()) << rows.error();
    std::vector<std::string> paths;
    for (int i = 0; i < rows.rows(); ++i) paths.push_back(rows.text(i, 0));
    return paths;
}

// An install, a player id, a player's battle counts and the server's own state
// of a room (its deadline) are rows of their own, so a sign-up, a battle or a
// room's deadline rewrites its own row, never everyone's; a tree stored with
// one shared row is split by its first write, nothing lost.
TEST(PgRows, InstallsPlayersCountsAndRoomStateAreRowsOfTheirOwn) {
    const std::string conninfo = FreshDatabase();
    auto store = OpenStore(conninfo);
    ASSERT_TRUE(store);
    // As an older server stored them: one row for all installs.
    ASSERT_TRUE(store->Exec("INSERT INTO lumo_nodes (path, value) VALUES ('_auth/installs', $1)",
                            {json{{"old", {{"secretHash", "h0"}}}}.dump()})
                    .ok());
    // And one row for every PvP room's deadline.
    ASSERT_TRUE(store->Exec("INSERT INTO lumo_nodes (path, value) VALUES ('_battle/pvpmatch', $1)",
                            {json{{"m0", {{"timer", {{"kind", "open"}, {"at", 5}}}}}}.dump()})
                    .ok());
    Database::Options options;
    options.store = store;
    {
        Database db(options);
        ASSERT_FALSE(db.Set("_auth/installs/a", {{"secretHash", "h1"}}));
        ASSERT_FALSE(db.Set("_auth/installs/b", {{"secretHash", "h2"}}));
        ASSERT_FALSE(db.Set("_auth/players/p1", {{"install", "a"}}));
        ASSERT_FALSE(db.Set("_battle/played/p1/20261219", 2));
        ASSERT_FALSE(db.Set("_battle/played/p2/20261219", 1));
        ASSERT_FALSE(db.Set("_battle/Dev/played/p1/20261219", 1));
        ASSERT_FALSE(db.Set("_battle/pvpmatch/m1/timer", {{"kind", "play"}, {"at", 9}}));
        ASSERT_FALSE(db.Set("_battle/pvpmatch/m2/beat/p1", 7));
        ASSERT_FALSE(db.Set("_battle/Dev/pvpmatch/m3/timer", {{"kind", "open"}, {"at", 6}}));
        ASSERT_FALSE(db.Set("_battle/survivalSeat/p1", "s1"));
    }
    EXPECT_EQ(RowsUnder(*store, "_auth/"),
              (std::vector<std::string>{"_auth/installs/a", "_auth/installs/b", "_auth/installs/old", "_auth/players/p1"}));
    EXPECT_EQ(RowsUnder(*store, "_battle/"),
              (std::vector<std::string>{"_battle/Dev/played/p1", "_battle/Dev/pvpmatch/m3", "_battle/played/p1",
                                        "_battle/played/p2", "_battle/pvpmatch/m0", "_battle/pvpmatch/m1",
                                        "_battle/pvpmatch/m2", "_battle/survivalSeat/p1"}));
    Database again(options);
    EXPECT_EQ(again.Get("_auth/installs/old"), json({{"secretHash", "h0"}}));
    EXPECT_EQ(again.Get("_auth/installs").size(), 3u);
    EXPECT_EQ(again.Get("_battle/played/p1/20261219"), 2);
    EXPECT_EQ(again.Get("_battle/pvpmatch/m0/timer"), json({{"kind", "open"}, {"at", 5}}));
    EXPECT_EQ(again.Get("_battle/pvpmatch").size(), 3u);
}

// A store making group commits under a database that holds
// "save_data/u/coins" (written and synced), and another store on the same
// database: another server, or a look at the rows from outside.
struct CachedStore {
    std::shared_ptr<backend::PgStore> mine, other;
    std::unique_ptr<Database> db;  // goes before the stores
};
CachedStore OpenCachedStore(const std::string& conninfo) {
    CachedStore cached;
    cached.mine = OpenStore(conninfo);
    cached.other = OpenStore(conninfo);
    if (!cached.mine || !cached.other) return {};
    cached.mine->GroupCommits(true);
    Database::Options options;
    options.store = cached.mine;
    cached.db = std::make_unique<Database>(options);
    EXPECT_FALSE(cached.db->Set("save_data/u/coins", 1));
    EXPECT_TRUE(cached.mine->Sync());
    return cached;
}

}  // namespace

namespace {

// What one store's listener was told, read from the test's thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> paths;
    void Add(const std::string& path) {
        std::lock_guard lock(mutex);
        paths.push_back(path);
    }
    std::vector<std::string> Now() {
        std::lock_guard lock(mutex);
        return paths;
    }
};

// Two stores on one fresh database, each listening, with what each was told.
struct TwoStores {
    std::shared_ptr<backend::PgStore> mine, theirs;
    Heard heardMine, heardTheirs;
    bool ok = false;
    // The stores (and their listeners, which tell the Heard) go first.
    ~TwoStores() {
        mine.reset();
        theirs.reset();
    }
};
std::unique_ptr<TwoStores> ListeningPair() {
    auto pair = std::make_unique<TwoStores>();
    const std::string conninfo = FreshDatabase();
    pair->mine = OpenStore(conninfo);
    pair->theirs = OpenStore(conninfo);
    if (!pair->mine || !pair->theirs) return pair;
    TwoStores* p = pair.get();
    pair->ok = pair->mine->Listen([p](const std::string& path) { p->heardMine.Add(path); }) &&
               pair->theirs->Listen([p](const std::string& path) { p->heardTheirs.Add(path); });
    EXPECT_TRUE(pair->ok) << "a store did not listen";
    return pair;
}

}  // namespace

// A store is told of the writes another store made on the database and never
// of its own, whichever of its connections carried them: a round's writes go
// out side by side on several, and a transaction's on another still.
TEST(PgRows, AStoreHearsTheWritesOfAnotherAndNotItsOwn) {
    const auto pair = ListeningPair();
    ASSERT_TRUE(pair->ok);
    auto& [mine, theirs, heardMine, heardTheirs, ok] = *pair;

    mine->GroupCommits(true);
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(mine->Commit({{{"save_data", "m" + std::to_string(i)}, json{{"coins", i}}}}, nullptr));
    ASSERT_TRUE(mine->Sync());
    ASSERT_FALSE(mine->Transaction(
        [&] { return mine->Commit({{{"pvpmatch", "r1"}, json{{"owner", "m0"}}}}, nullptr); }));
    ASSERT_FALSE(theirs->Commit({{{"save_data", "t"}, json{{"coins", 9}}}}, nullptr));

    // Notices come in commit order: once the other's write is heard, each
    // of ours would have been heard before it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heardMine.Now().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(heardMine.Now(), std::vector<std::string>{"save_data/t"});
    while (heardTheirs.Now().size() < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(heardTheirs.Now(), (std::vector<std::string>{"save_data/m0", "save_data/m1", "save_data/m2",
                                                           "save_data/m3", "pvpmatch/r1"}));
    // Every write of the round was committed before Sync answered.
    EXPECT_EQ(theirs->Read({"save_data", "m3"}), json({{"coins", 3}}));
}

// The paths another server changed are read back in one statement; each
// node is what a read of it alone finds: rows below it, a shallower row that
// holds it, nothing for a node never stored, a node and one inside it at once.
TEST(PgRows, ManyNodesReadAtOnceAreEachWhatAReadOfItAloneFinds) {
    auto store = OpenStore(FreshDatabase());
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->Commit({{{"save_data", "a"}, json{{"coins", 1}, {"items", {1, 2}}}}}, nullptr));
    ASSERT_FALSE(store->Commit({{{"save_data", "ab"}, json{{"coins", 2}}}}, nullptr));
    ASSERT_FALSE(store->Commit({{{"pvpmatch", "r1"}, json{{"owner", "a"}, {"players", {{"a", {{"score", 5}}}}}}}}, nullptr));
    // As an older server stored them: one row for all installs.
    ASSERT_TRUE(store->Exec("INSERT INTO lumo_nodes (path, value) VALUES ('_auth/installs', $1)",
                            {json{{"old", {{"secretHash", "h0"}}}}.dump()})
                    .ok());
    const std::vector<PathKeys> nodes = {{"save_data", "a"},         {"save_data", "ab"}, {"save_data"},
                                         {"pvpmatch", "r1", "players"}, {"_auth", "installs", "old"},
                                         {"save_data", "none"},      {"pvpmatch", "r1", "owner"}};
    const auto together = store->ReadEach(nodes);
    ASSERT_EQ(together.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(JoinPath(nodes[i]));
        EXPECT_EQ(together[i], store->Read(nodes[i]));
    }
    EXPECT_EQ(together[0], json({{"coins", 1}, {"items", {1, 2}}}));
    EXPECT_EQ(together[2], json({{"a", {{"coins", 1}, {"items", {1, 2}}}}, {"ab", {{"coins", 2}}}}));
    EXPECT_EQ(together[4], json({{"secretHash", "h0"}}));
    EXPECT_EQ(together[5], json());
}

// A round's writes commit without waiting for the log's flush; its Sync
// answers only once one flush covers them all, so an answered write outlives
// a crash of the database server. The cluster flushes as in production and
// its log writer is held still, so that nothing but Sync's own flush can
// move the flushed position past the round's commits.
TEST(PgRows, ARoundIsInTheFlushedLogWhenItsSyncAnswers) {
    testing_support::PgCluster cluster(testing_support::PgCluster::Durability::On);
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    auto store = OpenStore(cluster.ConnectionString());
    ASSERT_TRUE(store);
    store->GroupCommits(true);
    backend::PgResult writer = store->Exec("SELECT pid FROM pg_stat_activity WHERE backend_type = 'walwriter'");
    ASSERT_TRUE(writer.ok() && writer.rows() == 1) << writer.error();
    const pid_t walwriter = std::stoi(writer.text(0, 0));
    ASSERT_EQ(::kill(walwriter, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{walwriter};

    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(store->Commit({{{"save_data", "p" + std::to_string(i)}, json{{"coins", i}}}}, nullptr));
    // A statement waits for the commits in flight: the log's end is now past them.
    backend::PgResult written = store->Exec("SELECT pg_current_wal_insert_lsn()::text");
    ASSERT_TRUE(written.ok()) << written.error();
    ASSERT_TRUE(store->Sync());
    backend::PgResult flushed =
        store->Exec("SELECT pg_current_wal_flush_lsn() >= $1::pg_lsn", {written.text(0, 0)});
    ASSERT_TRUE(flushed.ok()) << flushed.error();
    EXPECT_EQ(flushed.text(0, 0), "t") << "the round's commits are not in the flushed log when Sync answers";
}

// A flush on a cluster started again since a commit was answered cannot
// vouch for that commit: the cluster lost what it had not flushed, so the
// round that rests on it is not answered as durable.
TEST(PgRows, ACommitMadeBeforeTheClusterStartedAgainIsNotAnsweredAsDurable) {
    testing_support::PgCluster cluster(testing_support::PgCluster::Durability::On);
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    auto store = OpenStore(cluster.ConnectionString());
    ASSERT_TRUE(store);
    store->GroupCommits(true);
    ASSERT_FALSE(store->Commit({{{"save_data", "u"}, json{{"coins", 1}}}}, nullptr));
    // A statement waits for the commit: it is answered, and not yet flushed.
    ASSERT_TRUE(store->Exec("SELECT 1").ok());
    ASSERT_TRUE(cluster.CrashAndStart()) << cluster.error();
    // The round's flush goes on a connection made now, to the new start.
    EXPECT_FALSE(store->Sync()) << "a flush of the new start answered for a commit of the old one";
    // The first use of each cut connection finds it cut; then all is as before.
    bool durable = false;
    for (int attempt = 0; attempt < 4 && !durable; ++attempt)
        durable = !store->Commit({{{"save_data", "u"}, json{{"coins", 2}}}}, nullptr) && store->Sync();
    EXPECT_TRUE(durable) << "the rounds after it are durable again";
}

// A store whose connections the database cut (a restart, an administrator)
// makes them again, with their statements, and writes and reads as before.
TEST(PgRows, AStoreWritesAgainAfterItsConnectionsWereCut) {
    const std::string conninfo = FreshDatabase();
    auto store = OpenStore(conninfo);
    ASSERT_TRUE(store);
    auto admin = OpenStore(conninfo);
    ASSERT_TRUE(admin);
    ASSERT_FALSE(store->Commit({{{"save_data", "u"}, json{{"coins", 1}}}}, nullptr));
    const backend::PgResult cut = admin->Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
    ASSERT_TRUE(cut.ok()) << cut.error();
    // The first use of a cut connection finds it cut and fails; the next makes it again.
    bool written = false;
    for (int attempt = 0; attempt < 3 && !written; ++attempt)
        written = !store->Commit({{{"save_data", "u"}, json{{"coins", 2}}}}, nullptr);
    EXPECT_TRUE(written);
    std::optional<json> read;
    for (int attempt = 0; attempt < 3 && !read; ++attempt) read = store->Read({"save_data", "u"});
    EXPECT_EQ(read, std::optional<json>(json{{"coins", 2}}));
    EXPECT_EQ(admin->Read({"save_data", "u"}), std::optional<json>(json{{"coins", 2}}));
}

// A round sealed on the database's copy whose connections are cut while its
// COMMIT and flush are on the way: looking for its flush returns at once,
// whatever is left of the connection, and the rounds after it are durable
// again once the connections are made again.
TEST(PgRows, ARoundSealedOnACutConnectionIsNeverWaitedForForever) {
    auto cached = OpenCachedStore(FreshDatabase());
    ASSERT_TRUE(cached.db);
    auto& [mine, admin, database] = cached;
    Database& db = *database;
    // The round's write waits for the row another holds; sealed, its COMMIT
    // and flush wait behind it, and then its connections are cut.
    ASSERT_FALSE(admin->Transaction([&]() -> Error {
        if (!admin->Exec("SELECT value FROM lumo_nodes WHERE path = 'save_data/u' FOR UPDATE").ok())
            return MakeError(ErrorCode::WriteFailed, "no lock");
        if (Error failed = db.Set("save_data/u/coins", 2)) return failed;
        mine->Seal();
        const backend::PgResult cut = admin->Exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
        return cut.ok() ? Error{} : MakeError(ErrorCode::WriteFailed, cut.error());
    }));
    std::vector<std::pair<uint64_t, bool>> flushed;
    for (int look = 0; look < 50; ++look) {
        mine->Settle(false, flushed);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool durable = false;
    for (int attempt = 0; attempt < 4 && !durable; ++attempt) durable = !db.Set("save_data/u/coins", 3) && mine->Sync();
    EXPECT_TRUE(durable) << "the rounds after it are durable again";
    EXPECT_EQ(admin->Read({"save_data", "u"}), std::optional<json>(json{{"coins", 3}}));
}

// A transaction's writes go out with its next statement, the last with
// COMMIT: two writes of one room both land, and a row that fails only then
// undoes all of them and fails the transaction, never reported as stored.
TEST(PgRows, ATransactionStoresAllItsWritesOrNoneAndSaysWhich) {
    const std::string conninfo = FreshDatabase();
    auto store = OpenStore(conninfo);
    ASSERT_TRUE(store);
    store->GroupCommits(true);
    // Rows of "pvpmatch/bad" are refused once they hold a value: by the
    // statements sent with COMMIT, not by the lock and read before them.
    ASSERT_TRUE(store->Exec("CREATE FUNCTION lumo_refuse_bad() RETURNS trigger AS $$ BEGIN "
                            "IF NEW.path = 'pvpmatch/bad' AND NEW.value IS NOT NULL THEN RAISE EXCEPTION 'refused'; "
                            "END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                    .ok());
    ASSERT_TRUE(store->Exec("CREATE TRIGGER lumo_bad BEFORE INSERT OR UPDATE ON lumo_nodes "
                            "FOR EACH ROW EXECUTE FUNCTION lumo_refuse_bad()")
                    .ok());
    Database::Options options;
    options.store = store;
    Database db(options);

    EXPECT_FALSE(store->Transaction([&]() -> Error {
        if (Error error = db.Set("pvpmatch/good/roomData/a", 1)) return error;
        return db.Set("pvpmatch/good/roomData/b", 2);
    }));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(store->Read({"pvpmatch", "good"}), std::optional<json>(json{{"roomData", {{"a", 1}, {"b", 2}}}}));

    EXPECT_TRUE(store->Transaction([&]() -> Error {
        if (Error error = db.Set("pvpmatch/good/roomData/c", 3)) return error;
        return db.Set("pvpmatch/bad/roomData", 1);
    }));
    store->Sync();
    EXPECT_EQ(store->Read({"pvpmatch", "good"}), std::optional<json>(json{{"roomData", {{"a", 1}, {"b", 2}}}}));
    EXPECT_EQ(store->Read({"pvpmatch", "bad"}), std::optional<json>(json()));

    // Rooms written again and removed after their first write, all sent
    // together with COMMIT: each ends as its last write left it.
    EXPECT_FALSE(store->Transaction([&]() -> Error {
        for (const char* room : {"pvpmatch/again", "pvpmatch/gone"})
            if (!store->Replacing(room, json())) return MakeError(ErrorCode::WriteFailed, "not a room");
        if (Error error = db.Set("pvpmatch/again", json{{"roomData", {{"a", 1}}}})) return error;
        if (Error error = db.Set("pvpmatch/gone", json{{"roomData", {{"a", 1}}}})) return error;
        if (Error error = db.Set("pvpmatch/again", json{{"roomData", {{"a", 2}}}})) return error;
        return db.Remove("pvpmatch/gone");
    }));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(store->Read({"pvpmatch", "again"}), std::optional<json>(json{{"roomData", {{"a", 2}}}}));
    EXPECT_EQ(store->Read({"pvpmatch", "gone"}), std::optional<json>(json()));
}

// A write's first batch sent ahead of it (the round's writes wait for theirs
// together) takes the room's row; unused, it lets go before anything else of
// the store could wait for that row, and by the end of the round.
TEST(PgRows, AWriteSentAheadAndNeverMadeHoldsNoRow) {
    const std::string conninfo = FreshDatabase();
    auto store = OpenStore(conninfo);
    ASSERT_TRUE(store);
    auto other = OpenStore(conninfo);
    ASSERT_TRUE(other);
    store->GroupCommits(true);
    const platform::cloud::PathKeys room = {"save_data", "u"};
    ASSERT_FALSE(store->Commit({{room, json{{"coins", 1}}}}, nullptr));
    ASSERT_TRUE(store->Sync());
    // Each waits at most a few seconds for the row instead of for ever.
    auto take = [](backend::PgStore& by) {
        return !by.Transaction([&]() -> Error {
            if (!by.Exec("SET LOCAL lock_timeout = '3s'").ok() ||
                !by.Exec("SELECT value FROM lumo_nodes WHERE path = 'save_data/u' FOR UPDATE").ok())
                return MakeError(ErrorCode::WriteFailed, "the row stayed locked");
            return {};
        });
    };

    // Used: the write goes through the batch sent ahead.
    store->Ahead({room});
    ASSERT_FALSE(store->Commit({{{"save_data", "u", "coins"}, json(2)}}, nullptr));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(other->Read(room), std::optional<json>(json{{"coins", 2}}));
    // Unused, then a transaction of the same store on that row.
    store->Ahead({room});
    EXPECT_TRUE(take(*store));
    // Unused to the end of the round: another server takes the row.
    store->Ahead({room});
    ASSERT_TRUE(store->Sync());
    EXPECT_TRUE(take(*other));
    EXPECT_EQ(other->Read(room), std::optional<json>(json{{"coins", 2}}));
}

// A room a transaction replaces whole is not read first: its row is locked
// and the rows above it checked with the transaction's next statement. The
// write lands and the row is held until COMMIT; where a row above holds the
// room, the transaction fails and writes nothing.
TEST(PgRows, ARoomReplacedWholeIsLockedWithTheNextStatementAndNeverWrittenBelowAValue) {
    const std::string conninfo = FreshDatabase();
    auto store = OpenStore(conninfo);
    ASSERT_TRUE(store);
    auto other = OpenStore(conninfo);
    ASSERT_TRUE(other);
    store->GroupCommits(true);
    Database::Options options;
    options.store = store;
    Database db(options);
    const json entry = {{"uid", "a"}, {"grade", 1}};
    ASSERT_FALSE(db.Set("pvpqueue/a", json{{"uid", "a"}, {"grade", 2}, {"muid", "m"}}));
    ASSERT_TRUE(store->Sync());

    std::string heldBy;
    EXPECT_FALSE(store->Transaction([&]() -> Error {
        EXPECT_TRUE(store->Replacing("pvpqueue/a", entry));
        if (Error error = db.Set("pvpqueue/a", entry)) return error;
        if (!store->Exec("SELECT 1").ok()) return MakeError(ErrorCode::WriteFailed, "the batch failed");
        heldBy = other->Exec("SELECT value FROM lumo_nodes WHERE path = 'pvpqueue/a' FOR UPDATE NOWAIT").sqlState();
        return {};
    }));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(heldBy, "55P03");  // locked by the transaction
    EXPECT_EQ(other->Read({"pvpqueue", "a"}), std::optional<json>(entry));

    ASSERT_FALSE(db.Set("Dev", 5));  // a value above the rooms of "Dev/pvpqueue"
    ASSERT_TRUE(store->Sync());
    EXPECT_TRUE(store->Transaction([&]() -> Error {
        EXPECT_TRUE(store->Replacing("Dev/pvpqueue/b", entry));
        if (Error error = db.Set("Dev/pvpqueue/b", entry)) return error;
        store->Exec("SELECT 1");
        return {};
    }));
    store->Sync();
    EXPECT_EQ(other->Read({"Dev"}), std::optional<json>(json(5)));
    EXPECT_EQ(RowsUnder(*other, "Dev/"), std::vector<std::string>{});

    // Outside a transaction, or for a node that is not a room, nothing is done.
    EXPECT_FALSE(store->Replacing("pvpqueue/c", entry));
    EXPECT_FALSE(store->Transaction([&]() -> Error {
        EXPECT_FALSE(store->Replacing("pvpqueue", entry));
        EXPECT_FALSE(store->Replacing("pvpqueue/c/muid", entry));
        return {};
    }));
}

// A room removed without waiting (a queue entry left) is gone for every store
// once the round syncs, and another store hears of it; a later write of the
// room in the round comes after it. Where the removal cannot be stored (the
// row refused, a value above the room) the round fails and the path is named
// to be read again, the rows kept, never reported as removed.
TEST(PgRows, ARoomRemovedUnwaitedIsGoneByTheRoundsEndElseTheRoundFails) {
    const auto pair = ListeningPair();
    ASSERT_TRUE(pair->ok);
    auto& [store, other, heardMine, heardTheirs, ok] = *pair;
    store->GroupCommits(true);
    Database::Options options;
    options.store = store;
    Database db(options);
    const json entry = {{"uid", "a"}, {"grade", 1}};
    for (const char* path : {"pvpqueue/a", "pvpqueue/b", "pvpqueue/c"}) ASSERT_FALSE(db.Set(path, entry));
    ASSERT_TRUE(store->Sync());

    EXPECT_TRUE(store->Discard("pvpqueue/a"));
    EXPECT_TRUE(store->Discard("pvpqueue/b"));
    ASSERT_FALSE(db.Set("pvpqueue/b/seenAt", 5));
    EXPECT_TRUE(store->Sync());
    EXPECT_EQ(other->Read({"pvpqueue", "a"}), std::optional<json>(json()));
    EXPECT_EQ(other->Read({"pvpqueue", "b"}), std::optional<json>(json{{"seenAt", 5}}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heardTheirs.Now().size() < 6 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The two removals commit on connections of their own, in either order.
    std::vector<std::string> heard = heardTheirs.Now();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"pvpqueue/a", "pvpqueue/a", "pvpqueue/b", "pvpqueue/b",
                                               "pvpqueue/b/seenAt", "pvpqueue/c"}));

    ASSERT_TRUE(store->Exec("CREATE FUNCTION lumo_keep_c() RETURNS trigger AS $$ BEGIN "
                            "IF OLD.path = 'pvpqueue/c' THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$ "
                            "LANGUAGE plpgsql")
                    .ok());
    ASSERT_TRUE(store->Exec("CREATE TRIGGER lumo_keep BEFORE DELETE ON lumo_nodes FOR EACH ROW EXECUTE FUNCTION lumo_keep_c()")
                    .ok());
    ASSERT_FALSE(db.Set("Dev", 5));  // a value above the rooms of "Dev/pvpqueue"
    ASSERT_TRUE(store->Sync());
    struct Case {
        const char* what;
        const char* path;
        std::vector<std::string> top;
        json kept;
    };
    const Case cases[] = {
        {"a row refused", "pvpqueue/c", {"pvpqueue", "c"}, entry},
        {"a value above the room", "Dev/pvpqueue/d", {"Dev"}, json(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = heardMine.Now().size();
        EXPECT_TRUE(store->Discard(c.path));
        EXPECT_FALSE(store->Sync());
        heard = heardMine.Now();
        EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()),
                  std::vector<std::string>{c.path});
        EXPECT_EQ(other->Read(c.top), std::optional<json>(c.kept));
    }

    // Nothing is sent in a transaction, for a node that is not a room, or
    // where each commit is waited for.
    EXPECT_FALSE(store->Transaction([&]() -> Error {
        EXPECT_FALSE(store->Discard("pvpqueue/e"));
        return {};
    }));
    EXPECT_FALSE(store->Discard("pvpqueue"));
    EXPECT_FALSE(store->Discard("pvpqueue/e/muid"));
    store->GroupCommits(false);
    EXPECT_FALSE(store->Discard("pvpqueue/e"));
}

// With group commits a write is sent whole on the database's copy of its
// room, and lands only while the stored row is that copy. A copy that trails
// another server's write (not heard yet) has the write done again on the row
// as stored, with its check asked again there, in the order the writes came.
TEST(PgRows, AWriteOnAStaleCopyIsDoneAgainOnTheRoomAsStored) {
    auto cached = OpenCachedStore(FreshDatabase());
    ASSERT_TRUE(cached.db);
    auto& [mine, theirs, database] = cached;
    Database& db = *database;

    // Another server adds to the room; this one has not heard of it.
    ASSERT_FALSE(theirs->Commit({{{"save_data", "u", "gems"}, 5}}, nullptr));
    ASSERT_FALSE(db.Set("save_data/u/coins", 2));
    ASSERT_FALSE(db.Set("save_data/u/coins", 3));
    EXPECT_TRUE(mine->Sync());
    EXPECT_EQ(theirs->Read({"save_data", "u"}), json({{"coins", 3}, {"gems", 5}})) << "nothing of theirs lost, ours last";

    // It locks the room: a write its copy allows is refused on the stored
    // room, and the round's answers fail.
    ASSERT_FALSE(theirs->Commit({{{"save_data", "u", "locked"}, true}}, nullptr));
    const auto unlocked = [&db](const std::vector<Database::Change>&) -> Error {
        return db.Get("save_data/u/locked") == true ? MakeError(ErrorCode::PermissionDenied, "locked") : Error{};
    };
    ASSERT_FALSE(db.ApplyIf({{{"save_data", "u", "coins"}, 4}}, unlocked)) << "asked on the copy, which allows it";
    EXPECT_FALSE(mine->Sync());
    EXPECT_EQ(theirs->Read({"save_data", "u"}), json({{"coins", 3}, {"gems", 5}, {"locked", true}}));
}

// A round's COMMIT goes right behind its writes on the copy, unwaited, and
// its flush right behind the COMMIT, so that the loop never waits for them.
// A write whose row turned out changed undoes that whole round: Settle finds
// it there, does the round's writes again on the rows as stored, in order,
// and reports the round's flush done only once they are written and flushed.
// The log writer is held still, so that nothing but a flush of the store can
// move the flushed position past the writes done again.
TEST(PgRows, ARoundUndoneAfterItsCommitWasSentIsWrittenAgainAndFlushedBeforeItIsAnswered) {
    testing_support::PgCluster cluster(testing_support::PgCluster::Durability::On);
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    auto cached = OpenCachedStore(cluster.ConnectionString());
    ASSERT_TRUE(cached.db);
    auto& [mine, theirs, database] = cached;
    Database& db = *database;
    ASSERT_FALSE(db.Set("save_data/v/coins", 1));
    ASSERT_TRUE(mine->Sync());

    backend::PgResult writer = theirs->Exec("SELECT pid FROM pg_stat_activity WHERE backend_type = 'walwriter'");
    ASSERT_TRUE(writer.ok() && writer.rows() == 1) << writer.error();
    const pid_t walwriter = std::stoi(writer.text(0, 0));
    // Another server adds to u's room; this one has not heard of it.
    ASSERT_FALSE(theirs->Commit({{{"save_data", "u", "gems"}, 5}}, nullptr));
    ASSERT_EQ(::kill(walwriter, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{walwriter};

    // One round: v's write lands on its copy, u's finds the row changed.
    ASSERT_FALSE(db.Set("save_data/v/coins", 2));
    ASSERT_FALSE(db.Set("save_data/u/coins", 2));
    ASSERT_FALSE(db.Set("save_data/u/coins", 3));
    const auto ticket = mine->Seal();
    ASSERT_TRUE(ticket.has_value());
    std::vector<std::pair<uint64_t, bool>> flushed;
    mine->Settle(true, flushed);
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_EQ(flushed.front(), std::make_pair(*ticket, true)) << "written again, the round is durable";
    backend::PgResult written = theirs->Exec("SELECT pg_current_wal_insert_lsn()::text");
    ASSERT_TRUE(written.ok()) << written.error();
    backend::PgResult durable = theirs->Exec("SELECT pg_current_wal_flush_lsn() >= $1::pg_lsn", {written.text(0, 0)});
    ASSERT_TRUE(durable.ok()) << durable.error();
    EXPECT_EQ(durable.text(0, 0), "t") << "the writes done again are not in the flushed log when their round is answered";
    EXPECT_EQ(theirs->Read({"save_data", "u"}), json({{"coins", 3}, {"gems", 5}})) << "nothing of theirs lost, ours last";
    EXPECT_EQ(theirs->Read({"save_data", "v"}), json({{"coins", 2}})) << "the rest of the round written again too";
}

// Two players enter the queue at the same moment on two servers, each
// pairing's transaction open while the other looks: neither sees the other's
// entry, which is not committed yet. The one that finds no partner waits for
// the other to commit and looks again, so the two are paired, never both
// left waiting. Server A's pairing stands still on the ghost it removes
// until B's has ended or waits for A.
TEST(PgRows, TwoPlayersEnteringTheQueueAtOnceOnTwoServersArePairedWithEachOther) {
    const std::string conninfo = FreshDatabase();
    auto storeA = OpenStore(conninfo), storeB = OpenStore(conninfo), watch = OpenStore(conninfo);
    ASSERT_TRUE(storeA && storeB && watch);
    Database::Options optionsA, optionsB;
    optionsA.store = storeA;
    optionsB.store = storeB;
    Database dbA(optionsA), dbB(optionsB);
    const double now = 1000;
    auto entry = [&](const std::string& uid, double seen) {
        return json{{"uid", uid}, {"grade", 1}, {"enteredAt", seen}, {"seenAt", seen}};
    };
    ASSERT_FALSE(dbA.Set("pvpqueue/ghost", entry("ghost", 1)));
    auto queueA = backend::battle::MakePgMatchQueue(*storeA), queueB = backend::battle::MakePgMatchQueue(*storeB);
    auto open = [](const char* muid) {
        return [muid](const json&, const json&, const backend::battle::MatchQueue::Fresh&) { return std::string(muid); };
    };

    std::atomic<bool> doneB{false};
    std::string muidA, muidB;
    Error errorB;
    std::thread other;
    backend::battle::QueueGhosts ghostsA{now - 4, now - 45, {}};
    ghostsA.leaving = [&](const std::string&, const json&) -> Error {
        if (other.joinable()) return {};
        other = std::thread([&] {
            const json me = entry("y", now);
            errorB = queueB->Pair(dbB, "pvpqueue", "y", &me, 1, {now - 4, now - 45, {}}, open("mB"), muidB);
            doneB = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!doneB && std::chrono::steady_clock::now() < until) {
            const backend::PgResult waiting =
                watch->Exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
            if (waiting.ok() && waiting.text(0, 0) != "0") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    };
    const json me = entry("x", now);
    const Error errorA = queueA->Pair(dbA, "pvpqueue", "x", &me, 1, ghostsA, open("mA"), muidA);
    ASSERT_TRUE(other.joinable()) << "the ghost was not removed";
    other.join();
    ASSERT_FALSE(errorA) << errorA.message;
    ASSERT_FALSE(errorB) << errorB.message;

    // One of them paired the two, and both entries name that room.
    EXPECT_TRUE(muidA.empty() != muidB.empty()) << "A: '" << muidA << "', B: '" << muidB << "'";
    const std::string muid = muidA + muidB;
    for (const char* uid : {"x", "y"}) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(watch->Read({"pvpqueue", uid}).value_or(json()).value("muid", ""), muid);
    }
    EXPECT_EQ(watch->Read({"pvpqueue", "ghost"}), std::optional<json>(json()));
}

// A transaction whose rooms are all replaced whole sends nothing before its
// end, and stores them with its COMMIT.
TEST(PgRows, ATransactionThatSendsNothingBeforeItsEndStillStoresItsWrites) {
    const auto pair = ListeningPair();
    ASSERT_TRUE(pair->ok);
    auto& [store, other, heardMine, heardTheirs, ok] = *pair;
    store->GroupCommits(true);
    Database::Options options;
    options.store = store;
    Database db(options);
    const json before = {{"uid", "z"}, {"grade", 1}};
    ASSERT_FALSE(db.Set("pvpqueue/z", before));
    ASSERT_TRUE(store->Sync());

    // A transaction that sends nothing before its end (its one room replaced
    // whole) still stores it, with its COMMIT.
    const json between = {{"uid", "z"}, {"grade", 3}};
    EXPECT_FALSE(store->Transaction([&]() -> Error {
        EXPECT_TRUE(store->Replacing("pvpqueue/z", between));
        return db.Set("pvpqueue/z", between);
    }));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(other->Read({"pvpqueue", "z"}), std::optional<json>(between));
    ASSERT_FALSE(db.Set("pvpqueue/z", before));
    ASSERT_TRUE(store->Sync());
}

// The same for the enter calls of one round paired together: server A's
// batch has read the queue when server B's whole batch runs and commits, so
// each leaves its last player waiting without having seen the other's. The
// one left on A looks again once its batch is committed and is paired with
// the one left on B.
TEST(PgRows, TwoServersPairingTheirRoundsAtOnceLeaveNoPlayerOfEitherWaiting) {
    const std::string conninfo = FreshDatabase();
    auto storeA = OpenStore(conninfo), storeB = OpenStore(conninfo), watch = OpenStore(conninfo);
    ASSERT_TRUE(storeA && storeB && watch);
    Database::Options optionsA, optionsB;
    optionsA.store = storeA;
    optionsB.store = storeB;
    Database dbA(optionsA), dbB(optionsB);
    const double now = 1000;
    auto entry = [&](const std::string& uid, double seen) {
        return json{{"uid", uid}, {"grade", 1}, {"enteredAt", seen}, {"seenAt", seen}};
    };
    auto round = [&](std::initializer_list<const char*> uids) {
        std::vector<backend::battle::MatchQueue::Entering> entering;
        for (const char* uid : uids) entering.push_back({uid, entry(uid, now), 1, {}, {}});
        return entering;
    };
    ASSERT_FALSE(dbA.Set("pvpqueue/ghost", entry("ghost", 1)));
    auto queueA = backend::battle::MakePgMatchQueue(*storeA), queueB = backend::battle::MakePgMatchQueue(*storeB);
    int rooms = 0;
    auto open = [&rooms](const json&, const json&, const backend::battle::MatchQueue::Fresh&) {
        return "m" + std::to_string(++rooms);
    };

    auto onA = round({"x1", "x2", "x3"}), onB = round({"y1", "y2", "y3"});
    bool ranB = false;
    backend::battle::QueueGhosts ghostsA{now - 4, now - 45, {}};
    ghostsA.leaving = [&](const std::string&, const json&) -> Error {
        if (!ranB) {
            ranB = true;
            queueB->PairEach(dbB, "pvpqueue", onB, {now - 4, now - 45, {}}, open);
        }
        return {};
    };
    queueA->PairEach(dbA, "pvpqueue", onA, ghostsA, open);
    ASSERT_TRUE(ranB) << "the ghost was not removed";

    std::map<std::string, int> players;  // muid -> players in it
    for (const auto* side : {&onA, &onB})
        for (const auto& e : *side) {
            SCOPED_TRACE(e.uid);
            ASSERT_FALSE(e.error) << e.error.message;
            const std::string stored = watch->Read({"pvpqueue", e.uid}).value_or(json()).value("muid", "");
            EXPECT_FALSE(stored.empty()) << "left waiting";
            ++players[stored];
        }
    for (const auto& [muid, count] : players) EXPECT_EQ(count, 2) << muid;
    EXPECT_EQ(watch->Read({"pvpqueue", "x3"}).value_or(json()).value("muid", ""),
              watch->Read({"pvpqueue", "y3"}).value_or(json()).value("muid", ""));
}
