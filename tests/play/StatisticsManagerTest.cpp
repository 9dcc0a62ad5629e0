// The statistics updaters: each rule applied to the device copy and to the
// cloud copy against its own value, strict comparisons, and the event tables
// of a win, a loss and a battle.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "app/data/AppDataMgr.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "play/StatisticsManager.h"
#include "support/LogCapture.h"

namespace {

using AppDefine::GameMode;
using AppDefine::StatisticsData;

// The updaters are static and take their input from the AppDataMgr singleton, so the fixture
// prepares that singleton and the tests read the outcome back through Device() and Cloud(). The
// singleton outlives a single test, which is why SetUp() resets it through Fresh().
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Random::Seed(11);
        engine = std::make_unique<platform::Engine>();
        Fresh();
    }
    // A new player record and a new game, for each case of a table.
    void Fresh() {
        // Both copies are members of Data_User, so this one assignment resets device and cloud
        // together.
        AppDataMgr::Instance().Data_User = AppDefine::UserGameData{};
        // The previous game is destroyed here: a reference got from Game() before this line
        // dangles afterwards, so the tests call Game() again after each Fresh().
        AppDataMgr::Instance().Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
    }
    void TearDown() override { engine.reset(); }

    AppDefine::GamePlayingData& Game() { return *AppDataMgr::Instance().Data_Playing; }
    StatisticsData& Device() { return AppDataMgr::Instance().Data_User.Statistics; }
    StatisticsData& Cloud() { return AppDataMgr::Instance().Data_User.Cloud_Statistics; }

    // The cards are default-built because only their number matters here: a stock of 5 counts as 5
    // cards left. Clearing first makes the call set the size instead of adding to it.
    void SetStock(int cards) {
        Game().stockCards.clear();
        for (int i = 0; i < cards; ++i) Game().stockCards.push_back(std::make_shared<AppDefine::CardData>());
    }

    std::unique_ptr<platform::Engine> engine;
};

// Sets the same counter of both copies.
void SetBoth(StatisticsData& device, StatisticsData& cloud, AppDefine::Crypt_Int StatisticsData::*field, int d,
             int c) {
    (device.*field).SetNumber(d);
    (cloud.*field).SetNumber(c);
}

// Each row stores a value in both copies, shapes the game, runs one updater and compares both
// results. The copies mostly start apart, which shows that each is compared with its own value: a
// time of 60 leaves a stored 60 alone but lowers a stored 80 to 60.
TEST_F(StatisticsTest, BestValuesAreStrictAndEachCopyKeepsItsOwn) {
    using Field = AppDefine::Crypt_Int StatisticsData::*;
    struct Case {
        const char* name;
        Field field;
        int device, cloud;            // stored before
        std::function<void(AppDefine::GamePlayingData&)> game;
        void (*update)();
        int wantDevice, wantCloud;
    };
    // The rows sit on the edges. A stored 0 counts as no shortest time yet, so 95 replaces it
    // although 95 is not less than 0. In the card run row four entries give a run of 3, which
    // beats the device's 2 and equals the cloud's 3.
    const Case cases[] = {
        {"fresh shortest time is beaten by any time", &StatisticsData::Sec_ShortestWinningTime, INT_MAX, INT_MAX,
         [](auto& g) { g.playingTime = 95; }, &StatisticsManager::UpdateShortestWinningTime, 95, 95},
        {"stored 0 shortest time is replaced", &StatisticsData::Sec_ShortestWinningTime, 0, 40,
         [](auto& g) { g.playingTime = 95; }, &StatisticsManager::UpdateShortestWinningTime, 95, 40},
        {"equal shortest time changes nothing", &StatisticsData::Sec_ShortestWinningTime, 60, 80,
         [](auto& g) { g.playingTime = 60; }, &StatisticsManager::UpdateShortestWinningTime, 60, 60},
        {"one second less replaces it", &StatisticsData::Sec_ShortestWinningTime, 60, 59,
         [](auto& g) { g.playingTime = 59; }, &StatisticsManager::UpdateShortestWinningTime, 59, 59},
        {"first score 0 leaves the high score 0", &StatisticsData::HighScore, 0, 0,
         [](auto& g) { g.score = 0; }, &StatisticsManager::UpdateHighScore, 0, 0},
        {"a later 120 sets the high score", &StatisticsData::HighScore, 0, 500,
         [](auto& g) { g.score = 120; }, &StatisticsManager::UpdateHighScore, 120, 500},
        {"equal high score changes nothing", &StatisticsData::HighScore, 120, 119,
         [](auto& g) { g.score = 120; }, &StatisticsManager::UpdateHighScore, 120, 120},
        {"most cards left only when more", &StatisticsData::Cnt_MostCardsLeft, 3, 7,
         [](auto&) {}, &StatisticsManager::UpdateMostCardsLeft, 5, 7},
        {"highest card run only when longer", &StatisticsData::Cnt_HighestCardRun, 2, 3,
         [](auto& g) { g.cardRunHistory = {{4, 5, 6, 7}}; }, &StatisticsManager::UpdateHighestCardRun, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: Fresh() replaces the record and the game, so it would wipe a stock or
        // counters set before it.
        Fresh();
        SetStock(5);
        SetBoth(Device(), Cloud(), c.field, c.device, c.cloud);
        c.game(Game());
        c.update();
        EXPECT_EQ((Device().*c.field).Number(), c.wantDevice);
        EXPECT_EQ((Cloud().*c.field).Number(), c.wantCloud);
    }
}

// The averages are kept as running totals, so a win adds its amount to what is stored: the score
// of 5400 turns 1000 into 6400 on the device and 3000 into 8400 in the cloud.
TEST_F(StatisticsTest, AWinAddsTotalsToBothCopies) {
    Game().playingTime = 100;
    Game().score = 5400;
    SetStock(4);
    Device().TotalScore.SetNumber(1000);
    Cloud().TotalScore.SetNumber(3000);
    StatisticsManager::UpdateAvgWinningTime();
    StatisticsManager::UpdateAvgCardsLeft();
    StatisticsManager::UpdateAvgScore();
    StatisticsManager::AddPlayTime();
    for (StatisticsData* s : {&Device(), &Cloud()}) {
        EXPECT_EQ(s->Sec_TotalWinningTime.Number(), 100);
        EXPECT_EQ(s->Cnt_TotalCardsLeft.Number(), 4);
        EXPECT_EQ(s->Sec_AccPlayTime.Number(), 100);
    }
    EXPECT_EQ(Device().TotalScore.Number(), 6400);
    EXPECT_EQ(Cloud().TotalScore.Number(), 8400);
}

TEST_F(StatisticsTest, TotalWonCountsTheModeClearsOnlyForTheirModes) {
    struct Case {
        GameMode mode;
        int level, winning;
    };
    const Case cases[] = {
        {GameMode::LevelChallenge, 1, 0},
        {GameMode::WinningDeal, 0, 1},
        {GameMode::DailyChallenge, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Fresh();
        // AddTotalWon() takes the mode from the current game, not from an argument.
        Game().NowGameMode = c.mode;
        StatisticsManager::AddTotalWon();
        for (StatisticsData* s : {&Device(), &Cloud()}) {
            EXPECT_EQ(s->Cnt_TotalWon.Number(), 1);
            EXPECT_EQ(s->Cnt_TotalLevelChallengeClear.Number(), c.level);
            EXPECT_EQ(s->Cnt_TotalWinningDealClear.Number(), c.winning);
        }
    }
}

// Both calls work on the same record, so the final 1 also shows that the win with an undo added
// nothing.
TEST_F(StatisticsTest, AWinWithUndoIsNotAWinWithoutUndo) {
    Game().countUseUndo = 1;
    StatisticsManager::UpdateWonWithoutUndo();
    EXPECT_EQ(Device().Cnt_WinsWithoutUndo.Number(), 0);
    Game().countUseUndo = 0;
    StatisticsManager::UpdateWonWithoutUndo();
    EXPECT_EQ(Device().Cnt_WinsWithoutUndo.Number(), 1);
    EXPECT_EQ(Cloud().Cnt_WinsWithoutUndo.Number(), 1);
}

// Three wins per mode bring each streak to 3. The reset then clears the current level streak
// alone, and the longest stays as the record that later streaks are measured against.
TEST_F(StatisticsTest, ALevelLossResetsOnlyTheLevelStreakAndKeepsEveryLongest) {
    for (int i = 0; i < 3; ++i) {
        StatisticsManager::AddWinStreak(GameMode::LevelChallenge);
        StatisticsManager::AddWinStreak(GameMode::DailyChallenge);
        StatisticsManager::AddWinStreak(GameMode::WinningDeal);
    }
    StatisticsManager::AddWinStreak(GameMode::Tutorial);  // no streak of its own
    StatisticsManager::ResetWinStreak(GameMode::LevelChallenge);
    for (StatisticsData* s : {&Device(), &Cloud()}) {
        EXPECT_EQ(s->Cnt_CurrentLevelWinStreak.Number(), 0);
        EXPECT_EQ(s->Cnt_LongestLevelWinStreak.Number(), 3);
        EXPECT_EQ(s->Cnt_CurrentDailyWinStreak.Number(), 3);
        EXPECT_EQ(s->Cnt_CurrentWinningWinStreak.Number(), 3);
    }
    // A new streak beats the longest only once it is longer.
    for (int i = 0; i < 3; ++i) StatisticsManager::AddLevelWinStreak();
    // The reset put the current streak at 0, so three wins only equal the stored 3; the fourth
    // gives 4 and replaces it.
    EXPECT_EQ(Device().Cnt_LongestLevelWinStreak.Number(), 3);
    StatisticsManager::AddLevelWinStreak();
    EXPECT_EQ(Device().Cnt_LongestLevelWinStreak.Number(), 4);
}

// The loss has to come last: two wins carry the streak to 2, then the loss clears the current one
// while the longest keeps 2.
TEST_F(StatisticsTest, ABattleDrawCountsAsALossAndEndsTheWinStreak) {
    StatisticsManager::AddBattleTotalWonCount();
    StatisticsManager::AddBattleTotalWonCount();
    StatisticsManager::AddBattleTotalLoseCount();
    for (StatisticsData* s : {&Device(), &Cloud()}) {
        EXPECT_EQ(s->Cnt_Battle_TotalWon.Number(), 2);
        EXPECT_EQ(s->Cnt_Battle_TotalLose.Number(), 1);
        EXPECT_EQ(s->Cnt_Battle_CurrentWinStreak.Number(), 0);
        EXPECT_EQ(s->Cnt_Battle_LongestWinStreak.Number(), 2);
    }
}

// The steps share one record, so each builds on those before it. A lower rank is better (12 stays
// against 15, then gives way to 3), while a higher grade or score is better.
TEST_F(StatisticsTest, BattleBestsKeepTheBetterValue) {
    struct Step {
        void (*update)(int);
        int value;
        int wantRank, wantGrade, wantScore;
    };
    const Step steps[] = {
        {&StatisticsManager::UpdateBattleBestRank, 12, 12, 0, 0},
        {&StatisticsManager::UpdateBattleBestRank, 15, 12, 0, 0},
        {&StatisticsManager::UpdateBattleBestRank, 3, 3, 0, 0},
        {&StatisticsManager::UpdateBattleBestGrade, 3, 3, 3, 0},
        {&StatisticsManager::UpdateBattleBestGrade, 2, 3, 3, 0},
        {&StatisticsManager::UpdateBattleBestScore, 450, 3, 3, 450},
        {&StatisticsManager::UpdateBattleBestScore, 450, 3, 3, 450},
    };
    // A fresh record holds a rank worse than those in the table, so the first one, 12, is taken.
    // An assertion stops the test here because the steps depend on it.
    ASSERT_EQ(Device().Cnt_Battle_BestRank.Number(), 9999);
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        s.update(s.value);
        for (StatisticsData* st : {&Device(), &Cloud()}) {
            EXPECT_EQ(st->Cnt_Battle_BestRank.Number(), s.wantRank);
            EXPECT_EQ(st->Cnt_Battle_BestGrade.Number(), s.wantGrade);
            EXPECT_EQ(st->Cnt_Battle_BestScore.Number(), s.wantScore);
        }
    }
}

// The play count must be raised before the average is updated, as the new play is part of it: the
// first rank gives 4 / 1 = 4, the second (4 * 1 + 2) / 2 = 3.
TEST_F(StatisticsTest, SurvivalAverageUsesTheCloudPlayCountAndWritesBothCopies) {
    Device().AVG_Survival_Rank.SetNumber(9.0f);  // never read
    StatisticsManager::AddSurvivalPlayCount();
    StatisticsManager::UpdateSurvivalAvgRank(4);
    EXPECT_NEAR(Cloud().AVG_Survival_Rank.Number(), 4.0f, 0.01f);
    EXPECT_NEAR(Device().AVG_Survival_Rank.Number(), 4.0f, 0.01f);
    StatisticsManager::AddSurvivalPlayCount();
    StatisticsManager::UpdateSurvivalAvgRank(2);
    EXPECT_NEAR(Cloud().AVG_Survival_Rank.Number(), 3.0f, 0.01f);
    EXPECT_NEAR(Device().AVG_Survival_Rank.Number(), 3.0f, 0.01f);
}

TEST_F(StatisticsTest, HonourPointsAreLoggedBeforeAndAfter) {
    LogCapture log;
    // Different starting points tell the copies apart in the messages: 0 and 10 before, 25 and 35
    // after.
    Cloud().Cnt_HonorPoint.SetNumber(10);
    StatisticsManager::AddHonorPoint(25);
    EXPECT_EQ(Device().Cnt_HonorPoint.Number(), 25);
    EXPECT_EQ(Cloud().Cnt_HonorPoint.Number(), 35);
    EXPECT_TRUE(log.HasError("명예점수 추가 25 Before statistics:0 Cloud:10")) << log.All();
    EXPECT_TRUE(log.HasError("명예점수 추가 25 After statistics:25 Cloud:35")) << log.All();
}

TEST_F(StatisticsTest, SeasonMedalsThemeChangesAndCountsEachAddOne) {
    StatisticsManager::AddEarnPlatinumCount();
    StatisticsManager::AddEarnGoldCount();
    StatisticsManager::AddEarnSilverCount();
    StatisticsManager::AddEarnBronzeCount();
    StatisticsManager::AddThemeChange();
    StatisticsManager::AddPvpPlayCount();
    StatisticsManager::AddPvpWonCount();
    StatisticsManager::AddTotalLost();
    for (StatisticsData* s : {&Device(), &Cloud()}) {
        EXPECT_EQ(s->Cnt_Earn_Platinum.Number() + s->Cnt_Earn_Gold.Number() + s->Cnt_Earn_Silver.Number() +
                      s->Cnt_Earn_Bronze.Number(),
                  4);
        // Read directly, with no Number(), unlike the counters around it.
        EXPECT_EQ(s->Cnt_ThemeChangeCount, 1);
        EXPECT_EQ(s->Cnt_Pvp_TotalPlay.Number(), 1);
        EXPECT_EQ(s->Cnt_Pvp_TotalWon.Number(), 1);
        EXPECT_EQ(s->Cnt_TotalLost.Number(), 1);
    }
}

}  // namespace
