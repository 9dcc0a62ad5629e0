/*
 * Checks the key and value store behind the game's settings: what survives a restart, how types
 * are kept apart, and what happens when the file is damaged or cannot be written. Values are set
 * in memory and reach prefs.json through Save, Flush or FlushNow. The store is static, so the
 * tests imitate a restart by resetting it to the same folder, which drops unsaved changes and has
 * the file read again at the next access.
 */
#include "platform/storage/Preferences.h"

#include "support/LogCapture.h"
#include "platform/storage/FileIO.h"
#include "support/TempDir.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace fs = std::filesystem;
using platform::Preferences;

namespace {

// The reset before each test points the shared store at this test's own folder, and the one after
// it clears what the test left in memory.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::ResetForTests(dir.path()); }
    void TearDown() override { Preferences::ResetForTests(dir.path()); }

    // What a fresh run of the game would see.
    void Restart() { Preferences::ResetForTests(dir.path()); }
    fs::path File() const { return dir.path() / "prefs.json"; }
    void WriteFile(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARestartOnlyWhenSaved) {
    // Text beyond ASCII, quotes and a line break all need correct handling in JSON to come back
    // unchanged.
    const std::string text = "한국어 \"quoted\"\n<color=#ff0000>x</color>";
    Preferences::SetInt("OPTIONBGM", 1);
    Preferences::SetInt("MIN", std::numeric_limits<int>::min());
    Preferences::SetInt("MAX", std::numeric_limits<int>::max());
    Preferences::SetFloat("VOLUME", 0.1f);
    // The smallest positive float would turn into 0 if too few digits were written or small values
    // were rounded away.
    Preferences::SetFloat("TINY", std::numeric_limits<float>::denorm_min());
    Preferences::SetString("OPTIONLANGUAGE", text);
    Preferences::SetString("EMPTY", "");
    EXPECT_EQ(Preferences::FilePath(), File());
    ASSERT_TRUE(Preferences::Save());

    // Set after the save, so the restart must lose it.
    Preferences::SetInt("UNSAVED", 5);
    Restart();
    EXPECT_EQ(Preferences::GetInt("OPTIONBGM"), 1);
    EXPECT_EQ(Preferences::GetInt("MIN"), std::numeric_limits<int>::min());
    EXPECT_EQ(Preferences::GetInt("MAX"), std::numeric_limits<int>::max());
    EXPECT_EQ(Preferences::GetFloat("VOLUME"), 0.1f);  // bit for bit, not roughly
    EXPECT_EQ(Preferences::GetFloat("TINY"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(Preferences::GetString("OPTIONLANGUAGE"), text);
    EXPECT_TRUE(Preferences::HasKey("EMPTY"));
    EXPECT_FALSE(Preferences::HasKey("UNSAVED"));
    EXPECT_EQ(Preferences::GetInt("UNSAVED", -3), -3);
}

TEST_F(PreferencesTest, EachKeyAnswersOnlyForItsOwnType) {
    Preferences::SetInt("I", 7);
    // JSON may write 2.0 like a whole number, so the type has to be stored next to the value.
    Preferences::SetFloat("F", 2.0f);  // a whole float must stay a float
    Preferences::SetString("S", "12");
    // The same checks run twice, first on the values in memory and then on those read back from
    // the file.
    for (bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "after a restart" : "in memory");
        if (reloaded) {
            ASSERT_TRUE(Preferences::Save());
            Restart();
        }
        EXPECT_EQ(Preferences::GetInt("I", -1), 7);
        // A key of another type gives the default. Nothing is converted, not even the whole number
        // 7 to a float or the text "12" to an int.
        EXPECT_EQ(Preferences::GetFloat("I", -1.0f), -1.0f);
        EXPECT_EQ(Preferences::GetString("I", "d"), "d");
        EXPECT_EQ(Preferences::GetFloat("F", -1.0f), 2.0f);
        EXPECT_EQ(Preferences::GetInt("F", -1), -1);
        EXPECT_EQ(Preferences::GetString("S", "d"), "12");
        EXPECT_EQ(Preferences::GetInt("S", -1), -1);
        for (const char* key : {"I", "F", "S"}) EXPECT_TRUE(Preferences::HasKey(key)) << key;
    }
    Preferences::SetString("I", "now text");  // a Set changes the key's type
    EXPECT_EQ(Preferences::GetInt("I", -1), -1);
    EXPECT_EQ(Preferences::GetString("I"), "now text");
}

TEST_F(PreferencesTest, FloatsJsonCannotHoldRoundTrip) {
    // JSON has no number for NaN or the infinities, so they need a form of their own in the file.
    Preferences::SetFloat("NAN", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetFloat("INF", std::numeric_limits<float>::infinity());
    Preferences::SetFloat("NEGINF", -std::numeric_limits<float>::infinity());
    ASSERT_TRUE(Preferences::Save());
    Restart();
    // NaN is not equal to itself, so an equality check would fail even on a correct value.
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("NAN")));
    EXPECT_EQ(Preferences::GetFloat("INF"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Preferences::GetFloat("NEGINF"), -std::numeric_limits<float>::infinity());
}

TEST_F(PreferencesTest, DeletionsAreSavedLikeAnyChange) {
    Preferences::SetInt("A", 1);
    Preferences::SetInt("B", 2);
    ASSERT_TRUE(Preferences::Save());
    Preferences::DeleteKey("A");
    // Flush only writes when something is pending, so this shows that a deletion counts as a
    // change.
    ASSERT_TRUE(Preferences::Flush());
    Restart();
    EXPECT_FALSE(Preferences::HasKey("A"));
    EXPECT_EQ(Preferences::GetInt("B"), 2);

    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Flush());
    Restart();
    EXPECT_FALSE(Preferences::HasKey("B"));
}

TEST_F(PreferencesTest, FlushWritesOnlyPendingChanges) {
    EXPECT_TRUE(Preferences::Flush());
    EXPECT_FALSE(fs::exists(File()));  // nothing changed, nothing written
    Preferences::SetInt("A", 1);
    EXPECT_TRUE(Preferences::Flush());
    ASSERT_TRUE(fs::exists(File()));
    // With the file gone, its return would reveal a write. Flush has nothing pending and must not
    // bring it back, while Save must.
    fs::remove(File());
    EXPECT_TRUE(Preferences::Flush());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Preferences::Save());  // an explicit Save always writes
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PreferencesTest, FileThatDoesNotParseIsKeptAsideAndDefaultsUsed) {
    // An unfinished object, valid JSON that is not an object, an empty file and bytes that are not
    // JSON. The last one is well formed, but its number is far above the largest double, about
    // 1.8e308.
    const std::string cases[] = {"{\"OPTIONBGM\": {\"t\":\"i\",\"v\":1}", "[1, 2]", "", "\x89PNG\r\n",
                                 "{\"OPTIONBGM\": {\"t\":\"f\",\"v\":27e999}}"};  // a number no double holds
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken);
        // Starts each case with an empty folder, since a copy left from the case before would push
        // the new one to a numbered name.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        WriteFile(broken);
        Restart();
        // The capture can start after the restart because the file is read only at the first Get.
        LogCapture log;
        EXPECT_EQ(Preferences::GetInt("OPTIONBGM", 9), 9);
        EXPECT_TRUE(log.HasError("prefs.json"));
        EXPECT_EQ(platform::storage::ReadFile(dir.path() / "prefs.json.corrupt"), broken);

        // 0 differs from the default of 9, so the later read proves that the new file works. The
        // copy set aside must survive that save.
        Preferences::SetInt("OPTIONBGM", 0);
        ASSERT_TRUE(Preferences::Save());
        Restart();
        EXPECT_EQ(Preferences::GetInt("OPTIONBGM", 9), 0);
        EXPECT_EQ(platform::storage::ReadFile(dir.path() / "prefs.json.corrupt"), broken);
    }
}

TEST_F(PreferencesTest, MalformedEntriesAreSkippedAndTheRestKept) {
    // The file as a whole parses, so each entry is judged by itself. TOO_BIG is 2 to the power of
    // 32, above the int maximum of 2147483647; cutting it to 32 bits would quietly give 0.
    WriteFile(R"({
        "GOOD": {"t": "i", "v": 3},
        "TOO_BIG": {"t": "i", "v": 4294967296},
        "FLOAT_AS_INT": {"t": "i", "v": 1.5},
        "NO_TYPE": {"v": 1},
        "UNKNOWN_TYPE": {"t": "b", "v": true},
        "TEXT_AS_FLOAT": {"t": "f", "v": "1.5"},
        "BARE": 5,
        "WORD": {"t": "s", "v": "kept"}
    })");
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("GOOD"), 3);
    EXPECT_EQ(Preferences::GetString("WORD"), "kept");
    for (const char* key : {"TOO_BIG", "FLOAT_AS_INT", "NO_TYPE", "UNKNOWN_TYPE", "TEXT_AS_FLOAT", "BARE"}) {
        EXPECT_FALSE(Preferences::HasKey(key)) << key;
        // Each skipped entry is logged under its key, so a lost setting can be traced.
        EXPECT_TRUE(log.HasError(key)) << key;
    }
    // Bad entries alone are no reason to set the whole file aside.
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.corrupt"));
}

TEST_F(PreferencesTest, FailedSaveKeepsChangesPending) {
    const fs::path blocker = dir.path() / "blocker";
    std::ofstream(blocker) << "a file where the data folder should be";
    // The data folder would have to lie below a regular file, so creating it fails and so does the
    // save.
    Preferences::ResetForTests(blocker / "data");
    Preferences::SetInt("A", 1);
    LogCapture log;
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::Flush());
    // The failed write does not cost the value in memory.
    EXPECT_EQ(Preferences::GetInt("A"), 1);
    EXPECT_FALSE(log.errors.empty());

    fs::remove(blocker);
    // The folder could be created by now, but Flush still reports false without trying. FlushNow
    // does not wait.
    EXPECT_FALSE(Preferences::Flush()) << "the frame's flush waits after a failed write";
    EXPECT_TRUE(Preferences::FlushNow());  // still pending, so written now
    // Reading from disk again proves that FlushNow wrote the value.
    Preferences::ResetForTests(blocker / "data");
    EXPECT_EQ(Preferences::GetInt("A"), 1);
}

TEST_F(PreferencesTest, LoadReadsAnotherFolderNow) {
    testing_support::TempDir other;
    Preferences::ResetForTests(other.path());
    Preferences::SetString("WHERE", "other");
    ASSERT_TRUE(Preferences::Save());
    Preferences::ResetForTests(dir.path());
    EXPECT_FALSE(Preferences::HasKey("WHERE"));
    // Unlike a reset, Load reads the file during the call, so removing it on the next line must
    // not matter.
    Preferences::Load(other.path());
    fs::remove(other.path() / "prefs.json");  // already read, not read again
    EXPECT_EQ(Preferences::GetString("WHERE"), "other");
}
