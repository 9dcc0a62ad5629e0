// The catalogue's pictures: fetched once per file name into the data folder's
// "Images" folder, loaded from there afterwards, and refused when a name or a
// file from the cloud is not one the game accepts.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/Backend.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/render/ImageFile.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Joins a database for the two lists, a folder that plays the cloud bucket, and the data manager.
// Tests fill the first two, run the chain and look at the texture names it left in the lists.
class CatalogueImagesTest : public DataMgrTest {
protected:
    void SetUp() override {
        DataMgrTest::SetUp();
        // The sprite library is shared by the whole process. Without a reset, a picture decoded by
        // an earlier test would pass for one loaded here.
        platform::render::SpriteLibrary::ResetInstance();
        connection.SetIdentity({"player", "device"});
        client = std::make_unique<platform::cloud::DatabaseClient>(backend.database(), connection);
        // The services get plain pointers to the client and the bucket, while the fixture keeps
        // owning both.
        services.database = client.get();
        services.online = true;
        fs::create_directories(dir.path() / "bucket");
        bucket = std::make_unique<platform::cloud::FileStorage>(dir.path() / "bucket");
        services.catalogueBucket = bucket.get();
    }
    void TearDown() override {
        // The engine goes first, because the routines it runs reach the client through the
        // services and must not outlive it.
        engine.reset();
        client.reset();
        platform::render::SpriteLibrary::ResetInstance();
        DataMgrTest::TearDown();
    }

    // Writes a real PNG at the object's path, making its folders on the way. The pixel buffer
    // needs 4 bytes per pixel, so the default 4 x 3 picture takes 48.
    void StorePicture(const std::string& objectPath, int width = 4, int height = 3) {
        const fs::path file = dir.path() / "bucket" / objectPath;
        fs::create_directories(file.parent_path());
        auto texture = platform::render::Texture::Create(width, height, std::vector<std::uint8_t>(width * height * 4, 200));
        // A failed ASSERT in a helper only leaves the helper; the test itself goes on and fails
        // later at its own checks.
        ASSERT_TRUE(platform::render::SavePng(*texture, file));
    }
    // Puts raw bytes under a picture's name, for files that must fail to decode or are too large.
    void StoreBytes(const std::string& objectPath, const std::string& bytes) {
        const fs::path file = dir.path() / "bucket" / objectPath;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Must be called before RunChain, which reads both lists from the database.
    void SetLists(const Json& more, const Json& cross) {
        ASSERT_TRUE(backend.database().Set("config/MoreGame", more).ok());
        ASSERT_TRUE(backend.database().Set("config/TargetCrossPromotion", cross).ok());
    }
    // Runs the chain to its end: the promotion list read and its pictures tried.
    void RunChain() {
        Mgr().LoadDB_ConfigOthergame();
        // The lists and pictures arrive over many frames, so the call above only starts the work.
        // The number of frames has to be enough for the longest list used here.
        engine->RunFrames(600);
    }
    // An empty name means the picture was refused or never fetched, so it counts as not loaded
    // without asking the library.
    static bool Loaded(const std::string& texture) {
        return !texture.empty() && platform::render::SpriteLibrary::Instance().GetTexture(texture) != nullptr;
    }

    platform::cloud::Backend backend;
    platform::cloud::Connection connection;
    // Built on the database and the connection, so it is declared after them: members are
    // destroyed in reverse order, and the client goes first.
    std::unique_ptr<platform::cloud::DatabaseClient> client;
    std::unique_ptr<platform::cloud::FileStorage> bucket;
};

}  // namespace

// A picture is stored under its last path component alone. Objects from different folders with the
// same file name therefore share one local file, and the first one fetched wins.
TEST_F(CatalogueImagesTest, SharedFileNamesAreFetchedOnceAndASecondRunFetchesNothing) {
    StorePicture("games/a/icon.png");
    StorePicture("games/b/icon.png");
    StorePicture("games/a/main.png", 16, 9);
    StorePicture("games/a/inter.png");
    StorePicture("promo/main_7.png", 16, 9);
    Json more = Json::array();
    more.push_back({{"AOS_Url", "market://details?id=a"}, {"IconImageUrl", "games/a/icon.png"},
                    {"InterImageUrl", "games/a/inter.png"}, {"MainImageUrl", "games/a/main.png"}});
    more.push_back({{"AOS_Url", "market://details?id=b"}, {"IconImageUrl", "games/b/icon.png"}});
    Json cross = Json::array();
    // promo/icon.png is not in the bucket at all. It still resolves, because icon.png is already
    // in the local folder by the time the promotion list is read.
    cross.push_back({{"id", "7"}, {"url_AOS", "https://play.example.com/a"}, {"ImgUrl_Icon", "promo/icon.png"},
                     {"ImgUrl_Main", "promo/main_7.png"}});
    SetLists(more, cross);

    RunChain();
    // The sizes are asserted because the references below index into both lists.
    ASSERT_EQ(Mgr().Config_OtherGameList.size(), 2u);
    ASSERT_EQ(Mgr().Config_CrossPromotionList.size(), 1u);
    const auto& a = Mgr().Config_OtherGameList[0];
    const auto& b = Mgr().Config_OtherGameList[1];
    const auto& promo = Mgr().Config_CrossPromotionList[0];
    EXPECT_TRUE(Loaded(a.Texture_Icon));
    EXPECT_TRUE(Loaded(a.Texture_Inter));
    EXPECT_TRUE(Loaded(a.Texture_Main));
    EXPECT_EQ(b.Texture_Icon, a.Texture_Icon) << "one file name, one file";
    EXPECT_EQ(promo.Texture_Icon, a.Texture_Icon) << "the promotion's icon.png is the same stored file";
    EXPECT_TRUE(Loaded(promo.Texture_Main));
    EXPECT_EQ(platform::render::SpriteLibrary::Instance().GetTexture(promo.Texture_Main)->width(), 16);
    // Four fetches in list order, with icon, inter and main for the first game. games/b/icon.png
    // and promo/icon.png are absent, as their file name was there already.
    EXPECT_EQ(services.catalogueDownloads,
              (std::vector<std::string>{"games/a/icon.png", "games/a/inter.png", "games/a/main.png",
                                        "promo/main_7.png"}));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "Images" / "icon.png"));

    // The next run: nothing decoded yet, every file already in the folder.
    platform::render::SpriteLibrary::ResetInstance();
    services.catalogueDownloads.clear();
    // The lists are emptied so that the entries checked below can only come from the second run.
    Mgr().Config_OtherGameList.clear();
    Mgr().Config_CrossPromotionList.clear();
    RunChain();
    EXPECT_TRUE(services.catalogueDownloads.empty());
    ASSERT_EQ(Mgr().Config_CrossPromotionList.size(), 1u);
    EXPECT_TRUE(Loaded(Mgr().Config_OtherGameList[1].Texture_Icon));
    EXPECT_TRUE(Loaded(Mgr().Config_CrossPromotionList[0].Texture_Main));
}

// Refusal comes in two stages: a bad name is turned down before anything is asked for, while a bad
// or missing file is noticed only after the request. Either way the entry stays in the list with
// an empty texture name.
TEST_F(CatalogueImagesTest, NamesAndFilesTheGameRefusesLeaveThePictureEmptyAndTheTaskGoesOn) {
    StorePicture("ok/first.png");
    StorePicture("ok/last.png");
    StorePicture("big/wide.png", 5000, 1);  // small on disk, too wide once decoded
    StoreBytes("bad/junk.png", "this is not a picture");
    // 4 x 1024 x 1024 + 1 = 4194305 bytes, one more than 4 MiB.
    StoreBytes("bad/huge.png", std::string((4u << 20) + 1, 'x'));
    struct Case {
        const char* name;
        const char* path;
        bool downloads;  // a name the game accepts is asked for
    };
    const Case cases[] = {
        {"empty last component", "dir/", false},
        {"dot", "dir/.", false},
        {"dot dot", "dir/..", false},
        {"backslash", "dir/a\\b.png", false},
        {"control character", "dir/a\x01.png", false},
        {"missing in the bucket", "none/missing.png", true},
        {"too wide once decoded", "big/wide.png", true},
        {"not a picture", "bad/junk.png", true},
        {"too many bytes", "bad/huge.png", true},
    };
    Json more = Json::array();
    more.push_back({{"AOS_Url", "market://details?id=first"}, {"MainImageUrl", "ok/first.png"}});
    // The bad entries sit between two good ones. If the last picture loads, none of the refusals
    // has stopped the task.
    for (const auto& c : cases) more.push_back({{"AOS_Url", "market://details?id=x"}, {"MainImageUrl", c.path}});
    more.push_back({{"AOS_Url", "market://details?id=last"}, {"MainImageUrl", "ok/last.png"}});
    // One promotion without pictures is enough to show that the chain gets past the game list.
    SetLists(more, Json::array({{{"id", "1"}, {"url_AOS", "https://play.example.com/p"}}}));

    RunChain();
    const auto& list = Mgr().Config_OtherGameList;
    // Nine cases and the two good entries make 11; refused pictures do not remove their entries.
    ASSERT_EQ(list.size(), std::size(cases) + 2);
    EXPECT_TRUE(Loaded(list.front().Texture_Main));
    EXPECT_TRUE(Loaded(list.back().Texture_Main)) << "the task goes on after every refusal";
    EXPECT_EQ(Mgr().Config_CrossPromotionList.size(), 1u) << "and the chain reaches the promotion list";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Entry 0 is the good first one, so case i is found at i + 1.
        EXPECT_TRUE(list[i + 1].Texture_Main.empty());
        // Requests are logged by their full object path, which tells a name refused beforehand
        // from a file refused afterwards.
        const bool asked = std::find(services.catalogueDownloads.begin(), services.catalogueDownloads.end(),
                                     cases[i].path) != services.catalogueDownloads.end();
        EXPECT_EQ(asked, cases[i].downloads);
    }
    for (const auto& entry : fs::directory_iterator(dir.path() / "Images"))
        EXPECT_NE(entry.path().filename(), "..");
}

// The database still answers, so both lists are read as usual; only the pictures have no source.
TEST_F(CatalogueImagesTest, WithoutABucketNothingIsStoredAndThePicturesStayEmpty) {
    services.catalogueBucket = nullptr;
    Json more = Json::array();
    more.push_back({{"AOS_Url", "market://details?id=a"}, {"IconImageUrl", "games/a/icon.png"}});
    SetLists(more, Json::array({{{"id", "1"}, {"url_AOS", "https://play.example.com/p"}}}));
    RunChain();
    ASSERT_EQ(Mgr().Config_OtherGameList.size(), 1u);
    EXPECT_TRUE(Mgr().Config_OtherGameList[0].Texture_Icon.empty());
    // The missing bucket does not stop the chain: it still goes on to the promotion list.
    EXPECT_EQ(Mgr().Config_CrossPromotionList.size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path() / "Images" / "icon.png"));
}
