// A Survival game in the real game scene, headless: with no battle server
// the match falls back to a game against AI actors, which the player plays
// on the board until the drain ends it and the rank is booked.

#include <algorithm>

#include "app/AppServices.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "services/Vexa_AppHelper.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/battle/Ctr_SurvivalProgressUI.h"
#include "ui/battle/SurvivalHPGaugeUI.h"
#include "ui/battle/SurvivalHudBuilder.h"

using namespace ui_test;

namespace {

class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return online; }
    bool online = true;
};

class SurvivalGameTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        AppServices::Set(&services);
        SurvivalMode::Install();
        SurvivalHudBuilder::Register();
        Boot(540, 960, [](AppDataMgr& data) {
            data.battleConfig.survival.undo = 5;
            data.battleConfig.survival.dot = {{20, 1.0f}, {40, 6.0f}};
        });
    }
    void TearDown() override {
        SurvivalMode::Hooks() = {};
        MatchManager::SetSurvivalInstaller({});
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }
    SurvivalMode& Mode() { return *dynamic_cast<SurvivalMode*>(MatchManager::Instance().survivalMode); }
    Ctr_SurvivalProgressUI& Hud() { return *dynamic_cast<Ctr_SurvivalProgressUI*>(Game().uiSurvivalProgress); }

    void StartPlaying() {
        Mode().StartSurvival({});
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }, 20 * 60))
            << "the game never started";
    }
    // The device's connection as the game reads it (the facade when the scene installed it).
    void SetOnline(bool online) {
        services.online = online;
        if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->SetInternetConnected(online);
    }

    OnlineServices services;
};

TEST_F(SurvivalGameTest, AGameAgainstAisIsDealtDrainedAndEndsWithTheRankBooked) {
    int matched = 0;
    Mode().StartSurvival([&](MatchResultCode code) { matched += code == MatchResultCode::MATCH_SUCCESS; });
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }, 20 * 60))
        << "the game never started";
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(Mode().currentState, SurvivalMode::State::FALLBACK_AI);
    EXPECT_EQ(Game().NowGameMode, AppDefine::GameMode::Battle_Survival);
    EXPECT_FALSE(Game().listPlayCards.empty());
    EXPECT_EQ(Game().listWasteCards.size(), 1u);

    // What a person sees: the HUD with one gauge per participant, five of
    // them shown, the player's among them.
    const size_t participants = Game().listActors.size();
    EXPECT_GE(participants, 7u);
    EXPECT_LE(participants, 10u);
    EXPECT_TRUE(Hud().gameObject().activeSelf());
    EXPECT_EQ(Hud().listHPGauges.size(), participants);
    EXPECT_EQ(std::count_if(Hud().listHPGauges.begin(), Hud().listHPGauges.end(),
                            [](SurvivalHPGaugeUI* g) { return g->gameObject().activeSelf(); }),
              5);
    EXPECT_NE(Hud().txtRemainPlayers->text().find(std::to_string(participants)), std::string::npos);

    // The drain takes from everyone; a drawn stock card costs the player one more.
    const float start = Game().myInfo->hp;
    Frames(120);
    EXPECT_NEAR(Game().myInfo->hp, start - 2, 0.1);
    const float before = Game().myInfo->hp;
    Game().actorPlayer->OnStockTouch();
    EXPECT_NEAR(Game().myInfo->hp, before - 1, 1e-3);
    EXPECT_NEAR(Hud().imgMyGauge->fillAmount(), Game().myInfo->hp / 100, 1e-3);

    // Offline the drain stops and owes the time, and the HUD shows its
    // offline mark; back online the mark goes and the time is paid.
    ASSERT_NE(Hud().Obj_Offline, nullptr);
    EXPECT_FALSE(Hud().Obj_Offline->activeInHierarchy());
    SetOnline(false);
    const float offlineAt = Game().myInfo->hp;
    Frames(60);
    EXPECT_FLOAT_EQ(Game().myInfo->hp, offlineAt);
    EXPECT_TRUE(Hud().Obj_Offline->activeInHierarchy());
    SetOnline(true);
    Frames(2);
    EXPECT_NEAR(Game().myInfo->hp, offlineAt - 1 - 2.0f / 60, 0.05);
    EXPECT_FALSE(Hud().Obj_Offline->activeInHierarchy());

    // The drain ends the game: everyone's hit points run out, the rank is
    // the player's among those still above, and the result is booked.
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::SURVIVAL_FINISH; }, 60 * 60))
        << "the game never ended";
    EXPECT_GE(Mode().info->rank, 1);
    EXPECT_LE(Mode().info->rank, static_cast<int>(participants));
    EXPECT_TRUE(Game().listActors.empty());  // released
    ASSERT_TRUE(RunUntil([&] { return Playing().isClearProcessed; }, 600));
    ASSERT_TRUE(RunUntil([&] { return !Hud().gameObject().activeSelf(); }, 600));
    EXPECT_TRUE(Game().listPlayCards.empty());
}

TEST_F(SurvivalGameTest, APauseAddsToWhatIsOwedAndOneOverTenSecondsLosesAtOnce) {
    StartPlaying();
    // A second offline, then a 3 s pause: both are owed, the pause adds.
    SetOnline(false);
    Frames(60);
    Game().OnSurvivalApplicationPause(true);
    platform::Clock::AdvanceTestNow(3000);
    Game().OnSurvivalApplicationPause(false);
    EXPECT_NEAR(Game().survivalDrain.dotPausedTime, 4, 0.05);
    SetOnline(true);
    const float before = Game().myInfo->hp;
    Frames(1);
    EXPECT_NEAR(before - Game().myInfo->hp, 4, 0.05);  // paid in one frame at the first row's rate

    // 11 s paused: the game is lost by time-out on resume, without a popup.
    Game().OnSurvivalApplicationPause(true);
    platform::Clock::AdvanceTestNow(11000);
    Game().OnSurvivalApplicationPause(false);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::SURVIVAL_FINISH);
    EXPECT_EQ(Mode().currentState, SurvivalMode::State::QUIT);
    ASSERT_TRUE(RunUntil([&] { return Playing().isClearProcessed; }, 600));
}

TEST_F(SurvivalGameTest, OfflineForMoreThanTenSecondsLosesByTimeOutWithTheNetworkPopup) {
    StartPlaying();
    SetOnline(false);
    Frames(590);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING) << "under 10 s offline play goes on";
    Frames(20);
    ASSERT_NE(Game().UI_CheckNetworkPopup, nullptr);
    EXPECT_TRUE(Game().UI_CheckNetworkPopup->activeInHierarchy()) << "the network popup tells the loss";
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::SURVIVAL_FINISH_WAIT);
    EXPECT_EQ(Mode().currentState, SurvivalMode::State::QUIT);
}

TEST_F(SurvivalGameTest, ALossWhileTheNextStageIsDealtSettlesTheGame) {
    StartPlaying();
    Game().OnSurvivalLevelClear();  // the first stage cleared: the next one is being made
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::MAKING);
    EXPECT_EQ(Game().myInfo->indexStage, 1);
    Game().TimeOutLoseSurvival(false);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::SURVIVAL_FINISH);
    EXPECT_FALSE(Game().taskNextStage.IsRunning());
    ASSERT_TRUE(RunUntil([&] { return Playing().isClearProcessed; }, 600));
}

TEST_F(SurvivalGameTest, ClearingTheLastStageFinishesThePlayerBelowThoseStillAlive) {
    StartPlaying();
    Game().myInfo->indexStage = 2;
    Game().OnSurvivalLevelClear();
    EXPECT_FLOAT_EQ(Game().myInfo->hp, 0);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::SURVIVAL_FINISH; }, 60));
    EXPECT_EQ(Mode().info->rank, static_cast<int>(Mode().info->sync.aiStates.aiInfos.size()) + 1);
}

}  // namespace
