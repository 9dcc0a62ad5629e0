/*
 * Runs GamesService against a temporary data folder and checks sign-in, leaderboards,
 * achievements, cloud variables, overlays and signed server assertions. A call takes a callback,
 * and the answer arrives only when Dispatch::Drain runs the next frame, so the helpers make the
 * call, drain, and then look at the result. Persistence is tested by Restart, which builds a new
 * service on the same folder; the player is then signed out until SignIn is called again.
 * Dispatch, Clock and Settings are shared by the whole process, so the fixture puts them back
 * around each test.
 */
#include "platform/gamesvc/GamesService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/gamesvc/Assertion.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace platform::gamesvc;
using platform::Dispatch;

namespace {

class GamesServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dispatch::Clear();
        // With the clock pinned, a delay passes only when a test calls AdvanceTestNow, so no test
        // has to sleep.
        platform::Clock::SetTestNow(1'700'000'000'000);
        Restart();
    }
    void TearDown() override {
        // The service goes first, while the queue, clock and settings it works with are still as
        // the test left them.
        service.reset();
        Dispatch::Clear();
        platform::Clock::SetTestNow(std::nullopt);
        platform::Settings::Reset();
    }

    // A new run of the game on the same data folder.
    void Restart() {
        // The old service must be gone before the new one opens the folder. Assignment alone would
        // build the new service while the old one was still alive.
        service.reset();
        service = std::make_unique<GamesService>(dir.path());
    }
    void UseSettings(const nlohmann::json& values) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it. Each call replaces the whole file, so keys from an
        // earlier call are gone unless given again.
        std::ofstream(dir.path() / "settings.json") << values.dump();
        platform::Settings::Instance().Load({}, dir.path() / "settings.json");
    }
    // Runs the call, then the frame that delivers its answer.
    template <class Call>
    bool Answer(Call call) {
        // An empty optional means the callback has not run, which a plain bool could not tell from
        // a false answer. The first check catches an answer given too early and the second one
        // that never came; a missing answer also returns false.
        std::optional<bool> answer;
        call([&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        Dispatch::Drain();
        EXPECT_TRUE(answer.has_value()) << "no answer in the next frame";
        return answer.value_or(false);
    }
    bool SignIn(bool interactive) {
        return Answer([&](GamesService::Done done) { service->SignIn(interactive, std::move(done)); });
    }
    bool Submit(const char* board, int64_t score) {
        return Answer([&](GamesService::Done done) { service->SubmitScore(board, score, std::move(done)); });
    }
    LeaderboardPage Load(const char* board, int count) {
        LeaderboardPage page;
        // The callback writes to a local by reference, so the queue has to be drained before this
        // function returns. It also expects success, so use it only for loads that should work.
        service->LoadScores(board, count, [&](bool ok, const LeaderboardPage& p) {
            EXPECT_TRUE(ok);
            page = p;
        });
        Dispatch::Drain();
        return page;
    }

    // Declared before the service, so the folder is destroyed after it and outlives each Restart.
    testing_support::TempDir dir;
    std::unique_ptr<GamesService> service;
};

}  // namespace

TEST_F(GamesServiceTest, GuestSignsInInteractivelyAndSilentlyUntilSignedOut) {
    EXPECT_FALSE(SignIn(false));  // nobody has signed in on this machine yet
    EXPECT_FALSE(service->IsSignedIn());
    ASSERT_TRUE(SignIn(true));
    const Player guest = service->LocalPlayer();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(guest.id.rfind("guest-", 0), 0u) << guest.id;
    // The name takes the last four characters of the id: an id ending in "7f3a" gives "Guest7f3a".
    EXPECT_EQ(guest.name, "Guest" + guest.id.substr(guest.id.size() - 4));

    Restart();
    EXPECT_FALSE(service->IsSignedIn());
    ASSERT_TRUE(SignIn(false));
    EXPECT_EQ(service->LocalPlayer().id, guest.id);  // the same guest across runs

    // Signing out ends silent sign-in for later runs too, but the guest identity stays in the data
    // folder, so the next interactive sign-in brings back the same id.
    service->SignOut();
    EXPECT_TRUE(service->LocalPlayer().id.empty());
    Restart();
    EXPECT_FALSE(SignIn(false));
    ASSERT_TRUE(SignIn(true));
    EXPECT_EQ(service->LocalPlayer().id, guest.id);
}

TEST_F(GamesServiceTest, SettingsNameThePlayerAndTheNameCanArriveLate) {
    UseSettings({{"gamesvc", {{"player_id", "p-42"}, {"player_name", "Mina"}, {"player_picture", "/tmp/mina.png"}}}});
    // The id and picture are there at once and only the name waits. After 3 seconds, which is 3000
    // on the test clock, LocalPlayer returns the name without another sign-in or a drained frame.
    service->SetNameDelaySeconds(3);
    ASSERT_TRUE(SignIn(true));
    EXPECT_EQ(service->LocalPlayer().id, "p-42");
    EXPECT_EQ(service->LocalPlayer().picture, "/tmp/mina.png");
    EXPECT_EQ(service->LocalPlayer().name, "");
    platform::Clock::AdvanceTestNow(3000);
    EXPECT_EQ(service->LocalPlayer().name, "Mina");
}

TEST_F(GamesServiceTest, BoardsKeepEachPlayersBestAndRankIt) {
    EXPECT_FALSE(Submit("battle", 10));  // signed out
    // Two players are made on one machine by changing the settings and signing in again. Both
    // scores land in the same folder, so they compete on the same board.
    UseSettings({{"gamesvc", {{"player_id", "rival"}, {"player_name", "Rival"}}}});
    ASSERT_TRUE(SignIn(true));
    ASSERT_TRUE(Submit("battle", 500));
    UseSettings({{"gamesvc", {{"player_id", "me"}, {"player_name", "Me"}}}});
    ASSERT_TRUE(SignIn(true));
    ASSERT_TRUE(Submit("battle", 300));
    ASSERT_TRUE(Submit("battle", 200));  // lower: the best stays
    ASSERT_TRUE(Submit("daily", 7));

    Restart();
    ASSERT_TRUE(SignIn(false));
    // Asking for one row cuts only the top list. The total still counts both entries, and the
    // player's own row comes separately with rank 2, even though it is outside the rows returned.
    LeaderboardPage page = Load("battle", 1);
    EXPECT_EQ(page.totalEntries, 2);
    ASSERT_EQ(page.top.size(), 1u);
    EXPECT_EQ(page.top[0].playerId, "rival");
    EXPECT_EQ(page.top[0].rank, 1);
    ASSERT_TRUE(page.player.has_value());
    EXPECT_EQ(page.player->score, 300);
    EXPECT_EQ(page.player->rank, 2);

    // 600 passes both the player's own 300 and the rival's 500, so the order turns round.
    ASSERT_TRUE(Submit("battle", 600));
    page = Load("battle", 10);
    ASSERT_EQ(page.top.size(), 2u);
    EXPECT_EQ(page.top[0].playerId, "me");
    EXPECT_EQ((std::vector<std::string>{"battle", "daily"}), service->LeaderboardIds());
    // An unknown board is not a failure: Load expects a successful answer, and the page is simply
    // empty.
    EXPECT_TRUE(Load("unknown", 10).top.empty());
}

TEST_F(GamesServiceTest, AchievementsUnlockByProgressOrStepsAndPersist) {
    // The second argument is the number of steps. Ten makes the achievement incremental, while 0
    // gives one that has no steps to count.
    service->DefineAchievement("WatchVideoadsX10", 10);
    service->DefineAchievement("Secret", 0, true);
    EXPECT_FALSE(Answer([&](auto done) { service->Unlock("FirstWin", std::move(done)); }));  // signed out
    ASSERT_TRUE(SignIn(true));

    // FirstWin was never defined, yet progress can be reported for it. The 150 is held to 100
    // percent, which also unlocks it.
    ASSERT_TRUE(Answer([&](auto done) { service->ReportProgress("FirstWin", 150, std::move(done)); }));
    ASSERT_TRUE(Answer([&](auto done) { service->ReportProgress("PlayTime1Hour", 40, std::move(done)); }));
    ASSERT_TRUE(Answer([&](auto done) { service->ReportProgress("PlayTime1Hour", 10, std::move(done)); }));
    ASSERT_TRUE(Answer([&](auto done) { service->Increment("WatchVideoadsX10", 4, std::move(done)); }));
    // An increment must be above zero; this one is refused and the count stays at 4.
    EXPECT_FALSE(Answer([&](auto done) { service->Increment("WatchVideoadsX10", 0, std::move(done)); }));
    EXPECT_FALSE(Answer([&](auto done) { service->Increment("FirstWin", 1, std::move(done)); }));  // not incremental
    EXPECT_TRUE(service->FindAchievement("Secret")->hidden);
    ASSERT_TRUE(Answer([&](auto done) { service->Reveal("Secret", std::move(done)); }));

    Restart();
    ASSERT_TRUE(SignIn(false));
    // Defining the achievement again after a restart must not wipe the saved steps, which are
    // still 4 below.
    service->DefineAchievement("WatchVideoadsX10", 10);
    const auto first = service->FindAchievement("FirstWin");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->unlocked);
    EXPECT_EQ(first->percent, 100);
    EXPECT_EQ(service->FindAchievement("PlayTime1Hour")->percent, 40);  // progress never goes back
    auto ads = *service->FindAchievement("WatchVideoadsX10");
    EXPECT_EQ(ads.currentSteps, 4);
    EXPECT_FALSE(ads.unlocked);
    EXPECT_FALSE(service->FindAchievement("Secret")->hidden);
    // 4 + 9 would be 13, but the count stops at the 10 steps defined, and reaching them unlocks
    // the achievement.
    ASSERT_TRUE(Answer([&](auto done) { service->Increment("WatchVideoadsX10", 9, std::move(done)); }));
    ads = *service->FindAchievement("WatchVideoadsX10");
    EXPECT_EQ(ads.currentSteps, 10);
    EXPECT_TRUE(ads.unlocked);
}

TEST_F(GamesServiceTest, CloudVariablesBelongToTheSignedInPlayerAndSurviveASave) {
    EXPECT_FALSE(service->SetCloudInt("WatchADCount", 1));
    // With nobody signed in, a read gives back the caller's fallback, here -1, so it can be told
    // from a stored 0.
    EXPECT_EQ(service->GetCloudInt("WatchADCount", -1), -1);
    ASSERT_TRUE(SignIn(true));
    // Five billion does not fit in 32 bits, so this also proves that the value is stored and read
    // back at 64 bits.
    ASSERT_TRUE(service->SetCloudInt("BattleTotalScore", 5'000'000'000));
    ASSERT_TRUE(Answer([&](auto done) { service->SaveCloudVariables(std::move(done)); }));

    Restart();
    EXPECT_EQ(service->GetCloudInt("BattleTotalScore"), 0);  // signed out: no player's copy
    ASSERT_TRUE(SignIn(false));
    EXPECT_EQ(service->GetCloudInt("BattleTotalScore"), 5'000'000'000);
}

TEST_F(GamesServiceTest, InjectedFailuresAnswerFalseAndChangeNothing) {
    service->SetFailure(Operation::SignIn, true);
    EXPECT_FALSE(SignIn(true));
    // The player has to be signed in before the other switches are tested; otherwise the calls
    // would be refused for being signed out and prove nothing about the injected failures.
    service->SetFailure(Operation::SignIn, false);
    ASSERT_TRUE(SignIn(true));

    service->SetFailure(Operation::SubmitScore, true);
    service->SetFailure(Operation::Achievements, true);
    service->SetFailure(Operation::CloudVariables, true);
    EXPECT_FALSE(Submit("battle", 10));
    EXPECT_FALSE(Answer([&](auto done) { service->Unlock("FirstWin", std::move(done)); }));
    EXPECT_FALSE(Answer([&](auto done) { service->SaveCloudVariables(std::move(done)); }));
    // A failed submit must not even create the board, and a failed unlock must not leave an
    // achievement entry.
    EXPECT_TRUE(service->LeaderboardIds().empty());
    EXPECT_FALSE(service->FindAchievement("FirstWin").has_value());

    service->SetFailure(Operation::LoadScores, true);
    std::optional<bool> loaded;
    service->LoadScores("battle", 5, [&](bool ok, const LeaderboardPage&) { loaded = ok; });
    Dispatch::Drain();
    // An empty optional does not equal false, so this fails too if the callback never ran.
    EXPECT_EQ(loaded, false);
}

TEST_F(GamesServiceTest, OverlaysAreRaisedForTheGamesOwnListsOnlyWhenSignedIn) {
    std::vector<OverlayRequest> requests;
    service->SetOverlayListener([&](const OverlayRequest& r) { requests.push_back(r); });
    // The refused request must not queue anything either: the count after the drain is 2, not 3.
    EXPECT_FALSE(service->ShowLeaderboardUI("battle"));
    ASSERT_TRUE(SignIn(true));
    EXPECT_TRUE(service->ShowLeaderboardUI("battle"));
    EXPECT_TRUE(service->ShowAchievementsUI());
    // The calls return true at once, but the listener hears of them only when the frame is
    // drained, in the order they were asked for.
    EXPECT_TRUE(requests.empty());
    Dispatch::Drain();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, OverlayRequest::Kind::Leaderboards);
    EXPECT_EQ(requests[0].boardId, "battle");
    EXPECT_EQ(requests[1].kind, OverlayRequest::Kind::Achievements);
}

TEST_F(GamesServiceTest, AnUnreadableFileIsKeptAsideAndTheServiceStartsEmpty) {
    // This is valid JSON of the wrong shape: the guest id is a number where text is needed. The
    // file has to be written before Restart, because the new service reads it as it is built.
    std::ofstream(dir.path() / GamesService::kFileName) << R"({"guest": {"id": 5}})";
    LogCapture log;
    Restart();
    EXPECT_TRUE(log.HasError("gamesvc.json")) << log.All();
    EXPECT_TRUE(fs::exists(dir.path() / "gamesvc.json.corrupt"));
    // Silent sign-in fails because no player was carried over from the damaged file, while the
    // interactive one still works on the fresh start.
    EXPECT_FALSE(SignIn(false));
    EXPECT_TRUE(SignIn(true));
}

namespace {

// The assertion a game server checks: the signed-in player, the install it
// was asked for, the audience of the settings, signed with the settings' key.
TEST_F(GamesServiceTest, AServerAssertionNamesThePlayerAndTheInstallUnderTheServicesKey) {
    const auto keys = NewKeyPair();
    const auto otherKeys = NewKeyPair();
    ASSERT_TRUE(keys && otherKeys);
    ASSERT_NE(keys->publicKey, otherKeys->publicKey);
    // Expiry is compared with the real system clock in seconds, not with the test clock pinned in
    // SetUp.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    // Does the same as Answer but keeps the text as well as the flag. If nothing arrives, it
    // returns false with "no answer".
    auto request = [&](const std::string& install) {
        std::optional<std::pair<bool, std::string>> answer;
        service->RequestServerAssertion(install, [&](bool ok, const std::string& text) { answer.emplace(ok, text); });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        Dispatch::Drain();
        return answer.value_or(std::pair<bool, std::string>{false, "no answer"});
    };
    UseSettings({{"gamesvc", {{"player_id", "pAnn"}, {"signing_key", keys->privateKey}}}});
    EXPECT_FALSE(request("install-1").first) << "signed out";
    ASSERT_TRUE(SignIn(true));
    EXPECT_FALSE(request("").first) << "no install";
    const auto [ok, assertion] = request("install-1");
    ASSERT_TRUE(ok);
    const auto claims = VerifyAssertion(keys->publicKey, assertion, GamesService::kDefaultAudience, now);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->playerId, "pAnn");
    EXPECT_EQ(claims->installId, "install-1");
    EXPECT_GT(claims->expiresAt, now);
    // The five extra seconds cover the time that passes between reading the clock above and
    // signing the assertion.
    EXPECT_LE(claims->expiresAt, now + GamesService::kAssertionSeconds + 5);
    EXPECT_FALSE(VerifyAssertion(otherKeys->publicKey, assertion, GamesService::kDefaultAudience, now));
    EXPECT_FALSE(VerifyAssertion(keys->publicKey, assertion, "another-server", now));
    // The expiry second itself is already too late: an assertion is valid only before expiresAt.
    EXPECT_FALSE(VerifyAssertion(keys->publicKey, assertion, GamesService::kDefaultAudience, claims->expiresAt));

    // Another audience from the settings; no key: nothing to give, told once, never the key.
    UseSettings({{"gamesvc", {{"player_id", "pAnn"}, {"signing_key", keys->privateKey}, {"audience", "staging"}}}});
    EXPECT_TRUE(VerifyAssertion(keys->publicKey, request("install-1").second, "staging", now));
    LogCapture log;
    // Leaving out signing_key removes it, since the file is replaced as a whole. Two requests
    // follow so that a message repeated for each of them would be counted.
    UseSettings({{"gamesvc", {{"player_id", "pAnn"}}}});
    EXPECT_FALSE(request("install-1").first);
    EXPECT_FALSE(request("install-1").first);
    EXPECT_LE(std::count_if(log.errors.begin(), log.errors.end(),
                            [](const std::string& line) { return line.find("no signing key") != std::string::npos; }),
              1);
    EXPECT_EQ(log.All().find(keys->privateKey), std::string::npos);
}

}  // namespace
