// Tier from experience, battle grade and progress from battle points, battle
// rewards from the battle configuration, mode unlocks and daily trophies.

#include <algorithm>
#include <map>
#include <utility>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/util/Debug.h"
#include "platform/core/Clock.h"

namespace {

// The key the season clock gives: its own when it exists, else that of an
// uninitialised clock (the zero date).
std::string CurrentSeasonKey() {
    if (BattleSeasonManager::isExist()) return BattleSeasonManager::Instance().CurrentSeasonEndTimeString();
    return BattleSeasonManager::SeasonKey(platform::DateTime());
}

// Shared by adding and setting points. A result below zero is stored as 0, and the time of the
// change is recorded with it. The season key and the saving are left to the caller.
void StampBattlePoint(AppDefine::UserGameData& user, int point) {
    user.BattlePoint.SetNumber(point < 0 ? 0 : point);
    user.BattlePointTicks.SetNumber(platform::Clock::UtcNowTicks());
}

}  // namespace

// Rows must rise by absolute_max_exp, and that limit is exclusive: with levels 1 and 2 ending at
// 100 and 250, 99 gives level 1 and 100 gives level 2. From 250 up the last level holds. Negative
// experience gives the first level, and an empty table gives 0.
int AppDataMgr::NowUserTier() const {
    const auto& rows = TableDataList_Tier;
    if (rows.empty()) return 0;
    const int exp = Data_User.Tier_Exp.Number();
    if (exp >= rows.back().absolute_max_exp) return rows.back().level;
    int lowerBound = 0;
    for (const auto& row : rows) {
        if (row.absolute_max_exp <= exp) continue;
        if (exp >= lowerBound) return row.level;
        lowerBound = row.absolute_max_exp;
    }
    return rows.front().level;
}

int AppDataMgr::NowUserBattleGrade() const { return GetBattleGrade(Data_User.BattlePoint.Number()); }

// Here maxPoint is inclusive, unlike the tier limits: with bands ending at 99 and 199, 99 is in
// the first and 100 in the second. Points above the last band keep its grade.
int AppDataMgr::GetBattleGrade(int battlePoint) const {
    const auto& bands = battleConfig.Common.gradeBP;
    if (bands.empty()) return 0;
    // Below zero is below every band: the lowest grade, not the highest.
    if (battlePoint < 0) return bands.front().grade;
    int lowerBound = 0;
    for (const auto& band : bands) {
        if (band.maxPoint < battlePoint) continue;
        if (battlePoint >= lowerBound) return band.grade;
        lowerBound = band.maxPoint + 1;
    }
    return bands.back().grade;
}

// Progress within the current band. With bands ending at 99 and 199, 150 points give (150 - 100) /
// 100 = 0.5. The last point of a band gives 0.99, and 1 is returned above the last band or without
// bands.
float AppDataMgr::GetBattlePointRate() const {
    const int bp = std::max(0, Data_User.BattlePoint.Number());
    int lowerBound = 0;
    for (const auto& band : battleConfig.Common.gradeBP) {
        if (band.maxPoint < bp) {
            lowerBound = band.maxPoint + 1;
            continue;
        }
        const int width = band.maxPoint + 1 - lowerBound;
        if (width <= 0) return 1.0f;
        return static_cast<float>(bp - lowerBound) / static_cast<float>(width);
    }
    return 1.0f;
}

// The change may be negative: 30 points and -50 end at 0, while the log keeps the -50. Without an
// initialised season clock the old season key stays.
void AppDataMgr::AddBattlePoint(int point) {
    AppServices::Get().Log_item_inout("get", "pvp_score", std::to_string(point), "play", "pvp");
    StampBattlePoint(Data_User, Data_User.BattlePoint.Number() + point);
    if (BattleSeasonManager::isExist() && BattleSeasonManager::Instance().Initialized())
        Data_User.BattlePointWeek = BattleSeasonManager::Instance().CurrentSeasonEndTimeString();
    SaveUserData();
}

// Changes the record in memory only; the caller has to save it.
void AppDataMgr::SetBattlePoint(int point) {
    Debug::LogErrorFormat(">>> SetBattlePoint {0}", point);
    StampBattlePoint(Data_User, point);
    Data_User.BattlePointWeek = CurrentSeasonKey();
}

void AppDataMgr::ResetBattlePoint() {
    Debug::LogError("<배틀 포인트 리셋>");
    // Written directly, because StampBattlePoint would record the current time, while a reset puts
    // the ticks back to 0 as for a new player.
    Data_User.BattlePoint.SetNumber(0);
    Data_User.BattlePointTicks.SetNumber(0);
    Data_User.BattlePointWeek = CurrentSeasonKey();
    SaveUserData();
}

// Each row covers ranks up to its own: with rows for 1, 3 and 10, rank 2 takes the row for 3, and
// rank 50 takes the last. Rows must rise by rank.
int AppDataMgr::GetBattleHonorPoint(int rank) const {
    const auto& rows = battleConfig.Common.rewardHonorPoints;
    if (rows.empty()) return 0;
    for (const auto& row : rows)
        if (row.rank >= rank) return row.point;
    return rows.back().point;
}

std::optional<Config::Battle::Pvp::RewardBP> AppDataMgr::GetPvpRewardBPInfo(int grade) const {
    for (const auto& row : battleConfig.pvp.rewardBP)
        if (row.grade == grade) return row;
    return std::nullopt;
}

// Needs an exact rank, unlike the honor points; a rank that is not listed gets the last row's
// points.
int AppDataMgr::GetSurvivalBattlePoint(int rank) const {
    const auto& rows = battleConfig.survival.rewardBP;
    if (rows.empty()) return 0;
    for (const auto& row : rows)
        if (row.rank == rank) return row.point;
    return rows.back().point;
}

bool AppDataMgr::IsBattlePvpOpen() const { return NowUserTier() >= battleConfig.pvp.unlock; }

bool AppDataMgr::IsBattleSurvivalOpen() const { return NowUserTier() >= battleConfig.survival.unlock; }

namespace {

// The year is part of the key, so the same month of two years counts separately.
std::map<std::pair<int, int>, int> ClearsPerMonth(const std::vector<AppDefine::DailyChallengeData>& days) {
    std::map<std::pair<int, int>, int> months;
    for (const auto& day : days) ++months[{day.Challenge_Date.Year(), day.Challenge_Date.Month()}];
    return months;
}

}  // namespace

int AppDataMgr::NowTrophyCount() const {
    int trophies = 0;
    for (const auto& [month, clears] : ClearsPerMonth(Data_User.Data_DailyChallenge))
        if (clears >= 10) ++trophies;
    return trophies;
}

// A full month, such as 30 clears in April, also counts in NowTrophyCount, where 10 are enough.
int AppDataMgr::NowGoldTrophyCount() const {
    int trophies = 0;
    for (const auto& [month, clears] : ClearsPerMonth(Data_User.Data_DailyChallenge))
        if (clears == platform::DateTime::DaysInMonth(month.first, month.second)) ++trophies;
    return trophies;
}
