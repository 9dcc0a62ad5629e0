// Games-service sign-in through the facade with the local games service:
// the player id replaces the device id (for the cloud server too), the name
// wait, refused sign-in, achievements, cloud variables and cloud documents.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app/define/UserGameData.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/core/Settings.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/EnvGuard.h"
#include "tests/services/StartedFacade.h"

using Json = nlohmann::json;
using platform::gamesvc::GamesService;

namespace {

// Turns the facade's callback answers into return values. Each helper registers a callback, steps
// the engine until the callback has run and returns what it received. An empty optional means that
// no answer came within the limit given to RunUntil, so comparing with optional(true) or
// optional(false) also fails on silence. Tests start the facade first, then sign in, then use
// SaveAs to ask the cloud server which identity it accepts.
class SignIn : public services_test::StartedFacade {
protected:
    Vexa_AppHelper& StartOn(const char* runPlatform) { return Start(Configured(runPlatform)); }

    // Signs in and steps frames until the answer; the answer.
    std::optional<bool> SignInNow(Vexa_AppHelper& helper) {
        std::optional<bool> answer;
        helper.Init_GPGS_AGC([&](bool ok) { answer = ok; });
        engine->RunUntil([&] { return answer.has_value(); }, 30);
        return answer;
    }

    // Writes the cloud document of `userId` through the facade; the answer.
    std::optional<bool> SaveAs(Vexa_AppHelper& helper, const std::string& userId) {
        // The id inside the document is the only thing that varies here. The server answers true
        // when it matches the identity it holds for this client and false otherwise, so the result
        // tells how the server sees the client.
        AppDefine::UserGameData data;
        data.UserID = userId;
        std::optional<bool> answer;
        helper.SaveDB_UserData(data, [&](bool ok, const std::string&) { answer = ok; });
        engine->RunUntil([&] { return answer.has_value(); }, 30);
        return answer;
    }
};

}  // namespace

TEST_F(SignIn, PlayerIdReplacesTheDeviceIdForTheCloudServerToo) {
    auto& helper = StartOn("Android");
    const std::string device = helper.ev_uuid();
    EXPECT_EQ(helper.Vexa_UserID(), device);
    // The default name is "User" plus the last four characters of the device id: an id ending in
    // "9f3c" gives "User9f3c". The id needs at least four characters, or the unsigned subtraction
    // wraps and substr throws.
    EXPECT_EQ(helper.Vexa_Nickname(), "User" + device.substr(device.size() - 4));
    // Baseline for the refusal further down: the same document is accepted now, so a later false
    // can only come from the change of identity.
    EXPECT_EQ(SaveAs(helper, device), std::optional<bool>(true));

    EXPECT_EQ(SignInNow(helper), std::optional<bool>(true));
    EXPECT_TRUE(helper.isLoginGPGS_AGC());
    const std::string player = GamesService::Instance().LocalPlayer().id;
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(helper.Vexa_UserID(), player);
    EXPECT_EQ(helper.ev_uuid(), device);
    // The server now knows the client as the player, not as the device.
    EXPECT_EQ(SaveAs(helper, player), std::optional<bool>(true));
    EXPECT_EQ(SaveAs(helper, device), std::optional<bool>(false));
    // The id is already replaced when the sign-in answer arrives, while the name is read by a wait
    // that runs in later frames. The name can therefore be checked only after stepping some.
    engine->RunFrames(2);
    EXPECT_EQ(helper.Vexa_Nickname(), GamesService::Instance().LocalPlayer().name);
}

TEST_F(SignIn, RefusedSignInKeepsTheDeviceIdentity) {
    auto& helper = StartOn("Android");
    const std::string device = helper.ev_uuid();
    // Must be set before the sign-in call. The expected answer is false, not an empty optional: a
    // refusal still reaches the callback.
    GamesService::Instance().SetFailure(platform::gamesvc::Operation::SignIn, true);
    EXPECT_EQ(SignInNow(helper), std::optional<bool>(false));
    EXPECT_FALSE(helper.isLoginGPGS_AGC());
    EXPECT_EQ(helper.Vexa_UserID(), device);
    EXPECT_EQ(helper.Vexa_Nickname(), "User" + device.substr(device.size() - 4));
    EXPECT_FALSE(helper.GPGS_AGC_UnlockAchievement("FirstWin", 100));
}

TEST_F(SignIn, NicknameIsReadInTheFirstFrameTheServiceGivesIt) {
    struct Case {
        const char* name;
        double nameDelaySeconds;
        bool nameComes;
    };
    // The loop below advances the clock by at most 700 x 100 ms = 70 s, so a delay of 600 s can't
    // elapse within it. The second case thus ends through the wait's own limit.
    const Case cases[] = {
        {"after 3 s", 3.0, true},
        {"never within the 10 s wait", 600.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before everything else in the pass, because it destroys the engine and resets the
        // games service, which would undo a delay or a sign-in made earlier.
        Restart();
        auto& helper = StartOn("Android");
        GamesService::Instance().SetNameDelaySeconds(c.nameDelaySeconds);
        std::optional<std::string> signedOut;
        helper.GPGS_AGC_GetUserNickName([&](const std::string& name) { signedOut = name; });
        EXPECT_EQ(signedOut, std::optional<std::string>(""));  // not signed in: at once

        int64_t signedInAt = 0;
        // Takes the time inside the callback, so that the 3000 ms checked later count from the
        // sign-in itself and not from the request, whichever frame the answer arrives in.
        helper.Init_GPGS_AGC([&](bool) { signedInAt = platform::Clock::UtcNowUnixMillis(); });
        // Each frame is 1/60 s of frame time and 100 ms of wall clock.
        const std::string deviceName = helper.Vexa_Nickname();
        int frames = 0;
        // 700 frames are about 11.7 s of frame time, enough to pass the 10 s wait and still end if
        // the name never changes. In the 3 s case the name comes after about 30 steps of 100 ms,
        // only half a second of frame time, so the wait is still running.
        while (frames < 700 && helper.Vexa_Nickname() == deviceName) {
            // The clock moves before the frame runs, so the frame sees the new time. With the
            // order reversed the name would be noticed one step late and the difference would read
            // 3100.
            platform::Clock::AdvanceTestNow(100);
            engine->RunFrames(1);
            ++frames;
        }
        if (c.nameComes) {
            EXPECT_EQ(helper.Vexa_Nickname(), GamesService::Instance().LocalPlayer().name);
            EXPECT_FALSE(helper.Vexa_Nickname().empty());
            // Set in the frame the name appeared, not later.
            EXPECT_EQ(platform::Clock::UtcNowUnixMillis() - signedInAt, 3000);
        } else {
            // The wait gives up after 10 s of frame time: the empty text.
            EXPECT_EQ(helper.Vexa_Nickname(), "");
            // 10 s at 60 frames per second are 600 frames; up to two more are allowed around the
            // sign-in and the end of the wait.
            EXPECT_GE(frames, 600);
            EXPECT_LE(frames, 602);
        }
    }
}

TEST_F(SignIn, AchievementsAndScoresNeedASignedInPhone) {
    struct Case {
        const char* name;
        const char* platform;
        bool signIn;
        bool reports;
    };
    // The two refused cases each drop one condition: the second has the platform but no sign-in,
    // the third the sign-in but not the platform. Both are needed for a report to go out.
    const Case cases[] = {
        {"signed-in phone", "Android", true, true},
        {"signed-out phone", "Android", false, false},
        {"signed-in desktop", "Desktop", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        auto& helper = StartOn(c.platform);
        if (c.signIn) {
            ASSERT_EQ(SignInNow(helper), std::optional<bool>(true));
        }
        EXPECT_EQ(helper.GPGS_AGC_UnlockAchievement("FirstWin", 150), c.reports);
        helper.GPGS_AGC_SendLeaderboardScore(420, "board_daily");
        // Reports show up in the service after some frames. The refused cases step just as many,
        // so a missing achievement or board there means it was not sent, not that the check came
        // too early.
        engine->RunFrames(2);
        const auto achievement = GamesService::Instance().FindAchievement("FirstWin");
        EXPECT_EQ(achievement.has_value(), c.reports);
        if (achievement) {
            EXPECT_DOUBLE_EQ(achievement->percent, 100.0);  // 150 is reported as 100
            EXPECT_TRUE(achievement->unlocked);
        }
        const auto boards = GamesService::Instance().LeaderboardIds();
        EXPECT_EQ(std::find(boards.begin(), boards.end(), "board_daily") != boards.end(), c.reports);
    }
}

TEST_F(SignIn, IncrementsAndCloudVariablesNeedOnlyTheSignIn) {
    auto& helper = StartOn("Desktop");
    // Made before the sign-in, these two calls must be dropped and not kept for later. The step
    // count at the end depends on it.
    helper.GPGS_AddAchievement("PlayTime1Hour", 3);
    helper.SetCloudVariable("WatchADCount", 4);
    engine->RunFrames(2);
    EXPECT_FALSE(GamesService::Instance().FindAchievement("PlayTime1Hour"));
    EXPECT_EQ(helper.GetCloudVariable("WatchADCount"), 0);

    ASSERT_EQ(SignInNow(helper), std::optional<bool>(true));
    helper.GPGS_AddAchievement("PlayTime1Hour", 3);
    helper.GPGS_AddAchievement("PlayTime1Hour", 0);  // no step
    helper.SetCloudVariable("WatchADCount", 4);
    engine->RunFrames(2);
    const auto achievement = GamesService::Instance().FindAchievement("PlayTime1Hour");
    ASSERT_TRUE(achievement);
    // 3 + 0 = 3. Had the call made before the sign-in been queued, the count would be 6.
    EXPECT_EQ(achievement->currentSteps, 3);
    EXPECT_EQ(helper.GetCloudVariable("WatchADCount"), 4);
}

TEST_F(SignIn, CloudDocumentsNeedTheSignInAndGainTheirAuthType) {
    auto& helper = StartOn("Android");
    std::vector<bool> saves;
    std::optional<std::pair<bool, std::string>> load;
    helper.SaveGameDataCloud("save_data", R"({"a":1})", [&](bool ok) { saves.push_back(ok); });
    helper.LoadGameDataCloud("save_data", [&](bool ok, const std::string& text) { load = {ok, text}; });
    // No frame has run since the two calls, so both callbacks must have answered inside the call
    // itself.
    EXPECT_EQ(saves, std::vector<bool>{false});
    EXPECT_EQ(load, (std::optional<std::pair<bool, std::string>>{{false, "NONE_INIT"}}));

    ASSERT_EQ(SignInNow(helper), std::optional<bool>(true));
    // The refused save from before the sign-in is still in the list. Without clearing it, the wait
    // for two answers would end one answer early.
    saves.clear();
    helper.SaveGameDataCloud("save_data", "not json", [&](bool ok) { saves.push_back(ok); });
    // The document already carries an "auth_type". The save overwrites it, so "old" must come back
    // as "gpgs" while "a" stays as it was.
    helper.SaveGameDataCloud("save_data", R"({"a":1,"auth_type":"old"})", [&](bool ok) { saves.push_back(ok); });
    ASSERT_TRUE(engine->RunUntil([&] { return saves.size() == 2; }, 30));
    EXPECT_EQ(saves, (std::vector<bool>{false, true}));
    load.reset();
    helper.LoadGameDataCloud("save_data", [&](bool ok, const std::string& text) { load = {ok, text}; });
    ASSERT_TRUE(engine->RunUntil([&] { return load.has_value(); }, 30));
    ASSERT_TRUE(load->first);
    const Json stored = Json::parse(load->second);
    EXPECT_EQ(stored, (Json{{"auth_type", "gpgs"}, {"a", 1}}));
    // Reads the server's database directly, which proves that the field was stored and not merely
    // added while loading. The document's key ends in the current user id, here the player's.
    EXPECT_EQ(backend.database().Get("save_data/" + helper.Vexa_UserID())["auth_type"], "gpgs");
}

TEST_F(SignIn, SignOutGivesBackTheDeviceIdentity) {
    auto& helper = StartOn("Android");
    const std::string device = helper.ev_uuid();
    ASSERT_EQ(SignInNow(helper), std::optional<bool>(true));
    engine->RunFrames(2);
    const std::string player = helper.Vexa_UserID();
    // The checks after the sign-out compare against both ids and would prove nothing if the two
    // were equal.
    ASSERT_NE(player, device);
    ASSERT_TRUE(helper.GPGS_AGC_UnlockAchievement("FirstWin", 100));
    engine->RunFrames(2);
    helper.ResetAllAchievements();  // offers nothing to reset
    EXPECT_TRUE(GamesService::Instance().FindAchievement("FirstWin")->unlocked);

    // Takes effect within the call: the identity is checked right after it, with no frame in
    // between.
    helper.GPGS_SignOut();
    EXPECT_FALSE(helper.isLoginGPGS_AGC());
    EXPECT_EQ(helper.Vexa_UserID(), device);
    EXPECT_EQ(helper.Vexa_Nickname(), "User" + device.substr(device.size() - 4));
    // The server knows the client as the device again.
    EXPECT_EQ(SaveAs(helper, device), std::optional<bool>(true));
    EXPECT_EQ(SaveAs(helper, player), std::optional<bool>(false));
}

TEST_F(SignIn, SignOutDuringTheNameWaitKeepsTheDeviceName) {
    auto& helper = StartOn("Android");
    const std::string device = helper.ev_uuid();
    GamesService::Instance().SetNameDelaySeconds(3);
    // The sign-in answer does not wait for the name, so at this point the name wait is still
    // pending when the sign-out follows.
    ASSERT_EQ(SignInNow(helper), std::optional<bool>(true));
    helper.GPGS_SignOut();
    engine->RunFrames(700);  // past the name wait's 10 s
    // A wait left running would have ended by now and set the empty text, as in the table test for
    // the nickname. The device name shows that the sign-out ended it.
    EXPECT_EQ(helper.Vexa_Nickname(), "User" + device.substr(device.size() - 4));
}

TEST_F(SignIn, UserPictureComesAsAWholeSpriteOnlyForASignedInPhone) {
    const auto file = dir.path() / "face.png";
    struct Case {
        const char* name;
        const char* platform;
        bool signIn;
        std::string picture;
        bool sprite;
        int minFrames;  // frames the answer waits at least
    };
    // A picture that can't be had is answered with null only after 30 s, about 1800 frames; 1790
    // leaves a little slack. A 0 sets no lower bound.
    const Case cases[] = {
        {"signed-in phone", "Android", true, file.string(), true, 0},
        {"signed-out phone", "Android", false, file.string(), false, 0},
        {"signed-in desktop", "Desktop", true, file.string(), false, 0},
        {"no picture: 30 s of waiting", "Android", true, "", false, 1790},
        {"a file that is no picture", "Android", true, (dir.path() / "missing.png").string(), false, 1790},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Written anew in each pass because Restart empties the folder it lies in. The 96 bytes
        // are 6 x 4 pixels of 4 channels, all set to 200.
        ASSERT_TRUE(platform::render::SavePng(
            *platform::render::Texture::Create(6, 4, std::vector<std::uint8_t>(96, 200)), file));
        EnvGuard env;
        env.Set("LUMO_SETTING_GAMESVC_PLAYER_ID", "player-7");
        env.Set("LUMO_SETTING_GAMESVC_PLAYER_PICTURE", c.picture);
        // Follows the environment changes and precedes the start, so that the facade runs with
        // this case's player and not with settings read in an earlier pass.
        platform::Settings::Reset();
        auto& helper = StartOn(c.platform);
        if (c.signIn) { ASSERT_EQ(SignInNow(helper), std::optional<bool>(true)); }
        bool answered = false;
        std::shared_ptr<const platform::render::Sprite> sprite;
        helper.GPGS_AGC_GetUserPic([&](std::shared_ptr<const platform::render::Sprite> s) {
            answered = true;
            sprite = std::move(s);
        });
        int frames = 0;
        while (!answered && frames < 2000) {
            engine->RunFrames(1);
            ++frames;
        }
        ASSERT_TRUE(answered);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_EQ(sprite != nullptr, c.sprite);
        if (sprite) {
            // The sprite covers the whole 6 x 4 texture with its pivot in the middle. The byte
            // checked below shows that the pixels survived being saved and loaded.
            EXPECT_EQ(sprite->rect, (platform::render::RectInt{0, 0, 6, 4}));
            EXPECT_EQ(sprite->pivot.x, 0.5f);
            EXPECT_EQ(sprite->pivot.y, 0.5f);
            ASSERT_TRUE(sprite->texture);
            EXPECT_EQ(sprite->texture->pixels()[0], 200);
        }
    }
    // The last pass's guard has gone out of scope here, so the settings read under it are dropped
    // before another test can use them.
    platform::Settings::Reset();
}

TEST_F(SignIn, StoredFilesDownloadIntoTheDataFolder) {
    const auto bucket = dir.path() / "bucket";
    std::filesystem::create_directories(bucket / "Images");
    std::ofstream(bucket / "Images" / "icon_01.png", std::ios::binary) << "png bytes";
    auto settings = Configured("Desktop");
    // A plain folder serves as the storage here. It has to be in the settings before Start, which
    // is why StartOn is not used.
    settings.Url_Storage = bucket.string();
    auto& helper = Start(std::move(settings));
    struct Case {
        const char* name;
        std::string loadPath, savePath, fileName;
        bool ok;
        bool atOnce;
    };
    const Case cases[] = {
        {"a stored file", "Images", "Cache", "icon_01.png", true, false},
        {"no such file", "Images", "Cache", "icon_02.png", false, false},
        {"an empty name", "Images", "Cache", "", false, true},
        {"a folder outside the data folder", "Images", "../outside", "icon_01.png", false, true},
        {"a file name with a folder", "Images", "Cache", "../icon_01.png", false, true},
    };
    // The cases share one facade without Restart, which would delete the bucket and the copy that
    // is checked after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> answer;
        helper.LoadStorageFileToSave(c.loadPath, c.savePath, c.fileName, [&](bool ok) { answer = ok; });
        // Bad names and paths are refused inside the call, before a frame runs. A missing file is
        // known only after the storage was asked, so that answer comes later.
        EXPECT_EQ(answer.has_value(), c.atOnce);
        ASSERT_TRUE(engine->RunUntil([&] { return answer.has_value(); }, 60));
        EXPECT_EQ(*answer, c.ok);
    }
    // Off a phone the copy lands under "testResource".
    std::ifstream copy(dir.path() / "testResource" / "Cache" / "icon_01.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "png bytes");
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "outside"));
}
