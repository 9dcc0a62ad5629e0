/*
 * Checks downloads from a folder-backed store against real files in a temporary directory. SetUp
 * puts a bucket folder beside a file that must stay unreachable, and each test opens its own
 * storage on that bucket. DownloadAndWait starts a download and runs frames until the callback
 * answers, which must not happen inside the call itself.
 */
#include "CloudTestSupport.h"

#include <fstream>

#include "platform/cloud/FileStorage.h"
#include "platform/storage/FileIO.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using cloud_test::CloudTest;
namespace fs = std::filesystem;

namespace {

class FileStorageTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        fs::create_directories(bucket() / "Images");
        std::ofstream(bucket() / "Images" / "icon.png", std::ios::binary) << std::string("\x89PNG\0data", 9);
        // Exists right beside the bucket, so a refusal of "../secret.txt" cannot be confused with
        // a file that is merely not found.
        std::ofstream(root.path() / "secret.txt") << "outside the bucket";
    }
    fs::path bucket() const { return root.path() / "bucket"; }
    Error DownloadAndWait(FileStorage& storage, std::string_view object, const fs::path& local) {
        std::optional<Error> result;
        storage.Download(object, local, [&](const Error& e) { result = e; });
        EXPECT_FALSE(result) << "completed inside the call";
        for (int i = 0; i < 10 && !result; ++i) Frame();
        return result.value_or(MakeError(ErrorCode::Internal, "no answer"));
    }
    testing_support::TempDir root;
};

TEST_F(FileStorageTest, DownloadsAStoredFileToTheLocalPath) {
    FileStorage storage(bucket());
    storage.SetLatencyFrames(3);
    // Neither data nor data/Images exists yet, so success also needs the download to create the
    // parent folders.
    const fs::path local = root.path() / "data" / "Images" / "icon.png";
    const Error result = DownloadAndWait(storage, "Images/icon.png", local);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(platform::storage::ReadFile(local), std::string("\x89PNG\0data", 9));
}

TEST_F(FileStorageTest, RefusesObjectsOutsideTheBucketAndReportsFailures) {
    FileStorage storage(bucket());
    // The object name has no ".." in it; only following the link shows that it leaves the bucket.
    fs::create_symlink(root.path() / "secret.txt", bucket() / "Images" / "link.txt");
    struct Case {
        const char* object;
        ErrorCode expected;
    };
    // "Images/../../secret.txt" goes down one level and up two, ending beside the bucket. A
    // trailing slash or an empty name is a malformed path, while "Images" is well formed but is a
    // folder, hence NotFound.
    const Case cases[] = {
        {"../secret.txt", ErrorCode::InvalidPath},
        {"Images/../../secret.txt", ErrorCode::InvalidPath},
        {"Images/link.txt", ErrorCode::InvalidPath},
        {"Images\\..\\..\\secret.txt", ErrorCode::InvalidPath},
        {"Images/", ErrorCode::InvalidPath},
        {"", ErrorCode::InvalidPath},
        {"Images/none.png", ErrorCode::NotFound},
        {"Images", ErrorCode::NotFound},
    };
    const fs::path local = root.path() / "out.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(DownloadAndWait(storage, c.object, local).code, c.expected);
        EXPECT_FALSE(fs::exists(local));
    }
    // The other test downloads this same object, so only the offline switch can explain the
    // failure.
    storage.SetOffline(true);
    EXPECT_EQ(DownloadAndWait(storage, "Images/icon.png", local).code, ErrorCode::Disconnected);
    EXPECT_FALSE(fs::exists(local));
}

}  // namespace
