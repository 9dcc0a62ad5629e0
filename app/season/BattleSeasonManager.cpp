/*
 * Tracks the current and previous battle season and rolls them forward when the current one ends.
 * Initialize turns the given bounds into dates and a deadline on the real-time clock, then starts
 * a timer task that waits for that deadline and calls OnSeasonFinish. Whether a season was played
 * or rewarded is kept in the preferences under a key holding that season's end time, so a new
 * season starts with its flags unset. Battle points live in AppDataMgr, and resets are skipped
 * while it does not exist.
 */
#include "app/season/BattleSeasonManager.h"

#include <charconv>
#include <cmath>

#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/Preferences.h"

BattleSeasonManager* BattleSeasonManager::_instance = nullptr;

namespace {

constexpr double kSecondsPerDay = 86'400.0;

std::optional<int64_t> ParseLong(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12a" and "12 " both give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Null while there is no AppDataMgr, so callers must test the result before using it.
const Config::Battle::Common* BattleCommon() {
    return AppDataMgr::isExist() ? &AppDataMgr::Instance().battleConfig.Common : nullptr;
}

}  // namespace

BattleSeasonManager::~BattleSeasonManager() {
    // Destroying an instance that is no longer the registered one leaves the registered one in
    // place.
    if (_instance == this) _instance = nullptr;
}

BattleSeasonManager& BattleSeasonManager::Instance() {
    // Awake sets _instance, and it must have run by the time AddComponent returns, because the
    // pointer is dereferenced on the next line.
    if (_instance == nullptr) platform::CreateGameObject("BattleSeasonManager").AddComponent<BattleSeasonManager>();
    return *_instance;
}

bool BattleSeasonManager::isExist() { return _instance != nullptr; }

void BattleSeasonManager::Awake() { _instance = this; }

std::string BattleSeasonManager::SeasonKey(const platform::DateTime& end) {
    // Twelve-hour form without a morning or afternoon mark: hour 0 gives 12 and hour 15 gives 03.
    const int hour12 = end.Hour() % 12 == 0 ? 12 : end.Hour() % 12;
    return platform::Format("{0:0000}/{1:00}/{2:00} {3:00}:{4:00}:{5:00}", end.Year(), end.Month(), end.Day(), hour12,
                            end.Minute(), end.Second());
}

double BattleSeasonManager::RealTimeNow() const { return static_cast<double>(platform::Time::realtimeSinceStartup()); }

// Takes both bounds as Unix milliseconds in decimal text. After a success, further calls return
// true without looking at their arguments, which also keeps a second timer from starting; after a
// failure nothing has been set and the call can be repeated.
bool BattleSeasonManager::Initialize(std::string_view startDt, std::string_view endDt) {
    if (initialized) return true;
    const auto start = ParseLong(startDt);
    const auto end = ParseLong(endDt);
    if (!start || !end) {
        Debug::LogError("[배틀시즌] season bounds are not decimal numbers: " + std::string(startDt) + " " +
                        std::string(endDt));
        return false;
    }
    dtCurrentSeasonStart = platform::DateTime::FromUnixMillis(*start);
    dtCurrentSeasonEnd = platform::DateTime::FromUnixMillis(*end);
    dtPrevSeasonStart = dtCurrentSeasonStart.AddDays(-GetSeasonDuration());
    dtPrevSeasonEnd = dtCurrentSeasonStart;

    // Measured on the device's own clock, not the server's.
    realTimeInit = RealTimeNow();
    // The device's date is read once here, and from then on the countdown follows the real-time
    // clock: at 100 with 50 seconds left, the deadline is 150. An end already past gives a
    // deadline in the past, and the timer then rolls the season on.
    realTimeCurrentSeasonEnd = realTimeInit + (dtCurrentSeasonEnd - platform::Clock::UtcNow()).TotalSeconds();

    OnSeasonDateUpdate();
    if (AppDataMgr::isExist()) {
        auto& data = AppDataMgr::Instance();
        // Catches points that belong to another season end even when the play flag made
        // OnSeasonDateUpdate leave them alone.
        if (data.Data_User.BattlePointWeek != CurrentSeasonEndTimeString()) data.ResetBattlePoint();
    }
    StartTask(DoBattleSeasonTimer());
    initialized = true;
    return true;
}

int BattleSeasonManager::GetSeasonDuration() const {
    const auto* common = BattleCommon();
    // A reset day of -1 means daily seasons; any other value, or no configuration at all, means
    // seven days.
    return common != nullptr && common->rankResetDayOfWeek == -1 ? 1 : 7;
}

bool BattleSeasonManager::Flag(std::string_view pattern, const std::string& key) {
    // A flag never saved reads as 0 and so counts as not set.
    return platform::Preferences::GetInt(platform::Format(pattern, key), 0) == 1;
}

void BattleSeasonManager::SetFlag(std::string_view pattern, const std::string& key) {
    platform::Preferences::SetInt(platform::Format(pattern, key), 1);
    platform::Preferences::Save();
}

bool BattleSeasonManager::IsPlayCurrentSeason() const { return Flag(KEY_BATTLE_PLAY_SEASON, CurrentSeasonEndTimeString()); }

bool BattleSeasonManager::IsPlayPrevSeason() const { return Flag(KEY_BATTLE_PLAY_SEASON, PrevSeasonEndTimeString()); }

bool BattleSeasonManager::IsRewardedPrevSeason() const {
    return Flag(KEY_BATTLE_REWARD_SEASON, PrevSeasonEndTimeString());
}

void BattleSeasonManager::SavePlayBattleSeason() { SetFlag(KEY_BATTLE_PLAY_SEASON, CurrentSeasonEndTimeString()); }

// Marks the season the caller names, which need not be the current one.
void BattleSeasonManager::SavePlayBattleSeasonByLoad(const std::string& seasonString) {
    SetFlag(KEY_BATTLE_PLAY_SEASON, seasonString);
}

void BattleSeasonManager::SavePrevSeasonRewarded() { SetFlag(KEY_BATTLE_REWARD_SEASON, PrevSeasonEndTimeString()); }

platform::TimeSpan BattleSeasonManager::RemainSecondCurrentSeason() const {
    // realTimeCurrentSeasonEnd is a moment on the real-time clock (realTimeInit
    // plus the seconds left then), so what is left now is the distance to it.
    const double remain = realTimeCurrentSeasonEnd - RealTimeNow();
    // Cut to whole seconds towards zero: 12.9 reads as 12, and 0.9 already reads as 0, which is
    // when the timer takes the season as over.
    return platform::TimeSpan::FromTicks(static_cast<int64_t>(std::trunc(remain)) * platform::TimeSpan::TicksPerSecond);
}

double BattleSeasonManager::SecondsToNextRemainChange() const {
    const double remain = realTimeCurrentSeasonEnd - RealTimeNow();
    if (remain <= 0) return 0;
    // With 12.3 seconds left the answer is 0.3. On an exact second it is a full second rather than
    // 0, which is kept for a season that has ended.
    const double part = remain - std::floor(remain);
    return part > 0 ? part : 1.0;
}

int BattleSeasonManager::GetTodaysCountInBattleSeason() const {
    // Counts from 1 in full 24-hour steps since the start, so 25 hours in is day 2. It reads the
    // device's date, unlike the countdown.
    return (platform::Clock::UtcNow() - dtCurrentSeasonStart).Days() + 1;
}

bool BattleSeasonManager::NeedToShowSeasonResultPopup() const {
    const auto* common = BattleCommon();
    if (common == nullptr || !common->activate || !initialized) return false;
    // The result is owed only to someone who played the previous season, and
    // SavePrevSeasonRewarded ends it.
    return IsPlayPrevSeason() && !IsRewardedPrevSeason();
}

void BattleSeasonManager::OnSeasonDateUpdate() {
    // A play flag for the current season means the points were earned in it, so they stay.
    if (IsPlayCurrentSeason() || !AppDataMgr::isExist()) return;
    AppDataMgr::Instance().ResetBattlePoint();
}

void BattleSeasonManager::OnSeasonFinish() {
    Debug::LogError("[배틀시즌] 실행중에 시즌 종료");
    const int days = GetSeasonDuration();
    const double seasonSeconds = days * kSecondsPerDay;
    // Seasons ended so far: one at a normal end, more when the board still
    // carried an old season after a long absence.
    const double overdue = -RemainSecondCurrentSeason().TotalSeconds();
    // With daily seasons and 200000 seconds overdue, 200000 / 86400 rounds down to 2, so 3 seasons
    // have ended.
    const int ended = 1 + static_cast<int>(std::floor(std::max(0.0, overdue) / seasonSeconds));

    // Reads the old end, so it must come before the next line overwrites it. With 3 daily seasons
    // ended, the new start lies 2 days after the old end.
    dtCurrentSeasonStart = dtCurrentSeasonEnd.AddDays(static_cast<double>(days) * (ended - 1));
    dtCurrentSeasonEnd = dtCurrentSeasonStart.AddDays(days);
    dtPrevSeasonStart = dtCurrentSeasonStart.AddDays(-days);
    dtPrevSeasonEnd = dtCurrentSeasonStart;
    // Moved by whole seasons from the old deadline, not restarted from now, so a late call adds no
    // drift. In the example above, 259200 seconds are added and 59200 remain.
    realTimeCurrentSeasonEnd += seasonSeconds * ended;

    if (AppDataMgr::isExist()) AppDataMgr::Instance().ResetBattlePoint();
}

// A condition wait, not a wait of a frame: it is tested on every frame the
// game steps, and a window at rest (whose longest rest is a second) is not
// kept stepping for it.
platform::Task BattleSeasonManager::DoBattleSeasonTimer() {
    while (true) {
        co_await platform::WaitUntil([this] { return RemainSecondCurrentSeason().TotalSeconds() <= 0; });
        // Has to push the deadline into the future, or the wait above would be met again at once
        // and seasons would keep rolling over.
        OnSeasonFinish();
    }
}
