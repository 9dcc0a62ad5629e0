/*
 * Checks how the game picks the folder for its data: a command line option first, then environment
 * variables, then a default below the home folder. Argument parsing is tested alone with a table
 * of cases, while the other tests change the environment and work in a temporary folder. The
 * chosen folder is kept in static state for the run, so the fixture resets it after each test.
 */
#include "platform/storage/DataFolder.h"

#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;
using platform::DataFolder;

namespace {

// Puts a program name in front, since the first argument is not an option. The vector is a copy,
// so the caller's list is left alone.
std::optional<fs::path> ArgOf(std::vector<const char*> args) {
    args.insert(args.begin(), "lumo");
    return DataFolder::ArgValue(static_cast<int>(args.size()), args.data());
}

class DataFolderTest : public ::testing::Test {
protected:
    void TearDown() override { DataFolder::Reset(); }
    testing_support::TempDir dir;
    EnvGuard env;
};

}  // namespace

TEST(DataFolderArgs, ReadsBothSpellingsAndIgnoresLookAlikes) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        std::optional<fs::path> expected;
    };
    // An option that is missing its value or has an empty one counts as not given, so the next
    // rule can decide.
    const Case cases[] = {
        {"separate value", {"--landscape", "--data-dir", "/d/one", "--lang", "ko"}, fs::path("/d/one")},
        {"joined value", {"--data-dir=/d/two"}, fs::path("/d/two")},
        {"last one wins", {"--data-dir", "/a", "--data-dir=/b"}, fs::path("/b")},
        {"none", {"--size", "540x960"}, std::nullopt},
        {"flag without value", {"--data-dir"}, std::nullopt},
        {"empty joined value", {"--data-dir="}, std::nullopt},
        {"longer option name", {"--data-directory=/x"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArgOf(c.args), c.expected);
    }
}

TEST_F(DataFolderTest, RuleTakesArgThenEnvThenXdgThenHome) {
    const fs::path root = dir.path();
    env.Set("HOME", root.string());
    // Cleared so that the test starts at the weakest rule and adds a stronger one each time.
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("LUMO_DATA_DIR", std::nullopt);
    EXPECT_EQ(DataFolder::DefaultPath(), root / ".local/share/lumo-solitaire");
    env.Set("XDG_DATA_HOME", (root / "xdg").string());
    EXPECT_EQ(DataFolder::DefaultPath(), root / "xdg/lumo-solitaire");
    env.Set("LUMO_DATA_DIR", (root / "env").string());
    // LUMO_DATA_DIR names the folder itself, while the XDG path gets the game's own folder name
    // added.
    EXPECT_EQ(DataFolder::DefaultPath(), root / "env");

    const std::string arg = "--data-dir=" + (root / "arg" / "nested").string();
    const char* argv[] = {"lumo", arg.c_str()};
    // FromArgs does more than return the path: it also makes it the current one and creates the
    // missing levels.
    EXPECT_EQ(DataFolder::FromArgs(2, argv), root / "arg/nested");
    EXPECT_EQ(DataFolder::Path(), root / "arg/nested");
    EXPECT_TRUE(fs::is_directory(root / "arg/nested"));

    const char* bare[] = {"lumo"};
    // A second call decides afresh: without the option it falls back to the environment, not to
    // the earlier choice.
    EXPECT_EQ(DataFolder::FromArgs(1, bare), root / "env");
    EXPECT_TRUE(fs::is_directory(root / "env"));
}

TEST_F(DataFolderTest, PathResolvesOnceAndCreatesTheFolder) {
    env.Set("LUMO_DATA_DIR", (dir.path() / "first").string());
    EXPECT_EQ(DataFolder::Path(), dir.path() / "first");
    EXPECT_TRUE(fs::is_directory(dir.path() / "first"));
    env.Set("LUMO_DATA_DIR", (dir.path() / "second").string());
    EXPECT_EQ(DataFolder::Path(), dir.path() / "first");  // kept for the whole run
    DataFolder::Set(dir.path() / "set");
    EXPECT_EQ(DataFolder::Path(), dir.path() / "set");
    EXPECT_TRUE(fs::is_directory(dir.path() / "set"));
}
