#include <gtest/gtest.h>

#include <fstream>

#include "ServerProcess.h"
#include "backend/server/SqliteStore.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using backend::SqliteStore;
using nlohmann::json;
using server_test::NetGame;
using server_test::ServerProcess;

namespace {

std::shared_ptr<SqliteStore> OpenStore(const std::filesystem::path& file) {
    std::string why;
    auto store = SqliteStore::Open(file, why);
    EXPECT_TRUE(store) << why;
    return store;
}

Database::Options On(std::shared_ptr<SqliteStore> store) {
    Database::Options options;
    options.store = std::move(store);
    return options;
}

// Every kind of write the tree knows, through the store and in memory alike:
// what a restart reads from the rows is the tree the writes made.
TEST(EmbeddedStore, ARestartReadsTheTreeTheWritesMade) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "database.sqlite";
    const struct {
        const char* path;
        json value;
    } writes[] = {
        {"save_data/pA", {{"coins", 1}, {"name", "Ann"}, {"deck", {3, 1, 2}}}},
        {"save_data/pA/coins", 2},                       // a row replaced
        {"save_data/pA/deck/1", 9},                      // into an array: its row rewritten
        {"save_data/pA/name/first", "A"},                // below a scalar: it becomes an object
        {"save_data/pB", {{"x", {{"y", {{"z", true}}}}}}},
        {"save_data/pB/x/y/z", nullptr},                 // the last leaf: the parents go with it
        {"pvpmatch/m1", {{"roomData", {{"state", "play"}, {"seed", 17}}}}},
        {"pvpmatch/m1/roomData", {{"state", "result"}}},  // the rows below replaced
        {"pvpmatch/m2/playersAction/pA", {{"actions", json::array({{{"type", 1}}, {{"type", 2}}})}}},
        {"pvpmatch/m2/playersAction/pA/actions/0/type", 3},
        {"pvpqueue", {{"pA", {{"muid", "m1"}}}, {"pB", {{"muid", "m2"}}}}},
        {"pvpqueue/pA", nullptr},
        {"text", "ü \"quoted\" 'single' ; DROP TABLE nodes"},
    };
    Database memory;
    {
        Database stored(On(OpenStore(file)));
        for (const auto& w : writes) {
            SCOPED_TRACE(w.path);
            ASSERT_FALSE(memory.Set(w.path, w.value));
            ASSERT_FALSE(stored.Set(w.path, w.value));
            EXPECT_EQ(stored.root(), memory.root());
        }
        // Several nodes in one change.
        const json children = {{"pA/coins", 5}, {"pB", {{"k", 1}}}};
        ASSERT_FALSE(memory.Update("save_data", children));
        ASSERT_FALSE(stored.Update("save_data", children));
    }
    Database restarted(On(OpenStore(file)));
    EXPECT_TRUE(restarted.loadError().empty()) << restarted.loadError();
    EXPECT_EQ(restarted.root(), memory.root());

    // The root written whole replaces every row.
    ASSERT_FALSE(restarted.Set("", {{"only", 1}}));
    EXPECT_EQ(Database(On(OpenStore(file))).root(), json({{"only", 1}}));
}

// A data folder of an older server holds database.json: the server takes it
// in once and keeps it aside; a file that appears later is not taken in again.
TEST(EmbeddedStore, AnOlderServersFileIsTakenInOnceAndKeptAside) {
    testing_support::TempDir dir;
    const auto folder = dir.path() / "server";
    std::filesystem::create_directories(folder);
    json old = {{"config", {{"Battle", {{"activate", true}, {"note", "kept"}}}}}};
    for (size_t i = 0; i <= Database::Options().limits.maxChildren; ++i)
        old["config"]["many"]["c" + std::to_string(i)] = static_cast<int>(i);
    std::ofstream(folder / "database.json") << old.dump();

    ServerProcess server(folder.string());
    NetGame a(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    EXPECT_EQ(a.Read("config/Battle").snapshot.Value(), old["config"]["Battle"]);
    EXPECT_EQ(a.Read("config/many").snapshot.Value().size(), old["config"]["many"].size());
    EXPECT_FALSE(std::filesystem::exists(folder / "database.json"));
    ASSERT_TRUE(std::filesystem::exists(folder / "database.json.imported"));
    EXPECT_EQ(json::parse(std::ifstream(folder / "database.json.imported")), old);

    ASSERT_TRUE(a.Write("save_data/pA", {{"coins", 3}}).ok());
    std::ofstream(folder / "database.json") << json({{"config", {{"Battle", {{"activate", false}}}}}}).dump();
    server.Kill(SIGKILL);
    server.Restart();
    NetGame b(server.url());
    ASSERT_TRUE(b.SignIn("pB"));
    EXPECT_EQ(b.Read("config/Battle").snapshot.Value(), old["config"]["Battle"]);
    // The first client's install and token came through the crash with its save.
    ASSERT_TRUE(server_test::PumpUntil([&] { return a.connection.IsConnected(); }));
    EXPECT_EQ(a.Read("save_data/pA").snapshot.Value(), json({{"coins", 3}}));
}

}  // namespace
