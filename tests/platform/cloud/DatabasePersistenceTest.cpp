/*
 * Covers a database that is backed by a file, by stopping one backend and starting another on the
 * same path. Changes are held in memory and written in a later frame or when the backend is
 * destroyed. A new backend loads the file as it is constructed, and moves content it cannot accept
 * to a `.corrupt` file beside it. The scopes in the tests matter, because their ends are what shut
 * a backend down.
 */
#include "CloudTestSupport.h"

#include <fstream>

#include "platform/storage/FileIO.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using cloud_test::CloudTest;
using cloud_test::Game;
using nlohmann::json;

namespace {

class DatabasePersistenceTest : public CloudTest {
protected:
    // Repeated calls name the same file in the test's folder, so a second backend picks up what
    // the first one left. The other options keep their defaults.
    Database::Options OnDisk() const {
        Database::Options options;
        options.file = folder.path() / Backend::kDatabaseFileName;
        return options;
    }
    json FileContents() const {
        const auto text = platform::storage::ReadFile(OnDisk().file);
        // A missing file reads as null, which differs from an empty object that was written.
        return text ? json::parse(*text) : json();
    }
    testing_support::TempDir folder;
};

TEST_F(DatabasePersistenceTest, TheCloudCopySurvivesARestart) {
    {
        Backend server(OnDisk());
        Game a(server, "A");
        a.db.SetValue("save_data/A", {{"nickname", "Ann"}, {"tier_exp", 700}});
        server.database().Set("config/Battle/activate", true);
        // The client's write needs a frame to reach the server. Without it, closing the scope
        // would discard the write together with the client.
        Frame();
    }
    Backend restarted(OnDisk());
    Game a(restarted, "A");
    ReadResult read;
    a.db.GetValue("save_data/A", [&](const ReadResult& r) { read = r; });
    Frame();
    EXPECT_EQ(read.snapshot.Value(), json({{"nickname", "Ann"}, {"tier_exp", 700}}));
    EXPECT_EQ(restarted.database().Get("config/Battle/activate"), true);
}

TEST_F(DatabasePersistenceTest, ChangesReachTheFileInALaterFrameAndOnShutdown) {
    Database::Options options = OnDisk();
    // An interval this long cannot run out during the test, so a second flush must come from the
    // shutdown.
    options.flushInterval = std::chrono::hours(1);
    auto server = std::make_unique<Backend>(options);
    server->database().Set("a", 1);
    server->database().Set("b", 2);
    EXPECT_EQ(FileContents(), json()) << "not written inside the call";
    Frame();
    // The first flush does not wait for the interval, and it carries both changes.
    EXPECT_EQ(FileContents(), json({{"a", 1}, {"b", 2}}));

    // Within the flush interval the next change waits; shutdown writes it.
    server->database().Set("c", 3);
    Frame();
    EXPECT_FALSE(FileContents().contains("c"));
    // Destroying the backend writes what is still pending.
    server.reset();
    EXPECT_EQ(FileContents(), json({{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(DatabasePersistenceTest, AStoreReadsBackAllItWroteHoweverManyWritesAddedUp) {
    // Each write is within the limits of one write; together they pass them.
    const size_t installs = Database::Options().limits.maxChildren + 1;
    {
        Backend server(OnDisk());
        // Each entry is a small write of its own, but their parent ends up with one child more
        // than a single write may contain.
        for (size_t i = 0; i < installs; ++i)
            ASSERT_FALSE(server.database().Set("_auth/installs/i" + std::to_string(i), {{"secret", "s"}}));
        // A path as deep as a write may name, holding a value as deep as one may hold.
        std::string deepPath = "deep";
        // `deepPath` already holds its first key, so counting from 1 ends at exactly `maxPathKeys`
        // keys.
        for (size_t k = 1; k < Database::Options().maxPathKeys; ++k) deepPath += "/k";
        json deepValue = 1;
        // Wraps the number in `maxDepth` objects. Stored below the longest path, the tree is as
        // deep as both limits added together, and loading must accept that.
        for (int level = 0; level < Database::Options().limits.maxDepth; ++level) deepValue = json{{"v", deepValue}};
        ASSERT_FALSE(server.database().Set(deepPath, deepValue));
    }
    // Capture starts before the restart so that errors logged while loading are seen.
    LogCapture log;
    Backend restarted(OnDisk());
    EXPECT_EQ(restarted.database().Get("_auth/installs").size(), installs);
    EXPECT_EQ(restarted.database().Get("_auth/installs/i" + std::to_string(installs - 1)), json({{"secret", "s"}}));
    EXPECT_TRUE(restarted.database().Get("deep").is_object());
    EXPECT_FALSE(std::filesystem::exists(OnDisk().file.string() + ".corrupt"));
    EXPECT_FALSE(log.HasError("cloud database"));
}

TEST_F(DatabasePersistenceTest, AnUnreadableFileIsKeptAsideAndTheTreeStartsEmpty) {
    const std::string deeperThanWrites = std::string(200000, '[') + std::string(200000, ']');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut short", "{\"save_data\": {"},
        {"not an object", "[1, 2]"},
        {"a key no path can name", "{\"a/b\": 1}"},
        {"a string that is not UTF-8", "{\"a\": \"\xff\"}"},
        {"nested deeper than writes reach", "{\"a\": " + deeperThanWrites + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case set aside, so the check below proves that this case made
        // its own copy.
        std::filesystem::remove(OnDisk().file.string() + ".corrupt");
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the backend opens it.
        std::ofstream(OnDisk().file) << c.text;
        LogCapture log;
        Backend server(OnDisk());
        // The empty path names the root, and an empty tree reads as null.
        EXPECT_EQ(server.database().Get(""), json());
        EXPECT_TRUE(std::filesystem::exists(OnDisk().file.string() + ".corrupt"));
        EXPECT_TRUE(log.HasError("cloud database"));
    }
}

}  // namespace
