// The facade pointed at lumo-server by the setting "cloud.server".
#ifdef LUMO_SERVER_BIN

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../platform/net/LoopbackServer.h"
#include "StartedFacade.h"
#include "backend/ServerProcess.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Resources.h"
#include "services/LeaderboardClient.h"
#include "support/TestCertificate.h"

namespace {

using namespace platform::cloud;
using nlohmann::json;

class RemoteCloudTest : public services_test::StartedFacade {
protected:
    void SetUp() override {
        StartedFacade::SetUp();
        platform::log::SetSink([this](platform::log::Level, std::string_view text) { logged += std::string(text) + "\n"; });
        std::ofstream(dir.path() / "settings.json") << json{{"cloud", {{"server", server.url()}}}}.dump();
        platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                            dir.path() / "settings.json");
    }
    void TearDown() override {
        StartedFacade::TearDown();
        platform::Settings::Reset();
        platform::log::SetSink({});
    }
    // Frames of the game, in real time, until `done` holds (15 seconds at most).
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    Error Write(Vexa_AppHelper& helper, const std::string& path, json value) {
        std::optional<Error> result;
        helper.Database()->SetValue(path, std::move(value), [&](const Error& e) { result = e; });
        if (!RunUntil([&] { return result.has_value(); })) return MakeError(ErrorCode::Internal, "no answer");
        return *result;
    }
    json Kept() {
        auto text = platform::storage::ReadFile(dir.path() / "cloud_install.json");
        return text ? json::parse(*text, nullptr, false) : json();
    }

    std::string logged;
    testing_support::TempDir serverDir;
    server_test::ServerProcess server{(serverDir.path() / "data").string()};
};

TEST_F(RemoteCloudTest, TheGameSignsInAsTheInstallTheServerMintedAndFollowsTheLink) {
    auto& helper = Start(Configured());
    const std::string deviceId = helper.ev_uuid();
    ASSERT_TRUE(RunUntil([&] { return Kept().is_object() && helper.ev_uuid() != deviceId; }));
    const json kept = Kept();
    const std::string installId = kept["installId"];
    // The server's install id is the guest id, everywhere the game reads it.
    EXPECT_EQ(helper.ev_uuid(), installId);
    EXPECT_EQ(helper.Vexa_UserID(), installId);
    EXPECT_EQ(platform::Preferences::GetString("KAVRO_DUID", ""), installId);
    const auto perms = std::filesystem::status(dir.path() / "cloud_install.json").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    // The link is up: the connection state, and writes the token's identity allows.
    std::vector<json> connected;
    helper.Database()->Subscribe(DatabaseClient::kConnectedPath,
                                 [&](const ValueChangedEvent& e) { connected.push_back(e.snapshot.Value()); });
    ASSERT_TRUE(RunUntil([&] { return helper.isInternetConnected() && !connected.empty() && connected.back() == true; }));
    EXPECT_TRUE(helper.IsCloudUsable());
    EXPECT_TRUE(Write(helper, "save_data/" + installId + "/nickname", "Ann").ok());
    EXPECT_EQ(Write(helper, "save_data/" + deviceId + "/nickname", "Ann").code, ErrorCode::PermissionDenied);
    EXPECT_EQ(logged.find(kept["secret"].get<std::string>()), std::string::npos) << "the secret is never logged";

    // The server goes away: offline, and writes fail without a server.
    server.Kill(SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return !helper.isInternetConnected() && connected.back() == false; }));
    EXPECT_EQ(Write(helper, "save_data/" + installId + "/nickname", "Bo").code, ErrorCode::Disconnected);
    server.Restart();
    EXPECT_TRUE(RunUntil([&] { return helper.isInternetConnected(); }));
}

TEST_F(RemoteCloudTest, ALaterStartSignsInAsTheSameInstall) {
    std::string first;
    {
        auto& helper = Start(Configured());
        const std::string deviceId = helper.ev_uuid();
        ASSERT_TRUE(RunUntil([&] { return helper.ev_uuid() != deviceId; }));
        first = helper.ev_uuid();
    }
    // The game starts again on the same data folder.
    engine.reset();
    engine = std::make_unique<platform::Engine>();
    auto& helper = Start(Configured());
    EXPECT_EQ(helper.ev_uuid(), first);
    ASSERT_TRUE(RunUntil([&] { return helper.isInternetConnected() && helper.IsCloudUsable(); }));
    EXPECT_TRUE(Write(helper, "save_data/" + first + "/nickname", "Ann").ok());
    EXPECT_EQ(Kept()["installId"], first);
}

// The games-service sign-in reaches the server as the service's signed word
// for this install: with the service's key the player's own save is the
// player's, with another key or none the install stays itself.
TEST_F(RemoteCloudTest, AGamesServiceSignInBecomesTheServersPlayerOnlyWithTheServicesSignature) {
    const auto otherKeys = platform::gamesvc::NewKeyPair();
    ASSERT_TRUE(otherKeys);
    struct Case {
        const char* name;
        std::string signingKey;
        bool player;
    };
    const Case cases[] = {
        {"the service's key", server_test::GamesServiceKeys().privateKey, true},
        {"another key", otherKeys->privateKey, false},
        {"no key", "", false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) Restart();
        first = false;
        logged.clear();
        std::ofstream(dir.path() / "settings.json")
            << json{{"cloud", {{"server", server.url()}}},
                    {"gamesvc", {{"player_id", "pAnn"}, {"signing_key", c.signingKey}}}}
                   .dump();
        platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                            dir.path() / "settings.json");
        auto& helper = Start(Configured());
        const std::string deviceId = helper.ev_uuid();
        ASSERT_TRUE(RunUntil([&] { return helper.IsCloudUsable() && helper.ev_uuid() != deviceId; }));
        std::optional<bool> signedIn;
        helper.Init_GPGS_AGC([&](bool ok) { signedIn = ok; });
        ASSERT_TRUE(RunUntil([&] { return signedIn.has_value(); }));
        ASSERT_TRUE(*signedIn);
        if (c.player) {
            EXPECT_TRUE(RunUntil([&] { return Write(helper, "save_data/pAnn/nickname", "Ann").ok(); }));
        } else {
            ASSERT_TRUE(RunUntil([&] { return logged.find("the install's id stays") != std::string::npos; }));
            EXPECT_EQ(Write(helper, "save_data/pAnn/nickname", "Ann").code, ErrorCode::PermissionDenied);
        }
        if (!c.signingKey.empty()) { EXPECT_EQ(logged.find(c.signingKey), std::string::npos) << "the key is never logged"; }
    }
}

// A server address or certificate file the game cannot use as set keeps the
// cloud off, with the reason in the log; the leaderboard's requests through
// the web queue fail naming the certificate file too.
TEST_F(RemoteCloudTest, AnAddressOrCertificateFileThatCannotBeUsedKeepsTheCloudOffSayingWhy) {
    const std::string missing = (dir.path() / "missing-ca.pem").string();
    struct Case {
        const char* name;
        std::string server;
        std::string caFile;
        std::string reason;  // what the log names
    };
    const Case cases[] = {
        {"plain http to another machine", "http://192.0.2.7:8080", "", "plain http:// to this machine"},
        {"a certificate file that is not there", server.url(), missing, missing},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) Restart();
        first = false;
        logged.clear();
        std::ofstream(dir.path() / "settings.json")
            << json{{"cloud", {{"server", c.server}}}, {"server", {{"ca_file", c.caFile}}}}.dump();
        platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                            dir.path() / "settings.json");
        auto& helper = Start(Configured());
        ASSERT_TRUE(RunUntil([&] { return logged.find("the cloud stays off") != std::string::npos; }));
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        EXPECT_EQ(helper.Database(), nullptr);
        EXPECT_FALSE(Kept().is_object()) << "no install was minted";
        if (c.caFile.empty()) continue;

        ::LeaderboardClient client;
        client.SetConfig([&] { return ::LeaderboardClient::Config{server.url(), "lb-key", "lb-secret"}; });
        std::optional<bool> accepted;
        client.UploadBattleRankData({0, AppDataMgrTypes::Rank_GroupID::battle_weekly,
                                     AppDataMgrTypes::Rank_CategoryID::battle, AppDataMgrTypes::SortingDirection::DESC},
                                    [&](bool a) { accepted = a; });
        ASSERT_TRUE(RunUntil([&] { return accepted.has_value(); }));
        EXPECT_FALSE(*accepted);
        EXPECT_NE(logged.find("NetRequestUrl Err"), std::string::npos) << logged;
        EXPECT_NE(logged.rfind(c.caFile), logged.find(c.caFile)) << "the web queue's failure names the file as well";
    }
}

// A server whose certificate the game does not trust: the sign-in fails and
// the log says it was the certificate, not only that the server was not reached.
TEST_F(RemoteCloudTest, ASignInRefusedForTheServersCertificateSaysSo) {
    const auto identity = testing_support::TestCertificate::Server("IP:127.0.0.1");
    net_test::TlsLoopbackServer tls(identity.cert, identity.key);
    tls.Start();
    std::ofstream(dir.path() / "settings.json") << json{{"cloud", {{"server", tls.Url("")}}}}.dump();
    platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                        dir.path() / "settings.json");
    Start(Configured());
    ASSERT_TRUE(RunUntil([&] { return logged.find("cloud: sign-in failed") != std::string::npos; }));
    const std::string line = logged.substr(logged.find("cloud: sign-in failed"));
    EXPECT_NE(line.substr(0, line.find('\n')).find("certificate"), std::string::npos) << line;
}

// lumo-server takes a leaderboard write only with a token naming its user.
// The game's client carries the cloud's sign-in token, and only to the
// server the cloud signed in to.
TEST_F(RemoteCloudTest, LeaderboardWritesCarryTheCloudSignInsTokenToThatServerOnly) {
    std::ofstream(serverDir.path() / "data" / "settings.json")
        << json{{"vexa", {{"SRV_ClientKey", "lb-key"}, {"SRV_ClientSecret", "lb-secret"}}}}.dump();
    server.Restart();
    auto& helper = Start(Configured());
    const std::string deviceId = helper.ev_uuid();
    ASSERT_TRUE(RunUntil([&] { return helper.isInternetConnected() && helper.ev_uuid() != deviceId; }));

    EXPECT_FALSE(helper.ServerTokenFor(server.url()).empty());
    EXPECT_EQ(helper.ServerTokenFor(server.url() + "/"), helper.ServerTokenFor(server.url()));
    EXPECT_EQ(helper.ServerTokenFor("http://127.0.0.1:1"), "") << "another server gets no token";
    EXPECT_EQ(helper.ServerTokenFor(""), "");

    // The game's own identity and web queue; only the address and key are the test's.
    ::LeaderboardClient client;
    client.SetConfig([&] { return ::LeaderboardClient::Config{server.url(), "lb-key", "lb-secret"}; });
    // No battle played: 0 points are all the server's bound lets the install hold.
    std::optional<bool> accepted;
    client.UploadBattleRankData({0, AppDataMgrTypes::Rank_GroupID::battle_weekly,
                                 AppDataMgrTypes::Rank_CategoryID::battle, AppDataMgrTypes::SortingDirection::DESC},
                                [&](bool a) { accepted = a; });
    ASSERT_TRUE(RunUntil([&] { return accepted.has_value(); }));
    EXPECT_TRUE(*accepted) << "the server refused the install's own battle upload";
}

}  // namespace

#endif  // LUMO_SERVER_BIN
