// The battle lobby in the real game scene, headless: the gauge over frames,
// the weekly rank, the season countdown, the locks, the refusals while the
// season clock is not running, a server that cannot be reached and the way to
// the battle rankings.

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/LoadingIcon.h"
#include "platform/core/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/BattleRankBoards.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/battle/Ctr_BattleUI.h"

using namespace ui_test;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

struct OnlineServices : AppServices {
    bool online = true;
    std::vector<std::string> menuMoves;
    bool isInternetConnected() const override { return online; }
    void Log_menu_move(const std::string& menuStatus) override { menuMoves.push_back(menuStatus); }
};

class BattleLobbyTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        // After the boot, whose services facade installs itself.
        AppServices::Set(&services);
        // Four grade bands: 0-99, 100-299, 300-599, 600-999.
        auto& bands = Data().battleConfig.Common.gradeBP;
        bands.clear();
        const int tops[] = {99, 299, 599, 999};
        for (int g = 1; g <= 4; ++g) {
            Config::Battle::GradeBP band;
            band.grade = g;
            band.maxPoint = tops[g - 1];
            bands.push_back(band);
        }
        Lobby().requestWeeklyRank = [this](Ctr_BattleUI::RankAnswer answer) {
            ++rankRequests;
            pendingRank = std::move(answer);
        };
        Lobby().requestWeeklyBoard = [this](std::function<void(bool)> done) {
            ++boardRequests;
            pendingBoard = std::move(done);
        };
        BattleMatchEntry::StartPvp() = [this](BattleMatchEntry::ResultCallback done) {
            ++pvpStarts;
            pvpDone = std::move(done);
        };
        BattleMatchEntry::StartSurvival() = [this](BattleMatchEntry::ResultCallback) { ++survivalStarts; };
    }
    void TearDown() override {
        BattleMatchEntry::StartPvp() = {};
        BattleMatchEntry::StartSurvival() = {};
        ScreensFixture::TearDown();
        AppServices::Set(nullptr);
    }

    Ctr_BattleUI& Lobby() { return *screens.battle.lobby; }
    bool Shown() { return Lobby().gameObject().activeSelf(); }
    void Open() {
        Game().ShowBattleMode();
        Frames(1);
    }
    void Close() {
        Lobby().OnClickClose();
        Frames(1);
    }
    // Starts the season clock as the first weekly board answer would: a
    // season that began a day ago and ends `remainSeconds` from now.
    void StartSeason(double remainSeconds) {
        const int64_t now = platform::Clock::UtcNowUnixMillis();
        const auto end = static_cast<int64_t>(now + remainSeconds * 1000);
        ASSERT_TRUE(BattleSeasonManager::Instance().Initialize(std::to_string(now - 86'400'000),
                                                               std::to_string(end)));
    }
    std::string MiddleToast() { return Common().lbl_MiddleToastMsg ? Common().lbl_MiddleToastMsg->text() : ""; }
    // The countdown's and the period's captions in the player's language.
    static std::string Reset() { return CommonUi::GetLocalizeTextCheckString("KEY_STATISTICS_RESET") + " : "; }
    static std::string Period() { return CommonUi::GetLocalizeTextCheckString("KEY_GAMES_PLAY_TIME") + " : "; }
    float Gauge() { return Lobby().imgGradeExp->fillAmount(); }

    OnlineServices services;
    int rankRequests = 0;
    Ctr_BattleUI::RankAnswer pendingRank;
    int boardRequests = 0;
    std::function<void(bool)> pendingBoard;
    int pvpStarts = 0, survivalStarts = 0;
    BattleMatchEntry::ResultCallback pvpDone;
};

}  // namespace

TEST_F(BattleLobbyTest, TheGaugeFillsAtAFifthPerSecondOncePerShowing) {
    StartSeason(3 * 86'400);
    BattleSeasonManager::Instance().SavePlayBattleSeason();
    // Points in the middle of the first band.
    const int top = Data().battleConfig.Common.gradeBP.front().maxPoint;
    Data().Data_User.BattlePoint.SetNumber((top + 1) / 2);
    const float rate = Data().GetBattlePointRate();
    ASSERT_GT(rate, 0.3f);

    Open();
    EXPECT_EQ(Played("KEY_BATTLE_POPUP_GAUGE_UP"), 1);
    Frames(60);  // one second
    EXPECT_NEAR(Gauge(), 0.2f, 0.01f);
    Frames(60);
    EXPECT_NEAR(Gauge(), std::min(rate, 0.4f), 0.01f);
    Frames(static_cast<int>(rate / 0.2f * 60) + 10);
    EXPECT_FLOAT_EQ(Gauge(), rate);

    // A refresh inside the same showing does not play it again.
    Lobby().RefreshUi();
    Frames(5);
    EXPECT_FLOAT_EQ(Gauge(), rate);
    EXPECT_EQ(Played("KEY_BATTLE_POPUP_GAUGE_UP"), 1);

    // The next showing starts again from 0.
    Close();
    Open();
    EXPECT_LT(Gauge(), 0.05f);
    EXPECT_EQ(Played("KEY_BATTLE_POPUP_GAUGE_UP"), 2);
    Frames(30);
    EXPECT_NEAR(Gauge(), 0.1f, 0.01f);

    // At 0 points the gauge stays empty and makes no sound.
    Close();
    Data().Data_User.BattlePoint.SetNumber(0);
    Open();
    Frames(30);
    EXPECT_FLOAT_EQ(Gauge(), 0);
    EXPECT_EQ(Played("KEY_BATTLE_POPUP_GAUGE_UP"), 2);
}

TEST_F(BattleLobbyTest, GradeBadgePointsAndTheNoticeBadgeGoForGood) {
    StartSeason(3 * 86'400);
    BattleSeasonManager::Instance().SavePlayBattleSeason();
    const auto& bands = Data().battleConfig.Common.gradeBP;
    ASSERT_GE(bands.size(), 2u);
    Data().Data_User.BattlePoint.SetNumber(bands[0].maxPoint + 1);  // the second grade
    EXPECT_EQ(platform::Preferences::GetInt(Keys::SHOW_BATTLE_POPUP), 0);
    Open();
    ASSERT_EQ(Lobby().listGrades.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Lobby().listGrades[i]->activeSelf(), i == 1) << i;
    EXPECT_EQ(Lobby().txtUserPoint->text(), std::to_string(bands[0].maxPoint + 1));
    EXPECT_EQ(platform::Preferences::GetInt(Keys::SHOW_BATTLE_POPUP), 1);
    EXPECT_FALSE(Game().NeedToShowBattleNotice());
    // No battle in the previous season: no last-season button.
    EXPECT_FALSE(Lobby().Obj_LastWeekRankBtn->activeSelf());
}

TEST_F(BattleLobbyTest, TheWeeklyRankReadsTheAnswerOrDashes) {
    StartSeason(3 * 86'400);
    struct Case {
        const char* name;
        bool ok;
        nlohmann::json value;
        const char* shown;
    };
    const Case cases[] = {
        {"a rank", true, {{"rank", 12}, {"score", 300}}, "12"},
        {"a rank as text", true, {{"rank", "7"}}, "7"},
        {"refused", false, nullptr, "--"},
        {"no map", true, nullptr, "--"},
        {"a map without a rank", true, {{"score", 3}}, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rankRequests;
        Open();
        ASSERT_EQ(rankRequests, before + 1);
        EXPECT_EQ(Lobby().txtWeeklyRank->text(), "");
        EXPECT_TRUE(Lobby().loadingIcon->gameObject().activeSelf());
        // One request at a time.
        Lobby().GetUserWeeklyBattleRank();
        EXPECT_EQ(rankRequests, before + 1);
        pendingRank(c.ok, c.value);
        EXPECT_EQ(Lobby().txtWeeklyRank->text(), c.shown);
        EXPECT_FALSE(Lobby().loadingIcon->gameObject().activeSelf());
        Close();
    }
}

TEST_F(BattleLobbyTest, TheCountdownShowsWholeHoursAndMovesToTheNextSeason) {
    const std::pair<long long, const char*> texts[] = {
        {30 * 3600 + 5 * 60 + 9, "30:05:09"}, {51 * 3600, "51:00:00"}, {59, "00:00:59"},
        {3600, "01:00:00"},                   {0, "00:00:00"},          {-5, "00:00:00"},
    };
    for (const auto& [seconds, text] : texts) EXPECT_EQ(Ctr_BattleUI::CountdownText(seconds), text) << seconds;

    StartSeason(30 * 3600 + 5 * 60 + 9.5);
    Open();
    EXPECT_EQ(Lobby().Txt_SeasonReset->text(), Reset() + "<color='#8fea00'>30:05:09</color>");
    Frames(60);
    EXPECT_EQ(Lobby().Txt_SeasonReset->text(), Reset() + "<color='#8fea00'>30:05:08</color>");
    EXPECT_NE(Lobby().Txt_SeasonTime->text().find(Period() + "<color='#8fea00'>"), std::string::npos);
    // Day and month only outside developer mode.
    const std::string start = BattleSeasonManager::Instance().dtCurrentSeasonStartLocalTime().ToString("MM/dd");
    const std::string end = BattleSeasonManager::Instance().dtCurrentSeasonEndLocalTime().ToString("MM/dd");
    EXPECT_EQ(Lobby().Txt_SeasonTime->text(), Period() + "<color='#8fea00'>" + start + "\n~" + end + "</color>");
}

TEST_F(BattleLobbyTest, ASeasonEndingWhileShownReadsZeroThenTheNextSeason) {
    StartSeason(1.5);
    Open();
    EXPECT_EQ(Lobby().Txt_SeasonReset->text(), Reset() + "<color='#8fea00'>00:00:01</color>");
    ASSERT_TRUE(RunUntil([&] { return Lobby().Txt_SeasonReset->text().find("00:00:00") != std::string::npos; }, 90));
    // 0.1 s later the lobby shows the next season (7 days).
    Frames(12);
    EXPECT_TRUE(Shown());
    const auto remain = static_cast<long long>(BattleSeasonManager::Instance().RemainSecondCurrentSeason().TotalSeconds());
    EXPECT_GT(remain, 7 * 86'400 - 2);
    EXPECT_EQ(Lobby().Txt_SeasonReset->text(),
              Reset() + "<color='#8fea00'>" + Ctr_BattleUI::CountdownText(remain) + "</color>");
    const std::string end = BattleSeasonManager::Instance().dtCurrentSeasonEndLocalTime().ToString("MM/dd");
    EXPECT_NE(Lobby().Txt_SeasonTime->text().find("~" + end), std::string::npos);
}

TEST_F(BattleLobbyTest, LockedModesShowTheirTierAndRefuseToStart) {
    StartSeason(3 * 86'400);
    Data().battleConfig.pvp.unlock = 99;
    Data().battleConfig.survival.unlock = 98;
    Open();
    EXPECT_TRUE(Lobby().Obj_PvpLockImg->activeSelf());
    EXPECT_TRUE(Lobby().txtPvpLock->gameObject().activeSelf());
    EXPECT_FALSE(Lobby().txtPvpStatus->gameObject().activeSelf());
    EXPECT_EQ(Lobby().txtPvpLock->text(), "Opens at tier 99");
    EXPECT_EQ(Lobby().txtSurvivalLock->text(), "Opens at tier 98");

    Lobby().OnClickPVP();
    EXPECT_EQ(MiddleToast(), "PvP Battle opens at tier 99.");
    Lobby().OnClickSurvival();
    EXPECT_EQ(MiddleToast(), "Survival Battle opens at tier 98.");
    EXPECT_EQ(pvpStarts + survivalStarts, 0);
    EXPECT_TRUE(Shown());
}

TEST_F(BattleLobbyTest, EveryMatchWaitsForTheSeasonClock) {
    Data().battleConfig.pvp.unlock = 1;
    Data().battleConfig.survival.unlock = 1;
    Data().Data_User.Cloud_Statistics.Cnt_Pvp_TotalWon.SetNumber(3);
    Data().Data_User.Cloud_Statistics.AVG_Survival_Rank.SetNumber(2.5f);
    ASSERT_FALSE(BattleSeasonManager::Instance().Initialized());
    Open();
    EXPECT_EQ(Lobby().txtPvpStatus->text(), "Wins: <color='#fffa1e'>3</color>");
    EXPECT_EQ(Lobby().txtSurvivalStatus->text(), "Average Rank: <color='#fffa1e'>2.50</color>");
    EXPECT_FALSE(Lobby().Obj_PvpLockImg->activeSelf());
    EXPECT_FLOAT_EQ(Lobby().cavgrpPvp->alpha, 0.75f);
    EXPECT_EQ(Lobby().Txt_SeasonTime->text(), "Loading...");
    EXPECT_EQ(Lobby().Txt_SeasonReset->text(), "Loading...");
    Lobby().OnClickPVP();
    EXPECT_EQ(MiddleToast(), "Please try again in a moment.");
    Lobby().OnClickSurvival();
    Lobby().OnClickLastResult();
    EXPECT_EQ(pvpStarts + survivalStarts, 0);

    // The weekly board's answer starts the clock: the entries light up.
    StartSeason(3 * 86'400);
    Frames(2);
    EXPECT_FLOAT_EQ(Lobby().cavgrpPvp->alpha, 1.0f);
    EXPECT_FLOAT_EQ(Lobby().cavgrpSurvival->alpha, 1.0f);
    EXPECT_NE(Lobby().Txt_SeasonReset->text().find("71:59:5"), std::string::npos);

    Game().evt_pvp_start_type = 4;  // a New Battle on the result screen that found no match
    Lobby().OnClickPVP();
    EXPECT_EQ(pvpStarts, 1);
    EXPECT_EQ(Game().evt_pvp_start_type, 2) << "a start from the lobby is logged as one";
    EXPECT_EQ(Played("KEY_BATTLE_POPUP_START"), 1);
    EXPECT_EQ(services.menuMoves, std::vector<std::string>{"battle_1v1"});
    EXPECT_TRUE(Shown());  // under the matching overlay
    pvpDone(0);            // the match starts
    EXPECT_FALSE(Shown());
}

TEST_F(BattleLobbyTest, OfflineTheLobbyClosesAndTheNetworkPopupShows) {
    services.online = false;
    Open();
    EXPECT_FALSE(Shown());
    ASSERT_NE(Game().UI_CheckNetworkPopup, nullptr);
    EXPECT_TRUE(Game().UI_CheckNetworkPopup->activeSelf());
    EXPECT_EQ(rankRequests, 0);
}

// The HUD's and the game menu's battle buttons lead to the lobby, and the
// first showing takes the HUD's battle badge away for good.
TEST_F(BattleLobbyTest, TheBattleButtonsOpenTheLobby) {
    Data().battleConfig.pvp.unlock = 1;  // a mode is open: the badge is due
    auto pressBattle = [](platform::GameObject* slot) {
        ASSERT_NE(slot, nullptr);
        // The battle face, not its locked cover (which is hidden now that the lobby exists).
        for (platform::Button* button : slot->GetComponentsInChildren<platform::Button>()) {
            if (button->gameObject().name() == "Locked") continue;
            ASSERT_TRUE(button->interactable());
            button->Press();
            return;
        }
        FAIL() << "no battle button";
    };
    auto& hud = *screens.hud;
    hud.gameObject().SetActive(true);
    hud.RefreshBottomMenu();
    ASSERT_FALSE(hud.Obj_Battle_Notify.empty());
    EXPECT_TRUE(hud.Obj_Battle_Notify.front()->activeSelf());

    pressBattle(hud.Obj_BattleButton.front());
    Frames(1);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(hud.Obj_Battle_Notify.front()->activeSelf());
    Close();

    auto& menu = *screens.gameMenu;
    menu.gameObject().SetActive(true);
    Frames(1);
    pressBattle(menu.Obj_BattleButton);
    Frames(1);
    EXPECT_TRUE(Shown());
}

// During the tutorial the HUD's battle button opens nothing, and says why.
TEST_F(BattleLobbyTest, TheBattleButtonDuringTheTutorialSaysWhyNothingOpens) {
    Data().battleConfig.pvp.unlock = 1;
    // The game menu is not over the board during the tutorial (it would say so itself).
    if (Game().Obj_PanGamesPopupUi) Game().Obj_PanGamesPopupUi->SetActive(false);
    Frames(1);
    if (Common().isShowMgsPopup()) Common().HideMsgPopup();
    Playing().NowGameMode = AppDefine::GameMode::Tutorial;
    Game().SetNowGameState(InGameMgr::GameState::PLAYING);
    auto& hud = *screens.hud;
    hud.gameObject().SetActive(true);
    hud.RefreshBottomMenu();
    platform::Button* battle = nullptr;
    for (platform::Button* button : hud.Obj_BattleButton.front()->GetComponentsInChildren<platform::Button>())
        if (button->gameObject().name() != "Locked") battle = button;
    ASSERT_NE(battle, nullptr);
    ASSERT_FALSE(Common().isShowMgsPopup());
    battle->Press();
    Frames(1);
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(Common().isShowMgsPopup());
    EXPECT_EQ(Common().lbl_msgText->text(), "You can use this after finishing the tutorial.");
}

// The game menu stays open under the lobby it opened: its battle badge goes
// at the lobby's first showing, as the HUD's does, and stays gone.
TEST_F(BattleLobbyTest, TheGameMenusBattleBadgeGoesWithTheFirstShowing) {
    Data().battleConfig.pvp.unlock = 1;  // a mode is open: the badge is due
    auto& menu = *screens.gameMenu;
    menu.gameObject().SetActive(false);
    menu.gameObject().SetActive(true);
    Frames(1);
    ASSERT_NE(menu.Obj_Battle_Notice, nullptr);
    ASSERT_TRUE(menu.Obj_Battle_Notice->activeInHierarchy());

    menu.OnClickBattle();
    Frames(1);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(menu.gameObject().activeSelf()) << "the menu stays under the lobby";
    EXPECT_FALSE(menu.Obj_Battle_Notice->activeInHierarchy());

    Close();
    Frames(2);
    EXPECT_FALSE(menu.Obj_Battle_Notice->activeInHierarchy());
    menu.gameObject().SetActive(false);
    menu.gameObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(menu.Obj_Battle_Notice->activeInHierarchy());
}

// A weekly board that is refused, or that does not answer within the lobby's
// wait, is told on the season panel with a retry; each tap that needs the
// season then says why it is refused rather than "try again in a moment".
TEST_F(BattleLobbyTest, AServerThatCannotBeReachedIsToldWithARetry) {
    Data().battleConfig.pvp.unlock = 1;
    Data().battleConfig.survival.unlock = 1;
    const std::string unreachable = "The battle server cannot be reached.";
    struct Case {
        const char* name;
        bool refused;  // answered at once with a failure; else never answered
    };
    const Case cases[] = {{"refused at once", true}, {"never answered", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = boardRequests;
        Open();
        ASSERT_EQ(boardRequests, before + 1);
        if (c.refused) {
            pendingBoard(false);
        } else {
            Frames(static_cast<int>((Ctr_BattleUI::kSeasonWaitSeconds - 1) * 60));
            EXPECT_EQ(Lobby().Txt_SeasonTime->text(), "Loading...") << "still within the wait";
            EXPECT_FALSE(Lobby().Obj_RetryBtn->activeInHierarchy());
            Frames(70);
        }
        EXPECT_EQ(Lobby().Txt_SeasonTime->text(), unreachable);
        EXPECT_EQ(Lobby().Txt_SeasonReset->text(), "");
        EXPECT_TRUE(Lobby().Obj_RetryBtn->activeInHierarchy());
        const std::pair<const char*, void (Ctr_BattleUI::*)()> taps[] = {
            {"PvP", &Ctr_BattleUI::OnClickPVP},
            {"Survival", &Ctr_BattleUI::OnClickSurvival},
            {"last season", &Ctr_BattleUI::OnClickLastResult},
            {"ranking", &Ctr_BattleUI::OnClickRanking},
        };
        for (const auto& [name, tap] : taps) {
            Common().ShowMiddleToastMSG("");
            (Lobby().*tap)();
            EXPECT_EQ(MiddleToast(), unreachable) << name;
        }
        EXPECT_EQ(pvpStarts + survivalStarts, 0);
        Close();
    }

    // A retry asks again and waits again; the answer lights the lobby.
    Open();
    pendingBoard(false);
    const int before = boardRequests;
    Click(Lobby().Obj_RetryBtn);
    EXPECT_EQ(boardRequests, before + 1);
    EXPECT_EQ(Lobby().Txt_SeasonTime->text(), "Loading...");
    EXPECT_FALSE(Lobby().Obj_RetryBtn->activeInHierarchy());
    StartSeason(3 * 86'400);
    pendingBoard(true);
    Frames(2);
    EXPECT_FLOAT_EQ(Lobby().cavgrpPvp->alpha, 1.0f);
    EXPECT_FALSE(Lobby().Obj_RetryBtn->activeInHierarchy());
    EXPECT_NE(Lobby().Txt_SeasonReset->text().find("71:59:5"), std::string::npos);
    Lobby().OnClickPVP();
    EXPECT_EQ(pvpStarts, 1);
}

// Out of the box no leaderboard is set: the lobby's own request to the battle
// boards is refused at once, and the lobby says so.
TEST_F(BattleLobbyTest, WithNoServerSetTheLobbySaysItCannotBeReached) {
    BattleRankBoards::Instance().Reset();
    Lobby().requestWeeklyBoard = [](std::function<void(bool)> done) {
        BattleRankBoards::Instance().RefreshBattleWeekRank(std::move(done));
    };
    Open();
    Frames(2);
    EXPECT_EQ(Lobby().Txt_SeasonTime->text(), "The battle server cannot be reached.");
    EXPECT_TRUE(Lobby().Obj_RetryBtn->activeInHierarchy());
}
