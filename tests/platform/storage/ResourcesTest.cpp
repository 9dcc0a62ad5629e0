/*
 * Builds a fresh resource folder for each fixture test, points the static Resources root at it,
 * and checks which names load, which give nothing and which are refused with a logged error. The
 * root is state shared by the whole process, so SetUp sets it and TearDown resets it. The last
 * test uses no fixture and resets the root itself around its changes to the environment.
 */
#include "platform/storage/Resources.h"

#include "support/EnvGuard.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::Resources;

namespace {

// Parent folders come first because an ofstream does not create them. Binary mode keeps the bytes
// as given, and the temporary stream closes at the end of the statement, so the file is complete
// on return.
void WriteRaw(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// <tmp>/assets holds the resources; <tmp>/secret and <tmp>/assets2/secret sit
// outside it (the second shares the root's name as a text prefix).
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() / "assets";
        WriteRaw(root / "TableData/card_table.json", "[1]");
        WriteRaw(root / "Data/WinningStageList.txt", "txt");
        WriteRaw(root / "Data/Both.json", "json wins");
        WriteRaw(root / "Data/Both.txt", "txt loses");
        // The length is passed because of the zero in the middle: from the bare literal the string
        // would end after its first byte.
        WriteRaw(root / "Data/Seeds.bytes", std::string("\x01\x00\x02", 3));
        WriteRaw(root / "notes", "bare");
        WriteRaw(root / "bom.json", "\xEF\xBB\xBF{}");
        WriteRaw(dir.path() / "secret", "outside");
        WriteRaw(dir.path() / "assets2/secret", "outside too");
        fs::create_symlink(dir.path() / "secret", root / "escape.json");
        fs::create_symlink(dir.path() / "assets2/secret", root / "sibling.json");
        fs::create_symlink(root / "TableData", root / "Alias");
        Resources::SetRoot(root);
    }
    void TearDown() override { Resources::ResetRoot(); }

    testing_support::TempDir dir;
    fs::path root;
};

}  // namespace

TEST_F(ResourcesTest, NamesOmitTheExtensionTriedInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"TableData/card_table", "[1]"},
        {"TableData/card_table.json", "[1]"},
        {"Data/WinningStageList", "txt"},
        {"Data/Both", "json wins"},
        {"notes", "bare"},
        {"Alias/card_table", "[1]"},  // a link that stays inside the folder is fine
        {"Data/Missing", std::nullopt},
        {"Data", std::nullopt},  // a folder is not a resource
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resources::LoadText(c.name), c.text);
    }
    EXPECT_EQ(Resources::LoadBytes("Data/Seeds"), (std::vector<std::uint8_t>{1, 0, 2}));
}

TEST_F(ResourcesTest, TextDropsTheByteOrderMarkBytesKeepIt) {
    EXPECT_EQ(Resources::LoadText("bom"), "{}");
    EXPECT_EQ(Resources::LoadBytes("bom")->size(), 5u);
}

TEST_F(ResourcesTest, NamesLeavingTheFolderAreRefusedAndLogged) {
    // These are std::string so that the embedded zero survives: 20 characters, the zero and ".txt"
    // make 25. As a C string the name would shrink to "TableData/card_table", which loads.
    const std::string cases[] = {
        "../secret",
        "/etc/passwd",
        "a/../../secret",
        "TableData/../../secret",
        "..",
        "TableData\\card_table",
        std::string("TableData/card_table\0.txt", 25),
        "",
        "escape",   // link to a file outside
        "sibling",  // link into a folder whose name starts like the root's
    };
    for (const auto& name : cases) {
        SCOPED_TRACE(name);
        // A new capture for each name keeps an earlier name's error from satisfying this check.
        LogCapture log;
        EXPECT_EQ(Resources::LoadText(name), std::nullopt);
        EXPECT_EQ(Resources::LoadBytes(name), std::nullopt);
        EXPECT_TRUE(log.HasError("refused"));
    }
}

TEST(ResourcesRoot, EnvironmentOverridesTheBuiltInFolder) {
    testing_support::TempDir dir;
    EnvGuard env;
    Resources::ResetRoot();
    env.Set("LUMO_ASSETS_DIR", std::nullopt);
    EXPECT_EQ(Resources::Root(), fs::path(LUMO_DEFAULT_ASSETS_DIR));
    // Checks presence only, and needs a real languages file in the built-in folder.
    EXPECT_TRUE(Resources::LoadText("l10n/languages"));

    env.Set("LUMO_ASSETS_DIR", dir.path().string());
    Resources::ResetRoot();
    EXPECT_EQ(Resources::Root(), dir.path());
    Resources::ResetRoot();
}
