#pragma once
// The five integers the game keeps in the games service's cloud save, each
// under its own key (0 until first written). A write changes the local copy
// only; Save sends the set. Signed out, reads answer 0 and writes are dropped.

#include <cstdint>

class CloudVariables {
public:
    static int64_t BattleTotalScore();
    static void SetBattleTotalScore(int64_t value);
    static int64_t LevelChallengeTotalScore();
    static void SetLevelChallengeTotalScore(int64_t value);
    static int64_t WinningDealTotalScore();
    static void SetWinningDealTotalScore(int64_t value);
    static int64_t DailyTotalScore();
    static void SetDailyTotalScore(int64_t value);
    // Rewarded ads granted while signed in.
    static int64_t WatchADCount();
    static void SetWatchADCount(int64_t value);

    static void Save();

    static constexpr const char* kBattleTotalScore = "BattleTotalScore";
    static constexpr const char* kLevelChallengeTotalScore = "LevelChallengeTotalScore";
    static constexpr const char* kWinningDealTotalScore = "WinningDealTotalScore";
    static constexpr const char* kDailyTotalScore = "DailyTotalScore";
    static constexpr const char* kWatchADCount = "WatchADCount";
};
