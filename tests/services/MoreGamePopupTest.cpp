// The facade's more-games popup against a loopback more-games service: the
// list request and its retries, the banners kept on the device, the damaged
// record that is fetched again, and what the popup shows and opens.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "../platform/net/LoopbackServer.h"
#include "app/AppUtil.h"
#include "platform/device/UrlOpener.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "support/EnvGuard.h"
#include "support/LogCapture.h"
#include "tests/services/StartedFacade.h"

using platform::device::UrlOpener;
using platform::render::Texture;

namespace {

// A 4 x 2 picture whose every pixel differs, as PNG bytes.
std::string PngBytes(const std::filesystem::path& folder, std::uint8_t seed) {
    std::vector<std::uint8_t> rgba(4 * 2 * 4);
    // The cast wraps at 256: with seed 90 the last byte is 90 + 31 * 7 = 307, stored as 51. The
    // red bytes of neighbouring pixels are 28 apart, so no two of the eight pixels match.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(seed + i * 7);
    // Bytes 3, 7 and so on up to 31 are the alphas. Made opaque, the pictures for different seeds
    // differ in colour only.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const auto file = folder / "banner.png";
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns a string.
    EXPECT_TRUE(platform::render::SavePng(*Texture::Create(4, 2, rgba), file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The folder is also the game's data folder in these tests, so the scratch file must not stay
    // behind.
    std::filesystem::remove(file);
    return bytes.str();
}

// The handlers set up here run on the server's threads while the test runs frames on its own. What
// both sides touch is therefore read and written under the mutex, or is atomic.
class MoreGamePopup : public services_test::StartedFacade {
protected:
    void SetUp() override {
        StartedFacade::SetUp();
        env.Set("LUMO_HEADLESS", std::string("1"));
        UrlOpener::Reset();
        pngA = PngBytes(dir.path(), 10);
        pngB = PngBytes(dir.path(), 90);
        server.server.Get("/:more_Web/index", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard lock(mutex);
            // Counted before the failure branch, so refused requests count too.
            ++listRequests;
            // The parameters arrive decoded, so an app id with a space reads back with a plain
            // space.
            lastQuery = "app_id=" + q.get_param_value("app_id") + "&locale=" + q.get_param_value("locale") +
                        "&adset_type=" + q.get_param_value("adset_type");
            // Counts down one per refused request: a test sets 1 for a single failure, or a number
            // it will never reach, such as 1000, for a list that keeps failing.
            if (failLists > 0) {
                --failLists;
                r.status = 500;
                return;
            }
            r.set_content(listBody, "application/json");
        });
        server.server.Get(R"(/img/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
            ++imageRequests;
            std::lock_guard lock(mutex);
            // Group 1 of the route's pattern, the part after /img/. Any name other than the two
            // pictures gets a 404, which is how tests make a banner that never comes.
            const std::string name = q.matches[1];
            if (name == "a.png") r.set_content(pngA, "image/png");
            else if (name == "b.png") r.set_content(pngB, "image/png");
            else r.status = 404;
        });
        server.server.Get("/other", [](const httplib::Request&, httplib::Response& r) { r.set_content("1", "text/plain"); });
        // Started last, once the pictures exist and every route is registered, so no request can
        // meet a half-built fixture.
        server.Start();
    }
    void TearDown() override {
        StartedFacade::TearDown();
        // The handlers use fields declared after the server, which are destroyed before it, so the
        // server has to stop here and not in its destructor.
        server.Stop();
        UrlOpener::Reset();
    }

    // The app id is sent as text. link_url_aos ends in that id, app7 for entry 7, so a test can
    // tell whose link was opened.
    std::string Entry(int appId, const std::string& image, const std::string& date) const {
        return R"({"app_id":")" + std::to_string(appId) + R"(","material_id":"3","material_link":")" +
               server.Url("/img/" + image) + R"(","link_url_aos":"https://store.example/app)" +
               std::to_string(appId) + R"(","link_url_ios":"https://ios.example/app","update_date":")" + date + "\"}";
    }
    // Takes entries already joined with commas. The list can be swapped while the server runs, and
    // the next request gets the new one.
    void Answer(const std::string& entries) {
        std::lock_guard lock(mutex);
        listBody = R"({"content_list":[)" + entries + "]}";
    }
    Vexa_AppHelper& StartPopupFacade() {
        auto settings = Configured();
        settings.Url_MoreGame = server.Url("/:more_Web/index");
        settings.PP_AppID = "lumo 1";
        Vexa_AppHelper::Instance().SetWebQueueOptions({false});
        return Start(settings);
    }
    // A later run of the game: a new engine and facade, the same data folder.
    Vexa_AppHelper& NextRun() {
        // The old engine goes first, then work still queued for it is dropped, and only then is
        // the new one built. Preferences are pointed at the same folder, so what the first run
        // saved is there for the second. Callers go on with the returned reference, not the
        // earlier one.
        engine.reset();
        platform::Dispatch::Clear();
        platform::Preferences::ResetForTests(dir.path());
        engine = std::make_unique<platform::Engine>();
        return StartPopupFacade();
    }
    // Frames (each `step` seconds) with real time between them, until done.
    bool Run(const std::function<bool()>& done, float step = 1.0f / 60) {
        // A step of 0 lets requests finish while game time stands still; a large step brings
        // delays to their end in few frames. The condition is checked after each frame.
        return net_test::PumpUntil([&] {
            engine->RunFrames(1, step);
            return done();
        });
    }
    EnvGuard env;
    net_test::LoopbackServer server;
    std::mutex mutex;
    std::string listBody = R"({"content_list":[]})";
    std::string lastQuery;
    std::string pngA, pngB;
    // This count and listRequests are plain ints guarded by the mutex; imageRequests is atomic, so
    // tests can read it without locking.
    int failLists = 0;
    int listRequests = 0;
    std::atomic<int> imageRequests{0};
};

}  // namespace

TEST(MoreGameRecords, SavedPicturesComeBackAndDamagedOnesAreRefused) {
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 11);
    const auto picture = Texture::Create(3, 2, rgba);
    const auto info = Vexa_AppHelper::ToSaveInfo(*picture);
    EXPECT_EQ(info.texFormat, Vexa_AppHelper::TexFormat::ARGB32);
    ASSERT_EQ(info.saveImg.size(), 24u);
    // The source pixel is R, G, B, A, so its alpha is byte 3, here 3 * 11 = 33, and the record
    // must begin with it.
    EXPECT_EQ(info.saveImg[0], rgba[3]);  // alpha first
    // Through the binary file codec and back to the same pixels.
    const auto back = records::nrbf::Deserialize<Vexa_AppHelper::ImageSaveInfo>(records::nrbf::Serialize(info));
    ASSERT_TRUE(back);
    const auto again = Vexa_AppHelper::FromSaveInfo(*back, "x");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 3);
    EXPECT_EQ(again->height(), 2);
    EXPECT_EQ(again->pixels(), rgba);

    struct Case {
        const char* name;
        std::function<void(Vexa_AppHelper::ImageSaveInfo&)> damage;
    };
    // A byte count equal to width * height * 4 is not enough. In the negative case -3 * -2 * 4 is
    // 24, exactly the bytes present, and 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and
    // would match the emptied array. Both sizes must be positive and the product must not
    // overflow.
    const Case cases[] = {
        {"one byte short", [](auto& i) { i.saveImg.pop_back(); }},
        {"one byte over", [](auto& i) { i.saveImg.push_back(0); }},
        {"no bytes", [](auto& i) { i.saveImg.clear(); }},
        {"taller than its bytes", [](auto& i) { i.texHeight = 3; }},
        {"width zero", [](auto& i) { i.texWidth = 0; }},
        {"negative size", [](auto& i) { i.texWidth = -3; i.texHeight = -2; }},
        {"sizes whose product wraps", [](auto& i) { i.texWidth = 65536; i.texHeight = 65536; i.saveImg.clear(); }},
        {"unknown pixel format", [](auto& i) { i.texFormat = static_cast<Vexa_AppHelper::TexFormat>(9); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so one fault at a time is refused.
        auto damaged = info;
        c.damage(damaged);
        EXPECT_EQ(Vexa_AppHelper::FromSaveInfo(damaged, "x"), nullptr);
    }
}

TEST(MoreGameRecords, EntriesReadTheirKeysAndToleratePoorValues) {
    const auto full = Vexa_AppHelper::MoreGameData::FromJson(nlohmann::json::parse(
        R"({"app_id":"12","material_id":7,"material_type":"image","material_category":"c","material_link":"https://x/a.png",
            "link_url_aos":"https://s/a","link_url_ios":"https://s/i","thumbnail_url":"t","update_date":"2021-03-04 05:06:07"})"));
    // Numbers are accepted as text or as JSON numbers: app_id comes quoted here and material_id
    // does not.
    EXPECT_EQ(full.app_id, 12);
    EXPECT_EQ(full.material_id, 7);
    EXPECT_EQ(full.material_link, "https://x/a.png");
    EXPECT_EQ(full.link_url_ios, "https://s/i");
    EXPECT_EQ(full.update_date, platform::DateTime(2021, 3, 4, 5, 6, 7));
    // The parsed object is kept whole, so keys without a field of their own can still be read.
    EXPECT_EQ(full.json.value("thumbnail_url", ""), "t");

    const auto poor = Vexa_AppHelper::MoreGameData::FromJson(
        nlohmann::json::parse(R"({"app_id":"12x","material_id":"","update_date":"soon"})"));
    // "12x" gives 0, not 12: text with anything after the digits does not count as a number. An
    // unreadable date becomes the minimum value, older than any real update date.
    EXPECT_EQ(poor.app_id, 0);
    EXPECT_EQ(poor.material_id, 0);
    EXPECT_EQ(poor.update_date, platform::DateTime::MinValue());
    EXPECT_TRUE(poor.material_link.empty());
}

TEST_F(MoreGamePopup, AFailedListIsAskedForAgainFiveSecondsApartAtMostTenTimes) {
    failLists = 1000;
    auto& helper = StartPopupFacade();
    helper.Init_MoreGame();
    int otherAnswers = 0;
    // Serves as a marker: it is queued behind the list request, so its answer shows that the list
    // request has already been dealt with.
    helper.NetRequestUrl(server.Url("/other"), std::nullopt, [&](bool ok, const nlohmann::json&) { otherAnswers += ok; });
    ASSERT_TRUE(Run([&] { return otherAnswers == 1; }, 0.0f));  // no game time passes yet
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(listRequests, 1);
        EXPECT_EQ(lastQuery, "app_id=lumo 1&locale=GO&adset_type=MC");
    }
    // Nothing more before five seconds have passed...
    engine->RunFrames(45, 0.1f);
    engine->RunFrames(2, 0.0f);
    net_test::PumpFor(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(listRequests, 1);
    }
    // ...then the list request itself, and again after each failure, ten times.
    ASSERT_TRUE(Run([&] { std::lock_guard lock(mutex); return listRequests == 2; }, 0.1f));
    // The first request plus ten retries makes 11.
    ASSERT_TRUE(Run([&] { std::lock_guard lock(mutex); return listRequests == 11; }, 0.25f));
    // Another 120 s of game time, enough for many more five-second delays, must bring no twelfth
    // request.
    for (int i = 0; i < 4; ++i) {
        engine->RunFrames(30, 1.0f);
        net_test::PumpFor(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(listRequests, 11);
    EXPECT_EQ(helper.Cnt_RetryMoreGameRequest, 10);
    EXPECT_EQ(otherAnswers, 1);
}

TEST_F(MoreGamePopup, OtherCallersRequestsAreNotDroppedByTheRetries) {
    failLists = 1000;
    auto& helper = StartPopupFacade();
    helper.MaxCount_RetryMoreGameRequest = 2;
    // Both limits are lowered before the first request, which keeps the run short: one request and
    // two retries, half a second apart.
    helper.delay_retryMoreGameRequest = 0.5f;
    helper.Init_MoreGame();
    int answers = 0;
    // Requests queued behind each list request all get their answer.
    for (int i = 0; i < 3; ++i) {
        helper.NetRequestUrl(server.Url("/other"), std::nullopt, [&](bool ok, const nlohmann::json&) { answers += ok; });
        ASSERT_TRUE(Run([&] { return answers == i + 1; }, 0.1f));
        // 0.6 s of game time passes the 0.5 s delay, so the next round's request meets a retry
        // that has come due.
        engine->RunFrames(6, 0.1f);
    }
    ASSERT_TRUE(Run([&] { std::lock_guard lock(mutex); return listRequests == 3; }, 0.1f));
    EXPECT_EQ(answers, 3);
}

TEST_F(MoreGamePopup, BannersAreKeptOnTheDeviceAndASecondRunDownloadsNothing) {
    Answer(Entry(7, "a.png", "2021-03-01 10:00:00") + "," + Entry(8, "missing.png", "2021-03-01 10:00:00") + "," +
           Entry(9, "b.png", "2021-03-02 10:00:00"));
    LogCapture log;
    auto& helper = StartPopupFacade();
    helper.Init_MoreGame();
    ASSERT_TRUE(Run([&] { return helper.List_ImageMoreGame.size() == 2; }));
    EXPECT_EQ(imageRequests, 3);
    // idx_info is the position in the server's list, not in this one, so the second loaded banner
    // points at entry 2.
    EXPECT_EQ(helper.List_ImageMoreGame[0].idx_info, 0);
    EXPECT_EQ(helper.List_ImageMoreGame[1].idx_info, 2);  // the missing banner is skipped
    EXPECT_TRUE(log.HasError("Net Img Load Err : " + server.Url("/img/missing.png")));
    EXPECT_TRUE(AppUtil::ExistBinaryFile("MC_7"));
    EXPECT_FALSE(AppUtil::ExistBinaryFile("MC_8"));
    // A copy of the pixels, since the next run replaces the engine and facade this sprite came
    // from.
    const auto firstPixels = helper.List_ImageMoreGame[0].sprite->texture->pixels();

    auto& again = NextRun();
    again.Init_MoreGame();
    // The size alone could be reached from kept files before the missing banner is asked for
    // again, so the request count is awaited too.
    ASSERT_TRUE(Run([&] { return again.List_ImageMoreGame.size() == 2 && imageRequests >= 4; }));
    EXPECT_EQ(imageRequests, 4);  // only the banner that never came is asked for again
    EXPECT_EQ(again.List_ImageMoreGame[0].sprite->texture->pixels(), firstPixels);

    // A newer update date fetches that banner again.
    Answer(Entry(7, "b.png", "2021-04-01 10:00:00"));
    auto& third = NextRun();
    third.Init_MoreGame();
    ASSERT_TRUE(Run([&] { return third.List_ImageMoreGame.size() == 1; }));
    EXPECT_EQ(imageRequests, 5);
    // The entry now names the other picture, so changed pixels prove that the download replaced
    // the kept copy.
    EXPECT_NE(third.List_ImageMoreGame[0].sprite->texture->pixels(), firstPixels);
}

TEST_F(MoreGamePopup, AKeptRecordWhoseBytesDoNotMatchItsSizeIsFetchedAgain) {
    Answer(Entry(7, "a.png", "2021-03-01 10:00:00"));
    auto& helper = StartPopupFacade();
    helper.Init_MoreGame();
    ASSERT_TRUE(Run([&] { return helper.List_ImageMoreGame.size() == 1; }));
    const auto pixels = helper.List_ImageMoreGame[0].sprite->texture->pixels();
    // The file keeps its size fields but loses bytes (a short write, another writer).
    auto kept = AppUtil::LoadBinaryData<Vexa_AppHelper::ImageSaveInfo>("MC_7");
    ASSERT_TRUE(kept);
    // 16 of the 32 bytes remain while the size fields still say 4 x 2. The entry's update date is
    // unchanged, so only the damage can cause the second download.
    kept->saveImg.resize(kept->saveImg.size() / 2);
    ASSERT_TRUE(AppUtil::SaveBinaryFile(*kept, "MC_7"));

    LogCapture log;
    auto& again = NextRun();
    again.Init_MoreGame();
    ASSERT_TRUE(Run([&] { return again.List_ImageMoreGame.size() == 1; }));
    EXPECT_EQ(imageRequests, 2);
    EXPECT_TRUE(log.HasError("MC_7"));
    EXPECT_EQ(again.List_ImageMoreGame[0].sprite->texture->pixels(), pixels);
    // Read from the file again, to show that the fetched picture was also saved over the damaged
    // record and not just displayed.
    auto repaired = AppUtil::LoadBinaryData<Vexa_AppHelper::ImageSaveInfo>("MC_7");
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->saveImg.size(), 4u * 2u * 4u);
}

TEST_F(MoreGamePopup, ShowsALoadedBannerOnTheCanvasAndOpensItsGamesLink) {
    auto& canvas = platform::CreateUiObject("Canvas", nullptr);
    canvas.gameObject().AddComponent<platform::Canvas>();
    auto& helper = StartPopupFacade();

    // Before any banner: showing and pressing do nothing.
    helper.ShowPopup_MoreGame();
    helper.ClickOpen_MoreGame();
    EXPECT_FALSE(helper.isShowMoreGame());
    Answer(Entry(7, "missing.png", "2021-03-01 10:00:00"));
    helper.Init_MoreGame(500);
    ASSERT_TRUE(Run([&] { return imageRequests == 1; }));
    // The count rises when the request reaches the server, before the game has its answer; these
    // frames let the 404 arrive.
    engine->RunFrames(3);
    EXPECT_FALSE(helper.isLoadedMoreGame());
    helper.ShowPopup_MoreGame();
    helper.ClickOpen_MoreGame();
    EXPECT_FALSE(helper.isShowMoreGame());
    EXPECT_TRUE(UrlOpener::Instance().opened().empty());
    // The popup object exists even though no banner could be loaded.
    ASSERT_NE(helper.Trans_PopupMoreGame, nullptr);
    EXPECT_EQ(helper.Trans_PopupMoreGame->gameObject().name(), "Vexa_AppHelper_moregame");

    Answer(Entry(7, "a.png", "2021-03-01 10:00:00"));
    helper.Init_MoreGame(500);
    ASSERT_TRUE(Run([&] { return helper.isLoadedMoreGame(); }));
    helper.ShowPopup_MoreGame();
    EXPECT_TRUE(helper.isShowMoreGame());
    EXPECT_EQ(helper.nowIndex_showMoreGame, 0);
    EXPECT_EQ(helper.Trans_PopupMoreGame->parent(), &canvas);
    // The height follows the banner's shape: 500 * 2 / 4 = 250.
    EXPECT_FLOAT_EQ(helper.Layout_imgMoreGame->minHeight, 250.0f);  // 500 wide, a 4 x 2 banner
    const auto& banner = static_cast<const platform::RectTransform&>(helper.img_popupMoreGame->transform());
    EXPECT_FLOAT_EQ(banner.sizeDelta().x, 500.0f);
    EXPECT_EQ(helper.img_popupMoreGame->sprite(), helper.List_ImageMoreGame[0].sprite);

    helper.ClickOpen_MoreGame();
    ASSERT_EQ(UrlOpener::Instance().opened().size(), 1u);
    // Of the entry's two links, the one from link_url_aos is opened.
    EXPECT_EQ(UrlOpener::Instance().opened()[0], "https://store.example/app7");

    helper.Close_MoreGame();
    EXPECT_FALSE(helper.isShowMoreGame());
    // Closing moves the popup from the canvas back under the facade and keeps the loaded banners,
    // so it can be shown again without a new request.
    EXPECT_EQ(helper.Trans_PopupMoreGame->parent(), &helper.transform());
    EXPECT_TRUE(helper.isLoadedMoreGame());
}
