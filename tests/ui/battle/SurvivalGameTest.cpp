// A Survival game in the real game scene, headless: with no battle server
// the match falls back to a game against AI actors, which the player plays
// on the board until the drain ends it and the rank is booked.

#include <algorithm>
#include <set>
#include <vector>

#include "app/AppServices.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "services/Vexa_AppHelper.h"
#include "tests/ui/ScreenBoxes.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "platform/analytics/Analytics.h"
#include "ui/battle/BattleResultScreens.h"
#include "ui/battle/Ctr_BattleResultUi.h"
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
        AddScreens();
        Boot(540, 960, Configure);
    }
    static void Configure(AppDataMgr& data) {
        data.battleConfig.survival.undo = 5;
        data.battleConfig.survival.dot = {{20, 1.0f}, {40, 6.0f}};
        data.battleConfig.survival.rewardBP = {{1, 40}, {4, 5}, {5, -5}};
    }
    void TearDown() override {
        SurvivalMode::Hooks() = {};
        MatchManager::SetSurvivalInstaller({});
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }
    // Screens beyond the classic ones and the Survival HUD, before the scene is built.
    virtual void AddScreens() {}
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

    // Plays a card on the board as a tap would, drawing from the stock while
    // none fits; false when the stock ran dry first.
    bool PlayACard() {
        for (int draws = 0; draws < 40; ++draws) {
            for (CardCtr* card : Game().listPlayCards)
                if (Game().IsMatchWithWaste(card)) {
                    card->OnCardClick();
                    Frames(30);
                    return true;
                }
            if (Game().listStockCards.empty()) return false;
            Game().MoveStockToWaste();
            Frames(30);
        }
        return false;
    }
    // The game started again on the same data folder, as after the process was killed.
    void Restart() {
        engine.reset();
        ClearInGameSceneBuilders();
        SurvivalMode::Install();
        SurvivalHudBuilder::Register();
        AddScreens();
        Boot(540, 960, Configure);
    }
    Ctr_GameMainUi& MainHud() { return *dynamic_cast<Ctr_GameMainUi*>(Game().Ui_MainMenu); }
    bool UndoShown() { return MainHud().Btn_BattleUndo->gameObject().activeSelf(); }
    std::string UndoPrice() { return MainHud().Txt_BattleUndoPrice->text(); }
    bool UndoUsable() {
        return MainHud().Btn_BattleUndo->interactable() && MainHud().CavGrp_BattleUndoBtn->alpha == 1.0f;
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

// The share of a bar's length drawn in its colour, read off the picture
// along the bar's middle.
float DrawnShare(platform::render::SdlRenderer& picture, const platform::Image& bar) {
    const Box box = RectBox(bar.gameObject(), bar.gameObject().name());
    const platform::Color want = bar.color();
    const int row = picture.height() - 1 - static_cast<int>((box.y0 + box.y1) / 2);
    constexpr int kSamples = 50;
    int lit = 0;
    for (int i = 0; i < kSamples; ++i) {
        const int x = static_cast<int>(box.x0 + (box.x1 - box.x0) * (i + 0.5f) / kSamples);
        const platform::render::Color32 got = picture.ReadPixel(x, row);
        lit += std::abs(got.r - want.r * 255) < 12 && std::abs(got.g - want.g * 255) < 12 &&
               std::abs(got.b - want.b * 255) < 12;
    }
    return static_cast<float>(lit) / kSamples;
}

// What a person reads off the HUD: each bar drawn as long as its hit points
// reach, the own big gauge too, and a participant who is out drawn empty at
// the foot of the ranking.
TEST_F(SurvivalGameTest, TheGaugesAreDrawnToEachParticipantsHitPointsAndThoseOutAreEmptyAndLast) {
    StartPlaying();
    std::vector<DummyActor*> others;
    for (DummyActor* actor : Game().listActors)
        if (actor != Game().actorPlayer) others.push_back(actor);
    ASSERT_GE(others.size(), 4u);
    // The player low, one other at about half the rest, two out: the
    // window of five around the player holds all four levels.
    Game().actorPlayer->SetHP(12);
    others[0]->ApplyDamage(others[0]->userInfo->hp - 30);
    others[1]->ApplyDamage(1000);
    others[2]->ApplyDamage(1000);
    Frames(1);

    auto picture = platform::render::SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(picture, nullptr);
    platform::DrawPass(*picture).DrawFrame();

    const int count = static_cast<int>(Hud().listHPGauges.size());
    int shown = 0, outShown = 0;
    for (SurvivalHPGaugeUI* gauge : Hud().listHPGauges) {
        if (!gauge->gameObject().activeInHierarchy()) continue;
        ++shown;
        const platform::Image& bar = gauge->mine ? *gauge->imgMyGauge : *gauge->imgOtherGauge;
        SCOPED_TRACE(testing::Message() << "rank " << gauge->rank << " at " << gauge->hpRate);
        EXPECT_NEAR(DrawnShare(*picture, bar), gauge->hpRate, 0.05f);
        if (gauge->hpRate == 0) {
            ++outShown;
            EXPECT_GE(gauge->rank, count - 1) << "the out rank below everyone still in";
        }
    }
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(outShown, 2);
    EXPECT_NEAR(DrawnShare(*picture, *Hud().imgMyGauge), Game().myInfo->hp / 100, 0.05f);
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

    // The device's clock set an hour ahead during a 2 s pause: 2 s are owed, no more.
    Game().OnSurvivalApplicationPause(true);
    platform::Clock::AdvanceTestNow(2000);
    platform::Clock::SetTestNow(platform::Clock::UtcNowUnixMillis() + 3'600'000);
    Game().OnSurvivalApplicationPause(false);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING);
    EXPECT_NEAR(Game().survivalDrain.dotPausedTime, 2, 0.05);

    // 11 s paused: the game is lost by time-out on resume, without a popup.
    Game().OnSurvivalApplicationPause(true);
    platform::Clock::AdvanceTestNow(11000);
    Game().OnSurvivalApplicationPause(false);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::SURVIVAL_FINISH);
    EXPECT_EQ(Mode().currentState, SurvivalMode::State::QUIT);
    ASSERT_TRUE(RunUntil([&] { return Playing().isClearProcessed; }, 600));
}

TEST_F(SurvivalGameTest, TheUndoButtonShowsItsPriceInHitPointsAndIsUsableOnlyWhileThePlayerHasThem) {
    StartPlaying();
    EXPECT_FALSE(UndoShown()) << "no undo before a card is played";
    EXPECT_EQ(UndoPrice(), "-5");
    EXPECT_TRUE(UndoUsable());

    ASSERT_TRUE(PlayACard());
    EXPECT_TRUE(UndoShown());
    const float before = Game().myInfo->hp;
    Click(&MainHud().Btn_BattleUndo->gameObject());
    EXPECT_NEAR(Game().myInfo->hp, before - 5, 1e-3) << "the first undo costs its price";
    Frames(30);
    EXPECT_EQ(UndoPrice(), "-10") << "each undo costs one step more";
    EXPECT_TRUE(UndoUsable());

    // Fewer hit points than the next price: the button is dimmed and refuses.
    ASSERT_TRUE(PlayACard());
    Game().actorPlayer->SetHP(14);
    Click(&MainHud().Btn_BattleUndo->gameObject());
    EXPECT_NEAR(Game().myInfo->hp, 4, 1e-3);
    Frames(30);
    EXPECT_EQ(UndoPrice(), "-15");
    EXPECT_FALSE(UndoUsable());
    Game().MoveStockToWaste();  // something to take back
    Frames(30);
    const float dimmed = Game().myInfo->hp;
    Click(&MainHud().Btn_BattleUndo->gameObject());
    Frames(1);
    EXPECT_GE(Game().myInfo->hp, dimmed - 0.1f) << "a dimmed button takes no hit points";

    // The game's end takes the button away and brings the bottom menu back.
    Game().TimeOutLoseSurvival(false);
    ASSERT_TRUE(RunUntil([&] { return !Hud().gameObject().activeSelf(); }, 600));
    EXPECT_FALSE(UndoShown());
}

// Time paused while offline is time offline: a pause that ends offline adds
// to the network check's count, so more than 10 s offline in all still loses.
TEST_F(SurvivalGameTest, APauseWhileOfflineCountsTowardsTheTenSecondsOffline) {
    StartPlaying();
    SetOnline(false);
    Frames(4 * 60);  // 4 s offline seen by the network check
    Game().OnSurvivalApplicationPause(true);
    platform::Clock::AdvanceTestNow(7000);  // 7 s more, paused and still offline
    Game().OnSurvivalApplicationPause(false);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING) << "a pause under 10 s alone loses nothing";
    Frames(2);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::SURVIVAL_FINISH_WAIT) << "4 s + 7 s offline: lost";
    EXPECT_TRUE(Game().UI_CheckNetworkPopup->activeInHierarchy()) << "the network popup tells the loss";
    EXPECT_EQ(Mode().currentState, SurvivalMode::State::QUIT);
}

TEST_F(SurvivalGameTest, APauseOnlineOrBackOnlineIsNoTimeOffline) {
    for (const bool onlineAtPause : {true, false}) {
        SCOPED_TRACE(onlineAtPause ? "online at the pause" : "back online at the resume");
        StartPlaying();
        SetOnline(onlineAtPause);
        Frames(4 * 60);
        Game().OnSurvivalApplicationPause(true);
        SetOnline(!onlineAtPause);
        platform::Clock::AdvanceTestNow(7000);
        Game().OnSurvivalApplicationPause(false);
        SetOnline(false);
        Frames(4 * 60);
        EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING);
        SetOnline(true);
        Game().TimeOutLoseSurvival(false);
        ASSERT_TRUE(RunUntil([&] { return !Hud().gameObject().activeSelf(); }, 600));
    }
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

TEST_F(SurvivalGameTest, TheNextStageDealsFromAFreshDeckOfCardIds) {
    StartPlaying();
    // Ids the first stage left unused, as a layout that does not deal the whole deck leaves them.
    Playing().notUsedCardIndices = {3, 17, 40};
    Game().OnSurvivalLevelClear();
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }, 20 * 60));

    // Each id once, and none of a card dealt: an extra card never repeats one in play.
    const std::vector<int32_t>& unused = Playing().notUsedCardIndices;
    EXPECT_EQ(std::set<int32_t>(unused.begin(), unused.end()).size(), unused.size()) << "an id is listed twice";
    for (const auto* pile : {&Game().listPlayCards, &Game().listStockCards, &Game().listWasteCards})
        for (const CardCtr* card : *pile) {
            if (card->data->type == AppDefine::CardType::Wild) continue;
            const int32_t id = static_cast<int32_t>(card->data->type) * 13 + card->data->number - 1;
            EXPECT_EQ(std::count(unused.begin(), unused.end(), id), 0) << "card " << id << " is dealt and unused";
        }
}

TEST_F(SurvivalGameTest, ClearingTheLastStageFinishesThePlayerBelowThoseStillAlive) {
    StartPlaying();
    Game().myInfo->indexStage = 2;
    Game().OnSurvivalLevelClear();
    EXPECT_FLOAT_EQ(Game().myInfo->hp, 0);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::SURVIVAL_FINISH; }, 60));
    EXPECT_EQ(Mode().info->rank, static_cast<int>(Mode().info->sync.aiStates.aiInfos.size()) + 1);
}

// The last other participant out leaves the player alone: the game ends
// there, the player first.
TEST_F(SurvivalGameTest, TheLastOneAliveEndsTheGameAtTheTop) {
    StartPlaying();
    std::vector<DummyActor*> others;
    for (DummyActor* actor : Game().listActors)
        if (actor != Game().actorPlayer) others.push_back(actor);
    for (size_t i = 0; i + 1 < others.size(); ++i) others[i]->ApplyDamage(1000);
    Frames(2);
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING) << "two still in: play goes on";
    others.back()->ApplyDamage(1000);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::SURVIVAL_FINISH; }, 60));
    EXPECT_EQ(Mode().info->rank, 1);
}

// With the battle result screen: what a Survival game's end reads and how
// its start is counted and logged.
class SurvivalResultTest : public SurvivalGameTest {
protected:
    void AddScreens() override {
        AddInGameSceneBuilder([this](platform::Scene&, InGameMgr& game) { results = BattleResultScreens::Build(game); });
    }
    // The analytics service ready, so the start's events are kept as sent.
    void RecordAnalytics() {
        Vexa_AppHelper& helper = Vexa_AppHelper::Instance();
        helper.Firebase_Init({});
        ASSERT_TRUE(RunUntil([&] { return helper.fbDependencyChecked(); }, 60));
        AppServices::Set(&services);
        platform::analytics::Analytics::Instance().ClearRecords();
    }
    static std::string Param(const char* event, const char* key) {
        const auto events = platform::analytics::Analytics::Instance().Events(event);
        if (events.empty()) return "none";
        const platform::analytics::EventParam* param = events.back().Find(key);
        const std::string* text = param ? std::get_if<std::string>(&param->value) : nullptr;
        return text ? *text : "?";
    }
    BattleResultScreens results;
};

// 20 s alive without a single tap: the result's play time is those 20 s.
TEST_F(SurvivalResultTest, ThePlayTimeIsTheTimeAliveTapOrNot) {
    StartPlaying();
    Frames(20 * 60 + 30);
    Game().TimeOutLoseSurvival(false);
    ASSERT_NE(results.result, nullptr);
    ASSERT_TRUE(RunUntil([&] { return results.result->gameObject().activeInHierarchy(); }, 600));
    EXPECT_EQ(results.result->txtResult1->text(), "Play Time : 20.00");
}

// Each start counts in the run's games and battles and logs how it started:
// the first battle on the device, the next as from the lobby, then New
// Battle on the result screen, which starts the next Survival game.
TEST_F(SurvivalResultTest, EachStartIsCountedAndLoggedWithHowItStarted) {
    RecordAnalytics();
    struct Case {
        const char* name;
        bool newBattle;  // from the result screen's New Battle, else as the lobby starts it
        const char* logged;
        const char* replay;
    };
    const Case cases[] = {
        {"the first battle on the device", false, "basic", "n"},
        {"the next from the lobby", false, "new", "n"},
        {"New Battle on the result screen", true, "restart", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int games = Game().gamePlayCountInSession, battles = Game().battlePlayCountInSession;
        platform::analytics::Analytics::Instance().ClearRecords();
        if (c.newBattle) {
            ASSERT_TRUE(results.result->gameObject().activeInHierarchy());
            results.result->OnClickReplay();
            ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }, 20 * 60))
                << "New Battle started no game";
            EXPECT_FALSE(results.result->gameObject().activeSelf()) << "the result closes once the match is found";
        } else {
            if (results.result->gameObject().activeSelf()) {
                results.result->OnClickClose();  // back to the menu, then a new match
                Frames(30);
            }
            StartPlaying();
        }
        if (HasFatalFailure()) return;
        EXPECT_EQ(Game().gamePlayCountInSession, games + 1);
        EXPECT_EQ(Game().battlePlayCountInSession, battles + 1);
        EXPECT_EQ(Param("play_start_pvp", "start_type"), c.logged);
        EXPECT_EQ(Param("play_start_pvp", "pvp_type"), "ai");
        EXPECT_EQ(Param("play_start", "replay"), c.replay);
        Game().TimeOutLoseSurvival(false);
        ASSERT_TRUE(RunUntil([&] { return results.result->gameObject().activeInHierarchy(); }, 600));
    }
}

// A game left by a crash, with no pause to save it, ends at the next start as
// a flight at the rank it had reached: last of all, or last of those still
// in once others were out (fourth: points won, where last loses some).
TEST_F(SurvivalResultTest, AGameKilledInPlayEndsAsAFlightAtTheNextStart) {
    struct Case {
        const char* name;
        int stillIn;  // participants still in at the kill, the player among them; 0: everyone
    };
    for (const Case& c : {Case{"no one out yet", 0}, Case{"four still in", 4}}) {
        SCOPED_TRACE(c.name);
        StartPlaying();
        if (HasFatalFailure()) return;
        const int participants = static_cast<int>(Game().listActors.size());
        const int rank = c.stillIn == 0 ? participants : c.stillIn;
        int out = 0;
        for (DummyActor* actor : Game().listActors)
            if (actor != Game().actorPlayer && out < participants - rank) {
                actor->ApplyDamage(1000);
                ++out;
            }
        Frames(2);
        PlayACard();
        const int points = Data().GetSurvivalBattlePoint(rank);

        // Killed: no pause, no quit, the scene simply gone.
        Restart();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunUntil([&] { return results.result->gameObject().activeInHierarchy(); }, 600))
            << "no result after the restart";
        ASSERT_NE(points, 0);
        EXPECT_EQ(results.result->Obj_Lose->activeSelf(), points < 0);
        EXPECT_NE(results.result->txtEarnPoint->text().find(">" + std::to_string(points) + "<"), std::string::npos)
            << results.result->txtEarnPoint->text() << " for rank " << rank;
        EXPECT_TRUE(Game().listPlayCards.empty());
        Frames(120);
        results.result->OnClickClose();
        Frames(30);
        // The flight is booked once: the start after it opens no result.
        Restart();
        if (HasFatalFailure()) return;
        Frames(120);
        EXPECT_FALSE(results.result->gameObject().activeInHierarchy()) << "the flight booked twice";
        EXPECT_EQ(Game().NowGameMode, AppDefine::GameMode::None);
    }
}

}  // namespace
