#pragma once
// The one place where the player's statistics change. Every updater applies
// its rule to the device copy (Data_User.Statistics) first, then to the cloud
// copy (Data_User.Cloud_Statistics), each against its own current value, so
// the copies may differ and each keeps its own bests. Game values come from
// the snapshot Data_Playing; nothing here saves: the caller saves the user
// data afterwards. "Larger" and "smaller" are strict: an equal value changes
// nothing.

#include "app/define/AppDefineEnums.h"

class StatisticsManager {
public:
    StatisticsManager() = delete;

    // ---- a classic game won ----
    // Cnt_TotalWon, plus the level-challenge or winning-deal clear count.
    static void AddTotalWon();
    static void UpdateShortestWinningTime();   // stored 0 or a shorter playingTime
    static void UpdateAvgWinningTime();        // Sec_TotalWinningTime += playingTime
    static void UpdateMostCardsLeft();         // stock cards left, when more
    static void UpdateAvgCardsLeft();          // Cnt_TotalCardsLeft += stock cards left
    static void UpdateWonWithoutUndo();        // only when undo was never used
    static void UpdateHighScore();             // stored 0 or a larger score
    static void UpdateAvgScore();              // TotalScore += score
    static void UpdateHighestCardRun();
    static void UpdateHighestOrderedCardRun();
    static void AddWinStreak(AppDefine::GameMode mode);
    static void AddLevelWinStreak();
    static void AddDailyWinStreak();
    static void AddWinningWinStreak();
    static void AddPlayTime();                 // Sec_AccPlayTime += playingTime

    // ---- a classic game given up ----
    static void AddTotalLost();
    static void ResetWinStreak(AppDefine::GameMode mode);
    static void ResetLevelWinStreak();
    static void ResetDailyWinStreak();
    static void ResetWinningWinStreak();

    // ---- themes ----
    static void AddThemeChange();

    // ---- battles ----
    static void AddPvpPlayCount();
    static void AddPvpWonCount();
    static void AddSurvivalPlayCount();
    static void AddBattleTotalWonCount();      // also the battle win streak
    static void AddBattleTotalLoseCount();     // ends the battle win streak
    static void UpdateBattleBestScore(int score);
    static void UpdateBattleBestRank(int rank);   // smaller is better
    static void UpdateBattleBestGrade(int grade);
    static void AddHonorPoint(int points);
    static void AddEarnPlatinumCount();
    static void AddEarnGoldCount();
    static void AddEarnSilverCount();
    static void AddEarnBronzeCount();
    // The new average over the cloud copy's play count, written into both copies.
    static void UpdateSurvivalAvgRank(int rank);
};
