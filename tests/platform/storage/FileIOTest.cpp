/*
 * Exercises the file helpers on a real disk: replacing a file in one go, reading it back, and
 * moving a damaged file out of the way. Failures are provoked with real conditions, such as a size
 * limit on the process or a folder where a file should go. Each of them must leave the earlier
 * contents in place, clear away temporary files and log an error naming the path.
 */
#include "platform/storage/FileIO.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace platform::storage;

namespace {

// The stream is a temporary, so the file is flushed and closed before the function returns.
void WriteRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Makes any write past `bytes` fail with EFBIG, which holds for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. It has to be ignored before the limit is in force,
        // so that the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit goes down. The hard one stays, which allows the destructor to raise
        // the soft limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler comes back, so no write can meet the limit with
        // the default handler in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

TEST(WriteFileAtomic, ReplacesContentsAndLeavesOnlyTheTarget) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "save" / "DATA_USER.bytes";  // the folder does not exist yet
    // The length is given because a plain literal would end at the nul: 5 + 1 + 8 = 14 bytes.
    ASSERT_TRUE(WriteFileAtomic(file, std::string("first\0with nul", 14)));
    EXPECT_EQ(ReadFile(file), std::string("first\0with nul", 14));

    ASSERT_TRUE(WriteFileAtomic(file, "second"));
    EXPECT_EQ(ReadFile(file), "second");
    // Empty contents are a valid write, and reading them gives an empty string, not the nothing of
    // a missing file.
    ASSERT_TRUE(WriteFileAtomic(file, ""));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(NamesIn(file.parent_path()), std::set<std::string>{"DATA_USER.bytes"});
}

TEST(WriteFileAtomic, FailureKeepsTheOldStateAndRemovesTheTemporaryFile) {
    testing_support::TempDir dir;
    // 64 KiB against a limit of 1024 bytes makes the write fail after it has begun.
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* name;
        fs::path target;
        std::function<void()> arrange;  // runs right before the write
        std::function<void()> check;    // the old state still stands
    };
    const fs::path plain = dir.path() / "limit" / "prefs.json";
    const fs::path folderTarget = dir.path() / "folder" / "DATA_USER";
    // The target lies below a regular file, so its parent folder can be neither found nor created.
    const fs::path underFile = dir.path() / "file" / "blocker" / "x.json";
    fs::create_directories(plain.parent_path());
    WriteRaw(plain, "old contents");
    fs::create_directories(folderTarget / "inside");
    fs::create_directories(underFile.parent_path().parent_path());
    WriteRaw(underFile.parent_path(), "a regular file where a folder should be");

    // Declared outside the cases so that arrange can set the limit and the loop can lift it.
    std::unique_ptr<FileSizeLimit> limit;
    const Case cases[] = {
        {"disk full while writing", plain, [&] { limit = std::make_unique<FileSizeLimit>(1024); },
         [&] { EXPECT_EQ(ReadFile(plain), "old contents"); }},
        {"target is a folder", folderTarget, [] {}, [&] { EXPECT_TRUE(fs::is_directory(folderTarget / "inside")); }},
        {"parent is a regular file", underFile, [] {},
         [&] { EXPECT_EQ(ReadFile(underFile.parent_path()), "a regular file where a folder should be"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists the folder two levels up, because in the last case the direct parent is a file and
        // cannot be listed.
        auto before = NamesIn(c.target.parent_path().parent_path());
        LogCapture log;
        c.arrange();
        bool written = WriteFileAtomic(c.target, big);
        // The limit holds for the whole process, so it goes before the checks, which may need to
        // write output. Where no limit was set this does nothing.
        limit.reset();
        EXPECT_FALSE(written);
        c.check();
        EXPECT_EQ(NamesIn(c.target.parent_path().parent_path()), before);
        if (fs::is_directory(c.target.parent_path())) {
            for (const auto& name : NamesIn(c.target.parent_path())) EXPECT_EQ(name.find(".tmp-"), std::string::npos);
        }
        EXPECT_TRUE(log.HasError(c.target.string()));
    }
}

TEST(ReadFile, MissingFileIsNothingAndQuiet) {
    testing_support::TempDir dir;
    LogCapture log;
    // A missing file is an ordinary answer and logs nothing, whereas the folder read below gives
    // the same result but does log an error.
    EXPECT_EQ(ReadFile(dir.path() / "absent"), std::nullopt);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadFile(dir.path()), std::nullopt);  // a folder is not a file
    EXPECT_FALSE(log.errors.empty());
}

TEST(KeepAside, NumbersTheNameWhenTaken) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    const char* expected[] = {"prefs.json.corrupt", "prefs.json.corrupt.1", "prefs.json.corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // KeepAside moves the file away, so each round needs a new one. The differing text shows
        // that earlier copies are not overwritten.
        WriteRaw(file, "broken " + std::to_string(i));
        LogCapture log;
        auto aside = KeepAside(file);
        ASSERT_TRUE(aside);
        EXPECT_EQ(aside->filename(), expected[i]);
        EXPECT_EQ(ReadFile(*aside), "broken " + std::to_string(i));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(log.HasError(file.string()));
    }
    WriteRaw(file, "x");
    // Numbering goes by the full name, so the taken .corrupt names do not affect another suffix.
    EXPECT_EQ(KeepAside(file, ".bad")->filename(), "prefs.json.bad");
    EXPECT_EQ(KeepAside(dir.path() / "absent"), std::nullopt);
}
