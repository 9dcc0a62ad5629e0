/*
 * Forwards each named total to the games service, which holds the values; nothing is cached here.
 * Getter and setter of a value share one key constant, and a setter's change is sent on only by a
 * later Save.
 */
#include "services/CloudVariables.h"

#include "platform/gamesvc/GamesService.h"

namespace {

platform::gamesvc::GamesService& Games() { return platform::gamesvc::GamesService::Instance(); }

// The second argument is the fallback for a key with no value yet, which makes a first read 0.
int64_t Read(const char* key) { return Games().GetCloudInt(key, 0); }
void Write(const char* key, int64_t value) { Games().SetCloudInt(key, value); }

}  // namespace

int64_t CloudVariables::BattleTotalScore() { return Read(kBattleTotalScore); }
void CloudVariables::SetBattleTotalScore(int64_t value) { Write(kBattleTotalScore, value); }
int64_t CloudVariables::LevelChallengeTotalScore() { return Read(kLevelChallengeTotalScore); }
void CloudVariables::SetLevelChallengeTotalScore(int64_t value) { Write(kLevelChallengeTotalScore, value); }
int64_t CloudVariables::WinningDealTotalScore() { return Read(kWinningDealTotalScore); }
void CloudVariables::SetWinningDealTotalScore(int64_t value) { Write(kWinningDealTotalScore, value); }
int64_t CloudVariables::DailyTotalScore() { return Read(kDailyTotalScore); }
void CloudVariables::SetDailyTotalScore(int64_t value) { Write(kDailyTotalScore, value); }
int64_t CloudVariables::WatchADCount() { return Read(kWatchADCount); }
void CloudVariables::SetWatchADCount(int64_t value) { Write(kWatchADCount, value); }

// Sends the whole set, so one call after several setters is enough.
void CloudVariables::Save() { Games().SaveCloudVariables(); }
