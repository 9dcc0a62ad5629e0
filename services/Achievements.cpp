/*
 * Compares the player's figures with two fixed tables of goals and reports each goal reached for
 * the first time on this device. Both checks first ask Reporter for the facade and stop when it
 * gives null, before any figure is read or counted. They then hand ReportReached a table and a
 * function from measure to value, so the flagging and reporting exist once for both. A cleared
 * game reads its figures from the user data, while a watched ad advances its own counter in the
 * cloud variables and compares that.
 */
#include "services/Achievements.h"

#include "app/data/AppDataMgr.h"
#include "app/tables/TableRows.h"
#include "platform/core/Settings.h"
#include "platform/storage/Preferences.h"
#include "services/CloudVariables.h"
#include "services/Vexa_AppHelper.h"

namespace ZAV {
namespace {

using Measure = Achievements::Measure;

// Each name is also the key of the goal's preference flag, so renaming an entry makes it look
// unreported and it is reported once more. Play time is in seconds: 10800 is 3 hours.
constexpr Achievements::Goal kGameClearGoals[] = {
    {"FirstWin", Measure::GamesWon, 1},
    {"GamewinsX10", Measure::GamesWon, 10},
    {"GamewinsX20", Measure::GamesWon, 20},
    {"GamewinsX30", Measure::GamesWon, 30},
    {"GamewinsX40", Measure::GamesWon, 40},
    {"GamewinsX50", Measure::GamesWon, 50},
    {"KnightsofKestra", Measure::GamesWon, 1000},
    {"KingofKestra", Measure::GamesWon, 2000},
    {"GodofKestra", Measure::GamesWon, 3000},
    {"PlayTime1Hour", Measure::PlayTimeSeconds, 3600},
    {"PlayTime3Hour", Measure::PlayTimeSeconds, 10800},
    {"PlayTime5Hour", Measure::PlayTimeSeconds, 18000},
    // The current chapter is never below 1, so this one comes with the first check.
    {"ChapterClear1", Measure::Chapter, 1},
    {"ChapterClear10", Measure::Chapter, 10},
    {"ChapterClear20", Measure::Chapter, 20},
    {"ChapterClear30", Measure::Chapter, 30},
    {"ChapterClear40", Measure::Chapter, 40},
    {"ChapterClear50", Measure::Chapter, 50},
    {"ChapterClear60", Measure::Chapter, 60},
    {"ChapterClear70", Measure::Chapter, 70},
    {"ChapterClear80", Measure::Chapter, 80},
    {"ChapterClear90", Measure::Chapter, 90},
    {"ChapterClear100", Measure::Chapter, 100},
    {"WonWinningDeal1", Measure::WinningDealsCleared, 1},
    {"WonWinningDeal10", Measure::WinningDealsCleared, 10},
    {"WonWinningDeal100", Measure::WinningDealsCleared, 100},
    {"WonWinningDeal500", Measure::WinningDealsCleared, 500},
    {"WonWinningDeal1000", Measure::WinningDealsCleared, 1000},
    {"Tier10", Measure::Tier, 10},
    {"Tier20", Measure::Tier, 20},
    {"Tier30", Measure::Tier, 30},
    {"Tier40", Measure::Tier, 40},
    {"Tier50", Measure::Tier, 50},
    {"EarnTrophies1", Measure::GoldTrophies, 1},
    {"EarnTrophies6", Measure::GoldTrophies, 6},
    {"EarnTrophies12", Measure::GoldTrophies, 12},
};

constexpr Achievements::Goal kAdGoals[] = {
    {"WatchVideoadsX1", Measure::AdsWatched, 1},
    {"WatchVideoadsX10", Measure::AdsWatched, 10},
    {"WatchVideoadsX20", Measure::AdsWatched, 20},
    {"WatchVideoadsX30", Measure::AdsWatched, 30},
    {"WatchVideoadsX40", Measure::AdsWatched, 40},
    {"WatchVideoadsX50", Measure::AdsWatched, 50},
};

// The facade that reports; null when achievements are not reported now.
Vexa_AppHelper* Reporter() {
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    if (!helper || !helper->IsMobilePlatform() || !helper->isLoginGPGS_AGC()) return nullptr;
    return helper;
}

// Flags and reports, in order, every goal reached and not flagged before.
template <class MeasureOf>
void ReportReached(Vexa_AppHelper& helper, std::span<const Achievements::Goal> goals, MeasureOf value) {
    for (const auto& goal : goals) {
        // One check may report several goals: with 20 wins and no flags set, the entries for 1, 10
        // and 20 are reported in turn, and the one for 30 is skipped.
        if (value(goal.measure) < goal.threshold) continue;
        if (platform::Preferences::GetInt(goal.name, 0) != 0) continue;
        platform::Preferences::SetInt(goal.name, 1);
        helper.GPGS_AGC_UnlockAchievement(Achievements::PlatformId(goal.name), 100.0);
    }
}

}  // namespace

std::string Achievements::PlatformId(std::string_view name) {
    const std::string builtIn(name);
    return platform::Settings::Instance().GetString("achievements." + builtIn, builtIn);
}

std::span<const Achievements::Goal> Achievements::GameClearGoals() { return kGameClearGoals; }

std::span<const Achievements::Goal> Achievements::AdGoals() { return kAdGoals; }

int Achievements::CurrentChapter(const std::vector<AppDefine::Table_LevelData>& chapters, int lastClearLevel) {
    if (chapters.empty()) return 1;
    // Must come before the loop, whose upper bound is exclusive: the last end level belongs to no
    // row there. With chapters of levels 1-10 and 11-25, a last clear of 9 gives 1, 10 gives 2
    // through the second row (10 <= 10 < 25), and 25 gives 2 through this line.
    if (lastClearLevel == chapters.back().end_level) return static_cast<int>(chapters.size());
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (chapters[i].begin_level - 1 <= lastClearLevel && lastClearLevel < chapters[i].end_level)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

void Achievements::CheckGameClear() {
    Vexa_AppHelper* helper = Reporter();
    if (!helper) return;
    const AppDataMgr& data = AppDataMgr::Instance();
    // Wins, play time and deals come from the cloud copy, but the flags belong to the device: on a
    // new device the first check reports again whatever these figures already reach.
    const auto& stats = data.Data_User.Cloud_Statistics;
    const int64_t won = stats.Cnt_TotalWon.Number();
    const int64_t playSeconds = stats.Sec_AccPlayTime.Number();
    const int64_t winningDeals = stats.Cnt_TotalWinningDealClear.Number();
    const int64_t chapter = CurrentChapter(data.TableDataList_Level, data.Data_User.LastClearLevel.Number());
    const int64_t tier = data.NowUserTier();
    const int64_t goldTrophies = data.NowGoldTrophyCount();
    ReportReached(*helper, kGameClearGoals, [&](Measure measure) -> int64_t {
        switch (measure) {
        case Measure::GamesWon: return won;
        case Measure::PlayTimeSeconds: return playSeconds;
        case Measure::Chapter: return chapter;
        case Measure::WinningDealsCleared: return winningDeals;
        case Measure::Tier: return tier;
        case Measure::GoldTrophies: return goldTrophies;
        // No goal in this table uses it; the 0 below stays under every threshold.
        case Measure::AdsWatched: break;
        }
        return 0;
    });
}

void Achievements::CheckAD() {
    Vexa_AppHelper* helper = Reporter();
    if (!helper) return;
    // This ad counts before the goals are compared: a stored 9 becomes 10, and the goal for 10 ads
    // is reported in this call.
    const int64_t count = CloudVariables::WatchADCount() + 1;
    CloudVariables::SetWatchADCount(count);
    ReportReached(*helper, kAdGoals, [&](Measure) { return count; });
    CloudVariables::Save();
}

}  // namespace ZAV
