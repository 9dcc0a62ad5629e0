#pragma once
// The statistics counters, kept twice in the user record: the device's copy
// and the cloud copy. All but Cnt_ThemeChangeCount are protected numbers; the
// constructor writes every starting value, so each holds a fresh offset.

#include "app/define/Crypt_Float.h"
#include "app/define/Crypt_Int.h"
#include "app/define/Crypt_Long.h"
#include "app/records/Record.h"

namespace AppDefine {

struct StatisticsData {
    StatisticsData();

    Crypt_Int Cnt_TotalWon;                  // classic games won
    Crypt_Int Cnt_TotalLevelChallengeClear;  // level-challenge clears
    Crypt_Int Cnt_TotalWinningDealClear;     // winning-deal clears
    Crypt_Int Cnt_TotalLost;                 // classic games lost
    Crypt_Int Sec_ShortestWinningTime;       // seconds; 2147483647 until the first win
    Crypt_Long Sec_TotalWinningTime;         // seconds
    Crypt_Long Sec_AccPlayTime;              // seconds
    Crypt_Int Cnt_MostCardsLeft;             // most stock cards left at a win
    Crypt_Long Cnt_TotalCardsLeft;
    Crypt_Int Cnt_WinsWithoutUndo;
    Crypt_Int HighScore;
    Crypt_Long TotalScore;
    Crypt_Int Cnt_HighestCardRun;
    Crypt_Int Cnt_HighestOrderedCardRun;
    Crypt_Int Cnt_CurrentLevelWinStreak;
    Crypt_Int Cnt_LongestLevelWinStreak;
    Crypt_Int Cnt_CurrentDailyWinStreak;
    Crypt_Int Cnt_LongestDailyWinStreak;
    Crypt_Int Cnt_CurrentWinningWinStreak;
    Crypt_Int Cnt_LongestWinningWinStreak;
    Crypt_Int Cnt_Pvp_TotalPlay;
    Crypt_Int Cnt_Pvp_TotalWon;
    Crypt_Int Cnt_Survival_TotalPlay;
    Crypt_Float AVG_Survival_Rank;           // average final Survival rank
    Crypt_Int Cnt_Battle_TotalWon;
    Crypt_Int Cnt_Battle_TotalLose;
    Crypt_Int Cnt_Battle_BestScore;          // highest battle points held after a battle
    Crypt_Int Cnt_Battle_BestRank;           // best weekly rank, smaller is better; 9999 none yet
    Crypt_Int Cnt_Battle_BestGrade;
    Crypt_Int Cnt_Battle_CurrentWinStreak;
    Crypt_Int Cnt_Battle_LongestWinStreak;
    Crypt_Int Cnt_HonorPoint;                // honour points earned at season ends
    Crypt_Int Cnt_Earn_Platinum;             // grades earned at season ends
    Crypt_Int Cnt_Earn_Gold;
    Crypt_Int Cnt_Earn_Silver;
    Crypt_Int Cnt_Earn_Bronze;
    int32_t Cnt_ThemeChangeCount = 0;        // times the theme screen saved a change

    LUMO_RECORD(StatisticsData, "AppDefine.StatisticsData", Cnt_TotalWon, Cnt_TotalLevelChallengeClear,
                Cnt_TotalWinningDealClear, Cnt_TotalLost, Sec_ShortestWinningTime, Sec_TotalWinningTime,
                Sec_AccPlayTime, Cnt_MostCardsLeft, Cnt_TotalCardsLeft, Cnt_WinsWithoutUndo, HighScore, TotalScore,
                Cnt_HighestCardRun, Cnt_HighestOrderedCardRun, Cnt_CurrentLevelWinStreak, Cnt_LongestLevelWinStreak,
                Cnt_CurrentDailyWinStreak, Cnt_LongestDailyWinStreak, Cnt_CurrentWinningWinStreak,
                Cnt_LongestWinningWinStreak, Cnt_Pvp_TotalPlay, Cnt_Pvp_TotalWon, Cnt_Survival_TotalPlay,
                AVG_Survival_Rank, Cnt_Battle_TotalWon, Cnt_Battle_TotalLose, Cnt_Battle_BestScore,
                Cnt_Battle_BestRank, Cnt_Battle_BestGrade, Cnt_Battle_CurrentWinStreak, Cnt_Battle_LongestWinStreak,
                Cnt_HonorPoint, Cnt_Earn_Platinum, Cnt_Earn_Gold, Cnt_Earn_Silver, Cnt_Earn_Bronze,
                Cnt_ThemeChangeCount)
};

}  // namespace AppDefine
