/*
 * Applies the results of games to the player's statistics, which exist twice: a device copy and a
 * cloud copy. Each update takes its input from the game just played or from an argument, then runs
 * one small rule on both copies through Both. The rules add to a counter, keep a best value, or
 * extend or reset a streak. Methods that read the finished game must run while its data is still
 * loaded, and the survival average relies on a play count raised earlier.
 */
#include "play/StatisticsManager.h"

#include <cstdint>

#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"

namespace {

using AppDefine::Crypt_Int;
using AppDefine::Crypt_Long;
using AppDefine::GameMode;
using AppDefine::StatisticsData;

AppDefine::UserGameData& User() { return AppDataMgr::Instance().Data_User; }

// The game just played; null before the data load (then the game updaters do nothing).
const AppDefine::GamePlayingData* Playing() { return AppDataMgr::Instance().Data_Playing.get(); }

// The rule, on the device copy first and then on the cloud copy.
template <class Fn>
void Both(Fn fn) {
    // The rule runs twice, so it must not use up or change what it captured. Each copy is compared
    // with its own stored value: with bests of 10 on the device and 20 in the cloud, a result of
    // 15 raises only the device copy.
    fn(User().Statistics);
    fn(User().Cloud_Statistics);
}

// The counter's type picks the overload; running totals such as play time and score use the 64-bit
// one.
void Add(Crypt_Int& counter, int32_t amount) { counter.SetNumber(counter.Number() + amount); }
void Add(Crypt_Long& counter, int64_t amount) { counter.SetNumber(counter.Number() + amount); }

// An equal value writes nothing, and a best of 0 stays until something above 0 arrives.
void RaiseTo(Crypt_Int& best, int32_t value) {
    if (value > best.Number()) best.SetNumber(value);
}

// current + 1, and the longest follows it when it is beaten.
void AddStreak(Crypt_Int& current, Crypt_Int& longest) {
    // The current streak must grow first, since the longest is compared with the new value. From
    // current 4 and longest 4 both become 5; from current 1 and longest 5 the result is 2 and 5.
    Add(current, 1);
    RaiseTo(longest, current.Number());
}

int32_t StockLeft(const AppDefine::GamePlayingData& game) { return static_cast<int32_t>(game.stockCards.size()); }

}  // namespace

// ---- a classic game won ----

void StatisticsManager::AddTotalWon() {
    // Without a loaded game the mode falls back to None, so the win still counts in the total but
    // in neither per-mode counter.
    const auto* game = Playing();
    const GameMode mode = game ? game->NowGameMode : GameMode::None;
    Both([mode](StatisticsData& s) {
        Add(s.Cnt_TotalWon, 1);
        if (mode == GameMode::LevelChallenge) Add(s.Cnt_TotalLevelChallengeClear, 1);
        if (mode == GameMode::WinningDeal) Add(s.Cnt_TotalWinningDealClear, 1);
    });
}

void StatisticsManager::UpdateShortestWinningTime() {
    const auto* game = Playing();
    if (!game) return;
    const int32_t time = game->playingTime;
    Both([time](StatisticsData& s) {
        // A stored 0 means no win has been timed yet, so the first time is taken as it is. With 0
        // stored, 95 becomes the record; a later 120 leaves it and 80 replaces it.
        const int32_t stored = s.Sec_ShortestWinningTime.Number();
        if (stored == 0 || time < stored) s.Sec_ShortestWinningTime.SetNumber(time);
    });
}

// Only the sum of winning times is kept here; the average itself is not stored. The cards-left and
// score averages work the same way.
void StatisticsManager::UpdateAvgWinningTime() {
    const auto* game = Playing();
    if (!game) return;
    const int64_t time = game->playingTime;
    Both([time](StatisticsData& s) { Add(s.Sec_TotalWinningTime, time); });
}

void StatisticsManager::UpdateMostCardsLeft() {
    const auto* game = Playing();
    if (!game) return;
    const int32_t left = StockLeft(*game);
    Both([left](StatisticsData& s) { RaiseTo(s.Cnt_MostCardsLeft, left); });
}

void StatisticsManager::UpdateAvgCardsLeft() {
    const auto* game = Playing();
    if (!game) return;
    const int64_t left = StockLeft(*game);
    Both([left](StatisticsData& s) { Add(s.Cnt_TotalCardsLeft, left); });
}

void StatisticsManager::UpdateWonWithoutUndo() {
    const auto* game = Playing();
    // A single undo in the game is enough to leave the counter alone.
    if (!game || game->countUseUndo != 0) return;
    Both([](StatisticsData& s) { Add(s.Cnt_WinsWithoutUndo, 1); });
}

void StatisticsManager::UpdateHighScore() {
    const auto* game = Playing();
    if (!game) return;
    const int32_t score = game->score;
    Both([score](StatisticsData& s) {
        // Unlike RaiseTo, a stored 0 counts as no score yet, so a first score below zero is
        // recorded too: -50 replaces 0, and a later -20 replaces -50.
        const int32_t stored = s.HighScore.Number();
        if (stored == 0 || score > stored) s.HighScore.SetNumber(score);
    });
}

void StatisticsManager::UpdateAvgScore() {
    const auto* game = Playing();
    if (!game) return;
    const int64_t score = game->score;
    Both([score](StatisticsData& s) { Add(s.TotalScore, score); });
}

void StatisticsManager::UpdateHighestCardRun() {
    const auto* game = Playing();
    if (!game) return;
    const int32_t run = game->HighestCardRun();
    Both([run](StatisticsData& s) { RaiseTo(s.Cnt_HighestCardRun, run); });
}

void StatisticsManager::UpdateHighestOrderedCardRun() {
    const auto* game = Playing();
    if (!game) return;
    const int32_t run = game->HighestOrderedCardRun();
    Both([run](StatisticsData& s) { RaiseTo(s.Cnt_HighestOrderedCardRun, run); });
}

// Each of the three classic modes has its own streak, so a win in one leaves the others as they
// are. Other modes change nothing here; battle streaks are kept in AddBattleTotalWonCount and
// AddBattleTotalLoseCount.
void StatisticsManager::AddWinStreak(GameMode mode) {
    switch (mode) {
    case GameMode::WinningDeal: AddWinningWinStreak(); break;
    case GameMode::LevelChallenge: AddLevelWinStreak(); break;
    case GameMode::DailyChallenge: AddDailyWinStreak(); break;
    default: break;
    }
}

void StatisticsManager::AddLevelWinStreak() {
    Both([](StatisticsData& s) { AddStreak(s.Cnt_CurrentLevelWinStreak, s.Cnt_LongestLevelWinStreak); });
}

void StatisticsManager::AddDailyWinStreak() {
    Both([](StatisticsData& s) { AddStreak(s.Cnt_CurrentDailyWinStreak, s.Cnt_LongestDailyWinStreak); });
}

void StatisticsManager::AddWinningWinStreak() {
    Both([](StatisticsData& s) { AddStreak(s.Cnt_CurrentWinningWinStreak, s.Cnt_LongestWinningWinStreak); });
}

void StatisticsManager::AddPlayTime() {
    const auto* game = Playing();
    if (!game) return;
    const int64_t time = game->playingTime;
    Both([time](StatisticsData& s) { Add(s.Sec_AccPlayTime, time); });
}

// ---- a classic game given up ----

void StatisticsManager::AddTotalLost() {
    Both([](StatisticsData& s) { Add(s.Cnt_TotalLost, 1); });
}

// Only the current streak of the given mode drops to 0; the longest one stays as the record.
void StatisticsManager::ResetWinStreak(GameMode mode) {
    switch (mode) {
    case GameMode::WinningDeal: ResetWinningWinStreak(); break;
    case GameMode::LevelChallenge: ResetLevelWinStreak(); break;
    case GameMode::DailyChallenge: ResetDailyWinStreak(); break;
    default: break;
    }
}

void StatisticsManager::ResetLevelWinStreak() {
    Both([](StatisticsData& s) { s.Cnt_CurrentLevelWinStreak.SetNumber(0); });
}

void StatisticsManager::ResetDailyWinStreak() {
    Both([](StatisticsData& s) { s.Cnt_CurrentDailyWinStreak.SetNumber(0); });
}

void StatisticsManager::ResetWinningWinStreak() {
    Both([](StatisticsData& s) { s.Cnt_CurrentWinningWinStreak.SetNumber(0); });
}

// ---- themes ----

void StatisticsManager::AddThemeChange() {
    Both([](StatisticsData& s) { ++s.Cnt_ThemeChangeCount; });
}

// ---- battles ----

void StatisticsManager::AddPvpPlayCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Pvp_TotalPlay, 1); });
}

void StatisticsManager::AddPvpWonCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Pvp_TotalWon, 1); });
}

void StatisticsManager::AddSurvivalPlayCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Survival_TotalPlay, 1); });
}

void StatisticsManager::AddBattleTotalWonCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Battle_TotalWon, 1); });
    // Battles share one streak, separate from the classic modes' streaks.
    Both([](StatisticsData& s) { AddStreak(s.Cnt_Battle_CurrentWinStreak, s.Cnt_Battle_LongestWinStreak); });
}

void StatisticsManager::AddBattleTotalLoseCount() {
    Both([](StatisticsData& s) {
        Add(s.Cnt_Battle_TotalLose, 1);
        s.Cnt_Battle_CurrentWinStreak.SetNumber(0);
    });
}

void StatisticsManager::UpdateBattleBestScore(int score) {
    Both([score](StatisticsData& s) { RaiseTo(s.Cnt_Battle_BestScore, score); });
}

// A lower number is the better rank, so the comparison runs opposite to RaiseTo: with 5 stored,
// rank 3 replaces it and rank 7 does not.
void StatisticsManager::UpdateBattleBestRank(int rank) {
    Both([rank](StatisticsData& s) {
        if (rank < s.Cnt_Battle_BestRank.Number()) s.Cnt_Battle_BestRank.SetNumber(rank);
    });
}

void StatisticsManager::UpdateBattleBestGrade(int grade) {
    Both([grade](StatisticsData& s) { RaiseTo(s.Cnt_Battle_BestGrade, grade); });
}

void StatisticsManager::AddHonorPoint(int points) {
    // Holding the user data by reference lets the second log line show the values after the
    // change.
    auto& user = User();
    Debug::LogErrorFormat("명예점수 추가 {0} Before statistics:{1} Cloud:{2}", points,
                          user.Statistics.Cnt_HonorPoint.Number(), user.Cloud_Statistics.Cnt_HonorPoint.Number());
    Both([points](StatisticsData& s) { Add(s.Cnt_HonorPoint, points); });
    Debug::LogErrorFormat("명예점수 추가 {0} After statistics:{1} Cloud:{2}", points,
                          user.Statistics.Cnt_HonorPoint.Number(), user.Cloud_Statistics.Cnt_HonorPoint.Number());
}

void StatisticsManager::AddEarnPlatinumCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Earn_Platinum, 1); });
}

void StatisticsManager::AddEarnGoldCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Earn_Gold, 1); });
}

void StatisticsManager::AddEarnSilverCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Earn_Silver, 1); });
}

void StatisticsManager::AddEarnBronzeCount() {
    Both([](StatisticsData& s) { Add(s.Cnt_Earn_Bronze, 1); });
}

// Extends a running mean without storing the sum: the old average times n - 1 gives back the
// earlier total. With n = 4, an average of 2.0 and a new rank of 6, the result is (2.0 * 3 + 6) /
// 4 = 3.0. The play count must be raised before this call, or the old average gets too little
// weight.
void StatisticsManager::UpdateSurvivalAvgRank(int rank) {
    // The play count already includes the game just finished: it is counted
    // when a Survival game starts. Only the cloud copy's average is used.
    auto& user = User();
    const int32_t n = user.Cloud_Statistics.Cnt_Survival_TotalPlay.Number();
    float average = static_cast<float>(rank);
    // With a count of 0 or 1 there is no earlier game to weigh in, so the new rank is the average.
    if (n >= 2) {
        const float previous = user.Cloud_Statistics.AVG_Survival_Rank.Number();
        average = (previous * static_cast<float>(n - 1) + static_cast<float>(rank)) / static_cast<float>(n);
    }
    // Both is not used here, because the device copy takes the cloud result instead of averaging
    // its own history.
    user.Statistics.AVG_Survival_Rank.SetNumber(average);
    user.Cloud_Statistics.AVG_Survival_Rank.SetNumber(average);
}
