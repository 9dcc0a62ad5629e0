// Which classic game is played next: the entry points with their gates, the
// fixed seeds, the adaptive difficulty, the daily-challenge days and the
// tutorial.

#include <algorithm>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

namespace Prefs = AppDefine::PlayerPrefsKey;
using AppDefine::GameMode;
using DiffType = AppDataMgrConfigTypes::DifficultyChangeType;
using platform::DateTime;

namespace {

constexpr int kMinDifficulty = 1;
constexpr int kMaxDifficulty = 6;

// Compares the calendar date only, so two times on the same day count as equal.
bool SameDay(const DateTime& a, const DateTime& b) {
    return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

// Numbers the months without a gap at the year's end: December 2023 gives 24288 and January 2024
// gives 24289, so a plain < orders months of different years.
int MonthIndex(const DateTime& d) { return d.Year() * 12 + d.Month(); }

// Reads the records that DoClearProcess adds for a daily clear, so a day that was started but not
// cleared still counts as unplayed.
bool IsDayPlayed(const DateTime& day) {
    for (const auto& record : AppDataMgr::Instance().Data_User.Data_DailyChallenge)
        if (SameDay(record.Challenge_Date, day)) return true;
    return false;
}

// The fixed seed of `level` in `table`, handed out once per install under the
// preference named by `prefPattern`.
int TakeFixedSeed(const std::map<int32_t, int32_t>& table, std::string_view prefPattern, int level) {
    const auto found = table.find(level);
    // 0 stands for "no fixed seed" and is returned both for a level outside the table and for one
    // whose seed was already taken.
    if (found == table.end()) return 0;
    const std::string key = platform::Format(prefPattern, level);
    if (platform::Preferences::GetInt(key, 0) != 0) return 0;
    // The mark is set when the seed is handed out, not when the game is won. Asking twice for the
    // same level gives the seed first and 0 afterwards, so call this only when the game really
    // starts.
    platform::Preferences::SetInt(key, 1);
    return found->second;
}

// Types without a counter give an empty key, which ApplyDifficultyRule takes as its signal to do
// nothing.
std::string_view CounterKey(DiffType type) {
    switch (type) {
        case DiffType::STREAK: return Prefs::DIFF_WIN_STREAK;
        case DiffType::LOST: return Prefs::DIFF_LOST;
        case DiffType::RECONNECT: return Prefs::DIFF_RECONNECT_COUNT;
        default: return {};
    }
}

}  // namespace

// ---- entry points ----

void InGameMgr::NewWinningDeal(int level) {
    CancelAddExtraCards();
    // The start is nested in callbacks: first the season result, then the interstitial, then the
    // game. Either step may finish after this method has returned, so level is captured by value.
    PassSeasonGate([this, level] {
        ShowInterstitial(GameMode::WinningDeal, GameStartType::NORMAL, [this, level] {
            StopTask(handleNewGame);
            // SeedFor uses up a one-time seed, so it is asked in the innermost step and not before
            // the gates.
            const int seed = SeedFor(GameMode::WinningDeal, level);
            // Leaving the daily challenge clears its date. The next GetNextDailyChallengeDay then
            // finds a month before its range and searches again from the first offered day.
            NowDailyTime = DateTime::MinValue();
            StartNewGameTask(GameMode::WinningDeal, level, seed);
        });
    });
}

void InGameMgr::NewLevelChallenge(int level) {
    CancelAddExtraCards();
    PassSeasonGate([this, level] {
        ShowInterstitial(GameMode::LevelChallenge, GameStartType::NORMAL, [this, level] {
            StopTask(handleNewGame);
            const int seed = SeedFor(GameMode::LevelChallenge, level);
            NowDailyTime = DateTime::MinValue();
            StartNewGameTask(GameMode::LevelChallenge, level, seed);
        });
    });
}

void InGameMgr::NextLevelChallenge() {
    const int level = NowLevel.Number() + 1;
    LUMO_LOG_ERROR(platform::Format("NextLevelChallenge  NowLevel.Number :{0}", level));
    NewLevelChallenge(level);
}

void InGameMgr::NewDailyChallenge(DateTime dtSelected, bool afterRV) {
    CancelAddExtraCards();
    // A day just opened by a rewarded ad starts without an interstitial.
    isPlayStartByRV = afterRV;
    NowDailyTime = dtSelected;
    // Days are numbered from 1: dtMinDailyChallengeDate itself is level 1 and the day after it is
    // level 2.
    const int level = DailyDayNumber(dtSelected);
    PassSeasonGate([this, level] {
        ShowInterstitial(GameMode::DailyChallenge, GameStartType::NORMAL, [this, level] {
            StopTask(handleNewGame);
            // The mark covers this one start only; left set, it would carry over to the
            // interstitial step of later games.
            isPlayStartByRV = false;
            StartNewGameTask(GameMode::DailyChallenge, level, 0);
        });
    });
}

void InGameMgr::NextDailyChallenge() {
    const DateTime next = GetNextDailyChallengeDay();
    NowDailyTime = next;
    NewDailyChallenge(next, false);
}

void InGameMgr::Replay() {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    // The tutorial is replayed as a level challenge. The snapshot's mode is changed before it is
    // read below, so the interstitial and the new game both see the changed mode.
    if (playing.NowGameMode == GameMode::Tutorial) playing.NowGameMode = GameMode::LevelChallenge;
    CancelAddExtraCards();
    _isStartReplay = true;
    const GameMode mode = playing.NowGameMode;
    ShowInterstitial(mode, GameStartType::REPLAY, [this, mode] {
        const AppDefine::GamePlayingData& snapshot = *AppDataMgr::Instance().Data_Playing;
        StopTask(handleNewGame);
        // Level and seed come from the snapshot as it stands after the interstitial. Passing its
        // own seed is what sets a replay apart from NewGame, which passes 0.
        StartNewGameTask(mode, snapshot.NowLevel, snapshot.SeedNum);
    });
}

void InGameMgr::NewGame() {
    const GameMode mode = AppDataMgr::Instance().Data_Playing->NowGameMode;
    CancelAddExtraCards();
    _isStartReplay = true;
    ShowInterstitial(mode, GameStartType::NEWGAME, [this, mode] {
        AppDataMgr& data = AppDataMgr::Instance();
        int level = data.Data_Playing->NowLevel;
        if (mode == GameMode::WinningDeal) {
            // A winning deal plays the stored number and moves the counter on: a stored 7 starts
            // level 7 and leaves 8. The other modes keep the snapshot's level.
            level = data.Data_User.WinningDealLevel.Number();
            data.Data_User.WinningDealLevel.SetNumber(level + 1);
        }
        StopTask(handleNewGame);
        StartNewGameTask(mode, level, 0);
    });
}

void InGameMgr::TutorialNextClick() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (data.NowConfigData.DefaultGameMode == GameMode::LevelChallenge) {
        NewLevelChallenge(1);
        return;
    }
    // Takes the number and advances the counter as NewGame does, but before the gates, because
    // NewWinningDeal needs the level as its argument.
    const int level = data.Data_User.WinningDealLevel.Number();
    data.Data_User.WinningDealLevel.SetNumber(level + 1);
    NewWinningDeal(level);
}

void InGameMgr::PlayTutorial() {
    // The tutorial starts directly, with neither the season gate nor an interstitial.
    StopTask(handleNewGame);
    NowDailyTime = DateTime::MinValue();
    StartNewGameTask(GameMode::Tutorial, 1, 0);
}

void InGameMgr::CheatNewDailyChallenge(int level) {
    StopTask(handleNewGame);
    NowDailyTime = DateTime::Today();
    StartNewGameTask(GameMode::DailyChallenge, level, 0);
}

void InGameMgr::StartNewGameTask(GameMode mode, int level, int seed) {
    RestartTask(handleNewGame, StartNewGame(mode, level, seed));
}

void InGameMgr::PassSeasonGate(Callback next) {
    // Without a popup to show, next runs at once, inside this call; a missing screen therefore
    // can't hold up the game.
    if (!BattleSeasonManager::Instance().NeedToShowSeasonResultPopup() || !UI_BattleSeasonResult) {
        next();
        return;
    }
    UI_BattleSeasonResult->ShowPopup(true);
    // The callback is moved into the waiting task because this method returns while the popup is
    // still open.
    StartTask(WaitForDeactivate(&UI_BattleSeasonResult->ScreenObject(), std::move(next)));
}

// ---- fixed seeds ----

int InGameMgr::SeedFor(GameMode mode, int level) {
    const GameMode defaultMode = AppDataMgr::Instance().NowConfigData.DefaultGameMode;
    // The default mode always plays the level-challenge tables' layouts and seeds.
    const bool levelTable = (defaultMode == GameMode::LevelChallenge && mode == GameMode::LevelChallenge) ||
                            (defaultMode == GameMode::WinningDeal && mode == GameMode::WinningDeal);
    // With WinningDeal as the default, a winning deal reads the level table and a level challenge
    // reads the winning table. With LevelChallenge as the default, each mode reads the table of
    // its own name.
    return levelTable ? GetLevelSeed(level) : GetWinningSeed(level);
}

int InGameMgr::GetWinningSeed(int level) {
    return TakeFixedSeed(AppDataMgr::Instance().NowConfigData.Dic_WinningFixedSeed, Prefs::FIXED_SEED_WINNING, level);
}

int InGameMgr::GetLevelSeed(int level) {
    const auto& table = AppDataMgr::Instance().NowConfigData.Dic_LevelFixedSeed;
    LUMO_LOG_ERROR("Dic_LevelFixedSeed Count :" + std::to_string(table.size()));
    for (const auto& [key, seed] : table) LUMO_LOG_ERROR(platform::Format("Dic_LevelFixedSeed {0}:{1}", key, seed));
    // The two tables mark their seeds under separate preferences, so taking level 5 from one
    // leaves level 5 of the other available.
    return TakeFixedSeed(table, Prefs::FIXED_SEED_LEVEL, level);
}

// ---- adaptive difficulty ----

void InGameMgr::ChangeDifficulty(DiffType type, int impactValue) {
    (void)type;  // names the rule only
    AppDataMgr& data = AppDataMgr::Instance();
    // The sum is held within 1 to 6: 5 with an impact of 3 gives 6, and 1 with an impact of -2
    // stays 1. The time below is renewed even when the value doesn't change.
    const int next = std::clamp(data.Data_User.GameDifficulty.Number() + impactValue, kMinDifficulty, kMaxDifficulty);
    data.Data_User.GameDifficulty.SetNumber(next);
    data.Data_User.GameDiffTicks.SetNumber(DateTime::UtcNow().Ticks());
    if (!bookingClear) data.SaveUserData();  // a clear saves it with its booking
}

void InGameMgr::ApplyDifficultyRule(DiffType type) {
    AppDataMgr& data = AppDataMgr::Instance();
    const std::string_view key = CounterKey(type);
    if (key.empty()) return;
    // The rule needs more wins than the lock: with a lock of 10 it first applies at 11. Events
    // before that return here uncounted, so they don't add up for later.
    if (data.Data_User.Cloud_Statistics.Cnt_TotalWon.Number() <= data.NowConfigData.DiffLockWonCount) return;
    const auto rule = data.NowConfigData.Dic_DiffInfo.find(type);
    if (rule == data.NowConfigData.Dic_DiffInfo.end()) return;
    // With a target of 3, the first two events store 1 and 2; the third changes the difficulty and
    // stores 0. The remainder test also copes with a target lowered in the configuration: a stored
    // 7 with a new target of 3 fires at 9.
    int count = platform::Preferences::GetInt(key, 0) + 1;
    // A target of 0 switches the rule off; -1 divides every count.
    if (rule->second.targetCount != 0 && count % rule->second.targetCount == 0) {
        ChangeDifficulty(type, rule->second.impactValue);
        count = 0;
    }
    platform::Preferences::SetInt(key, count);
}

// ---- daily challenge days ----

int InGameMgr::DailyDayNumber(DateTime date) const { return DateTime::DaysBetween(dtMinDailyChallengeDate, date) + 1; }

DateTime InGameMgr::GetNextDailyChallengeDay() {
    const DateTime today = DateTime::Today();
    // The offers reach back to the first day of the previous month, but not before the first
    // challenge: on 15 March the range begins on 1 February.
    DateTime first = DateTime(today.Year(), today.Month(), 1).AddMonths(-1);
    if (first < dtMinDailyChallengeDate) first = dtMinDailyChallengeDate;
    DateTime d = NowDailyTime.Date();

    if (MonthIndex(d) < MonthIndex(first)) {
        // Standing one day before the range makes the forward search below begin with its first
        // day. The all-clear mark is dropped so that this search isn't bypassed.
        NowDailyTime = first.AddDays(-1);
        IsAllClearDailyChallenge = false;
        d = NowDailyTime.Date();
    } else if (IsAllClearDailyChallenge) {
        // Every day is played: the offers step back from today to the first day, then start again.
        return SameDay(d, first) ? today : d.AddDays(-1);
    }

    // A date ahead of today, as after the device clock was set back, is pulled back to today.
    if (d.Date() > today) {
        NowDailyTime = today;
        d = today;
    } else {
        // Later days come first, nearest first: from the 10th, with the 11th played and today the
        // 14th, the answer is the 12th.
        for (DateTime day = d.AddDays(1); day <= today; day = day.AddDays(1))
            if (!IsDayPlayed(day)) return day;
    }
    // Reached when no later day is open; takes the nearest earlier unplayed day within the range.
    for (DateTime day = d.AddDays(-1); day >= first; day = day.AddDays(-1))
        if (!IsDayPlayed(day)) return day;

    // From the next call on, the mark replaces the search with the walk back through played days.
    // This call offers today, or yesterday if today is the current day, so the same day isn't
    // offered twice running.
    IsAllClearDailyChallenge = true;
    if (!SameDay(d, today)) return today;
    const DateTime yesterday = today.AddDays(-1);
    // On the very first challenge day there is no yesterday to offer, so today is repeated.
    return yesterday < dtMinDailyChallengeDate ? today : yesterday;
}

// ---- tutorial and the battle notice ----

void InGameMgr::ShowTutorialCardHint() {
    if (prevHintCard) prevHintCard->HideHint();
    // Cleared before the early returns, so that no pointer to an earlier card remains when nothing
    // new is hinted.
    prevHintCard = nullptr;
    if (listPlayCards.empty()) return;
    CardCtr* pointed = nullptr;
    for (CardCtr* card : listPlayCards) {
        if (!IsMatchWithWaste(card)) continue;
        // Of several matching cards the one drawn highest wins; on equal orders the earlier card
        // in the list stays.
        if (!pointed || card->sortingOrder() > pointed->sortingOrder()) pointed = card;
    }
    // With no match on the board, the hint points to the stock instead.
    if (!pointed && !listStockCards.empty()) pointed = listStockCards.front();
    if (!pointed) return;
    pointed->ShowHint();
    prevHintCard = pointed;
}

void InGameMgr::ShowBattleMode() {
    if (UI_BattlePopup) UI_BattlePopup->ShowPopup();
}

bool InGameMgr::NeedToShowBattleNotice() const {
    const AppDataMgr& data = AppDataMgr::Instance();
    // One open battle mode is enough, but the common switch must be on too. This only reads the
    // preference; any non-zero value keeps the notice away.
    return data.battleConfig.Common.activate && (data.IsBattlePvpOpen() || data.IsBattleSurvivalOpen()) &&
           platform::Preferences::GetInt(Prefs::SHOW_BATTLE_POPUP, 0) == 0;
}
