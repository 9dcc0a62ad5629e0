#pragma once
// The title scene on a headless screen with services the test controls: the
// facade calls back at once, its SDKs load when allowed, the sign-in never
// answers unless told, and every analytics report is kept.

#include <string>
#include <utility>
#include <vector>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/title/Ctr_TermUi.h"
#include "app/title/TitleMgr.h"
#include "app/title/TitleScene.h"
#include "platform/core/Clock.h"
#include "platform/scene/Object.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace title_test {

class TitleServices : public AppServices {
public:
    bool nru = true;
    bool sdkReady = true;        // LoadSDK completes at once
    bool signedIn = false;
    bool answerSignIn = false;   // Init_GPGS_AGC answers at once with signInResult
    bool signInResult = false;
    int installDay = 0;
    // Answers wait for the next Tick (one per frame) instead of coming at
    // once, so every step of the sequence lasts at least a frame.
    bool answerOnTick = false;
    std::string playerId = "player-1";

    std::vector<std::string> calls;  // "InitHelper", "LoadSDK", "Init_GPGS_AGC", "LoadDB_UserData:<id>"
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::pair<std::string, std::vector<std::string>>> attribution;

    using AppServices::LogEvent;

    void InitHelper(bool devMode, std::function<void()> callback) override {
        calls.push_back(devMode ? "InitHelper(dev)" : "InitHelper");
        Answer([callback] {
            if (callback) callback();
        });
    }
    void LoadSDK() override {
        calls.push_back("LoadSDK");
        Answer([this] { loaded = sdkReady; });
    }
    bool LoadSdkComplete() const override { return loaded; }
    bool isNRU() const override { return nru; }
    int dayFromInstall() const override { return installDay; }
    std::string ev_uuid() const override { return "device-uuid"; }
    std::string Vexa_UserID() const override { return playerId; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
    void Init_GPGS_AGC(std::function<void(bool)> callback) override {
        calls.push_back("Init_GPGS_AGC");
        if (!answerSignIn) return;
        Answer([this, callback] {
            signedIn = signInResult;
            if (callback) callback(signInResult);
        });
    }
    void Answer(std::function<void()> answer) {
        if (answerOnTick)
            pending.push_back(std::move(answer));
        else
            answer();
    }
    void Tick() {
        auto due = std::move(pending);
        pending.clear();
        for (auto& answer : due) answer();
    }
    void LoadDB_UserData(const std::string& userId, CloudLoadCallback) override {
        calls.push_back("LoadDB_UserData:" + userId);
    }
    void LogEvent(const std::string& name, const AppEventParams&) override { events.push_back(name); }
    void LogSetUserProperty(const std::string& property, const std::string& value) override {
        properties.emplace_back(property, value);
    }
    void LogEventAF(const std::string& name, const std::vector<std::string>& params) override {
        attribution.emplace_back(name, params);
    }
    void OverWriteGuestBattleRank() override { calls.push_back("OverWriteGuestBattleRank"); }

    std::string Property(const std::string& name) const {
        for (auto it = properties.rbegin(); it != properties.rend(); ++it)
            if (it->first == name) return it->second;
        return "<none>";
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }

    bool loaded = false;
    std::vector<std::function<void()>> pending;
};

class TitleTest : public ui_test::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        platform::Clock::SetTestNow(1'615'766'400'000);  // 2021-03-15 00:00:00 UTC
        AppServices::Set(&services);
    }
    void TearDown() override {
        window.reset();
        platform::Clock::SetTestNow(std::nullopt);
        UiSceneTest::TearDown();
    }

    // A start of the game: the title scene of a new run (preferences read
    // from the data folder again), and an empty game scene to load.
    void StartTitle() {
        platform::Preferences::ResetForTests(dir.path());
        services.loaded = false;
        Open(360, 640);  // small: every frame is drawn
        auto& scenes = window->engine().scenes();
        scenes.RegisterScene("InGameScene", [](platform::Scene&) { platform::CreateGameObject("GameSceneMarker"); });
        scenes.RegisterScene("TitleScene", [this](platform::Scene&) { parts = TitleScene::Build(); });
        scenes.LoadScene("TitleScene");
    }
    std::string SceneName() const { return window->engine().scenes().ActiveScene().name(); }
    bool InGame() const { return SceneName() == "InGameScene"; }
    // Steps until the game scene loaded; false after maxFrames.
    bool RunToGame(int maxFrames = 900) {
        return window->engine().RunUntil([this] { return InGame(); }, maxFrames);
    }
    bool ConsentShown() const { return !InGame() && parts.terms && parts.terms->gameObject().activeInHierarchy(); }

    TitleServices services;
    TitleScene::Parts parts;
};

}  // namespace title_test
