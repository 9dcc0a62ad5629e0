// The save files on disk: where they live, what a failed read or write leaves,
// and which names are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include <sys/resource.h>

#include "app/AppUtil.h"
#include "app/define/GamePlayingData.h"
#include "app/define/GameRecordData.h"
#include "app/define/UserGameData.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "support/TempDir.h"
#include "tests/app/NrbfBytes.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"

using namespace AppDefine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder as the data folder and collects the error lines logged
// meanwhile, so a test can check for silence as well as for a message. Lines of other levels are
// ignored.
class AppUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DataFolder::Set(dir.path());
        platform::log::SetSink([this](platform::log::Level level, std::string_view text) {
            if (level == platform::log::Level::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink captured this fixture, so it has to be removed before the fixture is destroyed.
        platform::log::SetSink({});
        platform::DataFolder::Reset();
    }
    void WriteRaw(const std::string& fileName, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the next call reads them. Binary mode keeps them unchanged.
        std::ofstream(dir.path() / fileName, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    std::string ReadRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing_support::TempDir dir;
    std::vector<std::string> errors;
};

}  // namespace

// A missing file is the normal first start, not a failure: the load returns nothing and logs no
// error.
TEST_F(AppUtilTest, FreshInstallHasNoRecordAndSaysNothing) {
    EXPECT_FALSE(AppUtil::ExistBinaryFile("DATA_USER"));
    EXPECT_FALSE(AppUtil::LoadBinaryData<UserGameData>("DATA_USER").has_value());
    EXPECT_TRUE(errors.empty());
}

TEST_F(AppUtilTest, SavedRecordIsTheWholeFileAndTheLastSaveWins) {
    const auto user = testing_support::FullUser();
    ASSERT_TRUE(AppUtil::SaveBinaryFile(user, "DATA_USER"));
    EXPECT_TRUE(AppUtil::ExistBinaryFile("DATA_USER"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "DATA_USER.bytes"));

    auto changed = user;
    // One changed field is enough to tell the second save from the first when the file is loaded
    // back.
    changed.NickName = "second";
    ASSERT_TRUE(AppUtil::SaveBinaryFile(changed, "DATA_USER"));
    const auto back = AppUtil::LoadBinaryData<UserGameData>("DATA_USER");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(testing_support::FirstDifference(*back, changed), "");
    // Two saves under one name must leave exactly one directory entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary or extra file is left behind";
    EXPECT_TRUE(errors.empty());
}

TEST_F(AppUtilTest, UnreadableFileIsLoggedOnceKeptAsideAndReadAsNothing) {
    struct Case { const char* name; std::string bytes; };
    // Three kinds of unreadable content: nothing at all, bytes that are no record, and a
    // well-formed file holding a different type than the one asked for.
    const Case cases[] = {
        {"zero bytes", ""},
        {"random bytes", "\x13\x37 not a save file \xff\x00\x01"},
        {"another record", records::nrbf::Serialize(testing_support::FullGameRecords())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // The folder is emptied for each case, so a ".corrupt" file left by the previous one
        // cannot satisfy the checks below.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        WriteRaw("DATA_USER.bytes", c.bytes);

        EXPECT_FALSE(AppUtil::LoadBinaryData<UserGameData>("DATA_USER").has_value());
        // One failure line; keeping the file aside may add its own line after it.
        ASSERT_FALSE(errors.empty());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(errors[0].rfind("=== Deserialize Failed - ", 0), 0u) << errors[0];
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& e) { return e.find("Deserialize Failed") != std::string::npos; }),
                  1);
        // The message must name the full path of the file, at the start of a new line.
        EXPECT_NE(errors[0].find("\n" + (dir.path() / "DATA_USER.bytes").string()), std::string::npos) << errors[0];
        // The load itself moves the damaged file away, so the original name is free again.
        EXPECT_FALSE(AppUtil::ExistBinaryFile("DATA_USER"));
        EXPECT_EQ(ReadRaw(dir.path() / "DATA_USER.bytes.corrupt"), c.bytes) << "the damaged file survives";

        // A player who lost a file can save again at once, and that must not overwrite the copy
        // kept aside.
        ASSERT_TRUE(AppUtil::SaveBinaryFile(UserGameData{}, "DATA_USER"));
        EXPECT_EQ(ReadRaw(dir.path() / "DATA_USER.bytes.corrupt"), c.bytes) << "the next save leaves it alone";
    }
}

TEST_F(AppUtilTest, FailedSaveLeavesThePreviousFile) {
    GameRecordData record;
    record.score = 42;
    ASSERT_TRUE(AppUtil::SaveBinaryFile(std::vector<GameRecordData>{record}, "DATA_GAMERECORD"));
    // The raw bytes are kept so the check after the failed save covers the whole file, not just
    // the fields that load.
    const std::string before = ReadRaw(dir.path() / "DATA_GAMERECORD.bytes");

    UserGameData tooLong;  // more elements than a save may hold: refused before anything is written
    // One element over the limit is the smallest list that must be refused.
    tooLong.List_CardBackSkin.assign(records::nrbf::kMaxArrayLength + 1, 1);
    // Saved under the name of the existing good file on purpose: a save that opened or truncated
    // its target before checking the data would destroy it.
    EXPECT_FALSE(AppUtil::SaveBinaryFile(tooLong, "DATA_GAMERECORD"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(ReadRaw(dir.path() / "DATA_GAMERECORD.bytes"), before);
    // Loading goes one step beyond comparing bytes: the surviving file is still a usable record
    // with its score of 42.
    const auto back = AppUtil::LoadBinaryData<std::vector<GameRecordData>>("DATA_GAMERECORD");
    ASSERT_TRUE(back && back->size() == 1);
    EXPECT_EQ(back->front().score, 42);
}

TEST_F(AppUtilTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // Where "../escaped" would land if the name were simply joined to the data folder.
    const fs::path outside = dir.path().parent_path() / "escaped.bytes";
    // Covers parent steps, both kinds of slash, the empty name and an embedded NUL. The explicit
    // length 8 keeps the NUL and what follows it; without it the string would end at "nul", a
    // plain name.
    const std::string names[] = {"../escaped", "a/b", "", "..", "x\\y", std::string("nul\0byte", 8)};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        errors.clear();
        EXPECT_FALSE(AppUtil::SaveBinaryFile(GameRecordData{}, name));
        EXPECT_FALSE(AppUtil::ExistBinaryFile(name));
        EXPECT_FALSE(AppUtil::LoadBinaryData<GameRecordData>(name).has_value());
        EXPECT_FALSE(AppUtil::SaveFilePersistentDataPath("bytes", name));
        // At least one of the four calls must log an error; which one is left open.
        EXPECT_FALSE(errors.empty());
    }
    EXPECT_FALSE(fs::exists(outside));
    // The counterpart: dots, hyphens and underscores inside a name are allowed, so the refusal
    // must not be too broad.
    EXPECT_TRUE(AppUtil::SaveBinaryFile(GameRecordData{}, "MC_com.example-game_2"));
}

TEST_F(AppUtilTest, DeletesAndPlainFiles) {
    ASSERT_TRUE(AppUtil::SaveBinaryFile(GameRecordData{}, "UAD"));
    EXPECT_TRUE(AppUtil::DeleteBinaryFile("UAD"));
    EXPECT_FALSE(AppUtil::ExistBinaryFile("UAD"));
    EXPECT_TRUE(AppUtil::DeleteBinaryFile("UAD")) << "deleting what is not there is no failure";

    // The data holds a NUL, so its length of 9 is given explicitly. This call uses the file name
    // as it stands, without adding ".bytes".
    ASSERT_TRUE(AppUtil::SaveFilePersistentDataPath(std::string("\x89PNG\0data", 9), "icon_7.png"));
    EXPECT_EQ(ReadRaw(dir.path() / "icon_7.png"), std::string("\x89PNG\0data", 9));
    EXPECT_TRUE(AppUtil::DeletePersistentDataPathFile("icon_7.png"));
    EXPECT_FALSE(fs::exists(dir.path() / "icon_7.png"));
    // Holds for the whole test, so the second delete of "UAD" must not have logged an error
    // either.
    EXPECT_TRUE(errors.empty());
}

TEST_F(AppUtilTest, ReportListsWhatAnOlderFileLacked) {
    using testing_support::NrbfBytes;
    NrbfBytes older;  // a score record from before it had a date
    // Writes the file by hand with a single member, score = 812, because the current serializer
    // would write the date as well.
    older.Header().Library(2).Class(1, "AppDefine.GameRecordData", {NrbfBytes::Int("score")}, 2).I32(812).End();
    WriteRaw("OLD_RECORD.bytes", older.str());
    records::nrbf::ReadReport report;
    const auto record = AppUtil::LoadBinaryData<GameRecordData>("OLD_RECORD", &report);
    ASSERT_TRUE(record.has_value()) << report.error;
    EXPECT_EQ(record->score, 812);
    // The absent member keeps its default value and the load still succeeds; the report is how a
    // caller learns of it.
    EXPECT_EQ(record->date, platform::DateTime());
    EXPECT_EQ(report.missingMembers, std::vector<std::string>{"date"});
}

// A file far larger than any save is refused by its size, unread: neither
// read into memory nor parsed. It is kept aside like any unreadable file.
TEST_F(AppUtilTest, OversizedFileIsRefusedBeforeItIsRead) {
    const fs::path path = dir.path() / "DATA_PLAYING.bytes";
    // Starts from a valid record, so the file is not refused merely for a bad beginning.
    WriteRaw("DATA_PLAYING.bytes", records::nrbf::Serialize(GamePlayingData{}));
    // 200 shifted left by 20 is 209715200 bytes, the figure the error message must contain.
    fs::resize_file(path, 200u << 20);  // sparse: costs no disk
    rusage before{};
    getrusage(RUSAGE_SELF, &before);

    EXPECT_FALSE(AppUtil::LoadBinaryData<GamePlayingData>("DATA_PLAYING").has_value());

    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a peak, so a large buffer freed before the second reading can still show. On
    // Linux it counts kilobytes: the limit is 100 MiB, half the file's size, which leaves room for
    // ordinary allocations.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kilobytes of peak memory added by the refusal";
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("209715200 bytes, larger than any save"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not read"), std::string::npos) << errors[0];
    EXPECT_FALSE(AppUtil::ExistBinaryFile("DATA_PLAYING"));
    EXPECT_TRUE(fs::exists(dir.path() / "DATA_PLAYING.bytes.corrupt"));
}
