#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "backend/server/PgStore.h"

using namespace platform::cloud;
using nlohmann::json;

namespace {

std::vector<std::string> RowsUnder(backend::PgStore& store, const std::string& prefix) {
    backend::PgResult rows = store.Exec("SELECT path FROM lumo_nodes WHERE value IS NOT NULL AND path LIKE $1 ORDER BY path",
                                        {prefix + "%"});
    EXPECT_TRUE(rows.ok()) << rows.error();
    std::vector<std::string> paths;
    for (int i = 0; i < rows.rows(); ++i) paths.push_back(rows.text(i, 0));
    return paths;
}

// An install, a player id and a player's battle counts are rows of their own,
// so a sign-up or a battle rewrites its own row, never everyone's; a tree
// stored with one shared row is split by its first write, nothing lost.
TEST(PgRows, InstallsPlayersAndCountsAreRowsOfTheirOwn) {
    const std::string conninfo = server_test::StoreArgs(server_test::Store::Postgres).at(1);
    std::string why;
    auto store = backend::PgStore::Open(conninfo, why);
    ASSERT_TRUE(store) << why;
    // As an older server stored them: one row for all installs.
    ASSERT_TRUE(store->Exec("INSERT INTO lumo_nodes (path, value) VALUES ('_auth/installs', $1)",
                            {json{{"old", {{"secretHash", "h0"}}}}.dump()})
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
    }
    EXPECT_EQ(RowsUnder(*store, "_auth/"),
              (std::vector<std::string>{"_auth/installs/a", "_auth/installs/b", "_auth/installs/old", "_auth/players/p1"}));
    EXPECT_EQ(RowsUnder(*store, "_battle/"), (std::vector<std::string>{"_battle/Dev/played/p1", "_battle/played/p1",
                                                                       "_battle/played/p2"}));
    Database again(options);
    EXPECT_EQ(again.Get("_auth/installs/old"), json({{"secretHash", "h0"}}));
    EXPECT_EQ(again.Get("_auth/installs").size(), 3u);
    EXPECT_EQ(again.Get("_battle/played/p1/20261219"), 2);
}

}  // namespace
