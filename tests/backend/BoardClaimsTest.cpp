// The signatures a board store keeps for the request guard: taken once, by
// any opener of the store, and forgotten once their time has passed.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ServerProcess.h"
#include "backend/leaderboard/BoardStore.h"
#include "support/TempDir.h"

namespace {

using namespace backend::leaderboard;

class BoardClaimsTest : public ::testing::TestWithParam<server_test::Store> {
protected:
    std::unique_ptr<BoardStore> Open() {
        std::string error;
        auto store = GetParam() == server_test::Store::Embedded
                         ? OpenSqliteStore((dir.path() / "database.sqlite").string(), (dir.path() / "leaderboard").string(), 2, &error)
                         : OpenPostgresStore(conninfo, 2, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Makes the store's database refuse every row of `uid`, as a row it
    // cannot hold would be refused.
    void RefuseRowsOf(const std::string& uid) {
        const std::string quoted = "'" + uid + "'";
        if (GetParam() == server_test::Store::Embedded) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir.path() / "database.sqlite").c_str(), &db), SQLITE_OK);
            const std::string sql = "CREATE TRIGGER refuse_rows BEFORE INSERT ON leaderboard_entries WHEN NEW.uid = " +
                                    quoted + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        } else {
            PGconn* conn = PQconnectdb(conninfo.c_str());
            const std::string sql = "ALTER TABLE leaderboard_entries ADD CONSTRAINT refuse_rows CHECK (uid <> " + quoted + ")";
            PGresult* result = PQexec(conn, sql.c_str());
            EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
            PQclear(result);
            PQfinish(conn);
        }
    }

    testing_support::TempDir dir;
    std::string conninfo = GetParam() == server_test::Store::Postgres
                               ? server_test::StoreArgs(server_test::Store::Postgres).at(1)
                               : std::string();
};

INSTANTIATE_TEST_SUITE_P(Stores, BoardClaimsTest,
                         ::testing::Values(server_test::Store::Embedded, server_test::Store::Postgres),
                         server_test::StoreName);

TEST_P(BoardClaimsTest, ASignatureIsTakenOnceUntilItsTimeHasPassed) {
    auto store = Open();
    auto again = Open();  // another server of the store
    ASSERT_TRUE(store && again);
    const std::string first = "q0FB+/xYZ0123456789abcdefghijklmnopqrstuvwx=";
    const std::string second = "Zm9v+/xYZ0123456789abcdefghijklmnopqrstuvwx=";
    constexpr int64_t kUntil = 1'800'000'300'000;

    struct Case {
        const char* name;
        BoardStore* by;
        const std::string* signature;
        int64_t forgetAt;  // 0: nothing forgotten before the claim
        bool fresh;
    };
    const Case cases[] = {
        {"a new signature", store.get(), &first, 0, true},
        {"the same one again", store.get(), &first, 0, false},
        {"the same one by another opener", again.get(), &first, 0, false},
        {"another signature", again.get(), &second, 0, true},
        {"still kept at the last millisecond of its time", store.get(), &first, kUntil, false},
        {"free again once its time has passed", again.get(), &first, kUntil + 1, true},
        {"and taken once more", store.get(), &first, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.forgetAt) { ASSERT_TRUE(c.by->ForgetClaims(c.forgetAt)); }
        EXPECT_EQ(c.by->Claim(*c.signature, kUntil), std::optional<bool>(c.fresh));
    }
    // The second signature went with the first: nothing is kept past its time.
    EXPECT_EQ(store->Claim(second, kUntil), std::optional<bool>(true));
    // Text that is no signature is refused by the embedded store's keys, not taken.
    if (GetParam() == server_test::Store::Embedded) { EXPECT_EQ(store->Claim("../x", kUntil), std::nullopt); }
}

// An upload's claim and row are one write: the row is written only with a
// free signature, and a row the store refuses leaves the signature free.
TEST_P(BoardClaimsTest, AnUploadTakesItsSignatureAndWritesItsRowTogetherOrNeither) {
    auto store = Open();
    auto again = Open();  // another server of the store
    ASSERT_TRUE(store && again);
    RefuseRowsOf("refused");
    const BoardId board{8, "level_challenge", "all"};
    constexpr int64_t kUntil = 1'800'000'300'000;
    ASSERT_EQ(again->Claim("VGFrZW5CeUNsYWlt", kUntil), std::optional<bool>(true));

    struct Case {
        const char* name;
        BoardStore* by;
        const char* signature;
        Entry entry;
        bool overwrite;
        std::optional<bool> answer;  // SubmitClaimed's
        std::optional<int64_t> stored;  // the uid's score after it; nothing: no row
        bool signatureTaken;  // after it
    };
    const Case cases[] = {
        {"a new signature writes the row", store.get(), "Rmlyc3RVcGxvYWQ=", {"ann", 500, "{}", 1}, false, true, 500, true},
        {"its replay writes nothing", store.get(), "Rmlyc3RVcGxvYWQ=", {"ann", 900, "{}", 2}, true, false, 500, true},
        {"nor by another server", again.get(), "Rmlyc3RVcGxvYWQ=", {"ann", 950, "{}", 3}, true, false, 500, true},
        {"a signature taken by a claim alone", store.get(), "VGFrZW5CeUNsYWlt", {"bob", 700, "{}", 4}, false, false,
         std::nullopt, true},
        {"a worse value is kept out, its signature taken", again.get(), "V29yc2VWYWx1ZQ==", {"ann", 100, "{}", 5},
         false, true, 500, true},
        {"a refused row leaves its signature free", store.get(), "UmVmdXNlZFJvdw==", {"refused", 300, "{}", 6}, false,
         std::nullopt, std::nullopt, false},
        {"and fails alike by another server", again.get(), "UmVmdXNlZFJvdzI=", {"refused", 300, "{}", 7}, false,
         std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.by->SubmitClaimed(board, Order::DESC, c.entry, c.overwrite, {c.signature, kUntil}), c.answer);
        const auto found = store->Find(board, Order::DESC, c.entry.uid);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found ? std::optional<int64_t>((*found)->entry.score) : std::nullopt, c.stored);
        // A claim of a signature already taken answers false; a free one is taken by it.
        EXPECT_EQ(again->Claim(c.signature, kUntil), std::optional<bool>(!c.signatureTaken));
    }
}

// Writes from many threads at once share commits: one signature claimed by
// all of them goes to exactly one, each thread's row is stored (alone and
// with a claim of its own), a row with a signature taken before is not, and
// a write that fails (a payload PostgreSQL cannot hold as text) fails alone.
TEST_P(BoardClaimsTest, WritesAtOnceShareCommitsAndOneFailingLeavesTheOthers) {
    auto store = Open();
    ASSERT_TRUE(store);
    constexpr int kThreads = 16;
    const BoardId board{8, "level_challenge", "all"};
    const bool postgres = GetParam() == server_test::Store::Postgres;
    std::atomic<int> won{0};
    std::vector<std::optional<bool>> claimed(kThreads);
    std::vector<char> stored(kThreads), refused(kThreads);
    std::vector<std::optional<bool>> uploaded(kThreads), replayed(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const auto mine = store->Claim("U2lnbmF0dXJl" + std::to_string(round), 1'800'000'000'000);
                if (mine == std::optional<bool>(true)) ++won;
                if (!mine) claimed[t] = mine;
            }
            const Entry entry{"uid-" + std::to_string(t), 100 + t, R"({"nickname":"P"})", t};
            stored[t] = store->Submit(board, Order::DESC, entry, true);
            const Entry upload{"up-" + std::to_string(t), 200 + t, "{}", t};
            uploaded[t] = store->SubmitClaimed(board, Order::DESC, upload, false,
                                               {"VXBsb2Fk" + std::to_string(t), 1'800'000'000'000});
            // Round 0's signature is taken by now, by this thread or another.
            replayed[t] = store->SubmitClaimed(board, Order::DESC, {"replay-" + std::to_string(t), 1, "{}", t}, false,
                                               {"U2lnbmF0dXJl0", 1'800'000'000'000});
            if (t % 4 == 0) refused[t] = !store->Submit(board, Order::DESC, {"bad-" + std::to_string(t), 1, "\xff", t}, true);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(won.load(), 20) << "each of the 20 signatures is won once";
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(claimed[t], std::nullopt) << "a claim failed";
        EXPECT_TRUE(stored[t]);
        const auto found = store->Find(board, Order::DESC, "uid-" + std::to_string(t));
        ASSERT_TRUE(found && *found);
        EXPECT_EQ((*found)->entry.score, 100 + t);
        EXPECT_EQ(uploaded[t], std::optional<bool>(true));
        const auto upload = store->Find(board, Order::DESC, "up-" + std::to_string(t));
        ASSERT_TRUE(upload && *upload);
        EXPECT_EQ((*upload)->entry.score, 200 + t);
        EXPECT_EQ(replayed[t], std::optional<bool>(false));
        const auto replay = store->Find(board, Order::DESC, "replay-" + std::to_string(t));
        ASSERT_TRUE(replay);
        EXPECT_FALSE(*replay) << "a row with a signature taken before was written";
        if (postgres && t % 4 == 0) { EXPECT_TRUE(refused[t]) << "a payload that is not UTF-8 was stored"; }
    }
}

}  // namespace

namespace {

// The older file store's folder (a JSON file per board, a file per claimed
// signature) is taken into the embedded store once, nothing lost, and kept aside.
TEST(EmbeddedBoardStore, AnOlderFileStoresBoardsAndClaimsAreTakenInOnce) {
    using namespace backend::leaderboard;
    using nlohmann::json;
    testing_support::TempDir dir;
    const auto folder = dir.path() / "leaderboard";
    std::filesystem::create_directories(folder / "claims");
    std::ofstream(folder / "9-level_challenge-all.json")
        << json{{"group", 9}, {"category", "level_challenge"}, {"period", "all"}, {"order", "ASC"},
                {"rows", {{"ann", 90, 5, "{\"nickname\":\"Ann\"}"}, {"bob", 95, 4, "{}"}}}}
               .dump();
    std::ofstream(folder / "claims" / "q0FB-_xYZ0123") << 1'800'000'300'000;
    const BoardId board{9, "level_challenge", "all"};

    std::string error;
    auto open = [&] {
        auto store = OpenSqliteStore((dir.path() / "database.sqlite").string(), folder.string(), 2, &error);
        EXPECT_TRUE(store) << error;
        return store;
    };
    {
        auto store = open();
        ASSERT_TRUE(store);
        const auto rows = store->Range(board, Order::ASC, 1, 10);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0].entry.uid, "ann");
        EXPECT_EQ((*rows)[0].entry.payload, "{\"nickname\":\"Ann\"}");
        EXPECT_EQ((*rows)[1].rank, 2);
        EXPECT_EQ(store->Claim("q0FB+/xYZ0123=", 1'800'000'300'000), std::optional<bool>(false)) << "still claimed";
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "leaderboard.imported" / "9-level_challenge-all.json"));
        ASSERT_TRUE(store->Submit(board, Order::ASC, {"cat", 80, "{}", 6}, false));
    }
    // A folder that turns up again is not taken in twice.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "9-level_challenge-all.json")
        << json{{"group", 9}, {"category", "level_challenge"}, {"period", "all"}, {"order", "ASC"}, {"rows", json::array()}}
               .dump();
    auto store = open();
    ASSERT_TRUE(store);
    const auto rows = store->Range(board, Order::ASC, 1, 10);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 3u);
}

}  // namespace
