#pragma once
// The battle season clock. Seasons last 7 days (1 when the battle
// configuration's rankResetDayOfWeek is -1); the bounds of the current one
// come once per run from the weekly battle board. The clock counts down on the
// engine's real-time clock, moves on when a season ends while the game runs,
// resets the player's battle points when a new season begins, and keeps per
// season whether the player fought ("BATTLE_PLAY_<key>") and whether its
// reward was granted ("BATTLE_REWARD_<key>").
//
// A season is named by its end in UTC as "yyyy/MM/dd hh:mm:ss" with the hour
// on the 12-hour clock and no AM/PM mark (15:00 is "03:00:00"); the key is
// compared as text wherever it is stored.
//
// It lives in the app layer, below the game and battle code, because the data
// manager stamps battle points with the current key.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"
#include "platform/core/TimeSpan.h"
#include "platform/scene/Component.h"

class BattleSeasonManager : public platform::Component {
public:
    static constexpr std::string_view KEY_BATTLE_PLAY_SEASON = "BATTLE_PLAY_{0}";
    static constexpr std::string_view KEY_BATTLE_REWARD_SEASON = "BATTLE_REWARD_{0}";

    ~BattleSeasonManager() override;

    // The instance; made on first use on a new object named "BattleSeasonManager".
    static BattleSeasonManager& Instance();
    static bool isExist();

    // The season key of a season ending at `end` (UTC).
    static std::string SeasonKey(const platform::DateTime& end);

    bool Initialized() const { return initialized; }
    // Sets the bounds from Unix milliseconds (UTC) in decimal text; once per
    // instance. False, and the clock left uninitialised for the next board
    // answer, when either text is not a decimal integer.
    bool Initialize(std::string_view startDt, std::string_view endDt);

    platform::DateTime dtCurrentSeasonStartTime() const { return dtCurrentSeasonStart; }
    platform::DateTime dtCurrentSeasonEndTime() const { return dtCurrentSeasonEnd; }
    platform::DateTime dtCurrentSeasonStartLocalTime() const { return dtCurrentSeasonStart.ToLocalTime(); }
    platform::DateTime dtCurrentSeasonEndLocalTime() const { return dtCurrentSeasonEnd.ToLocalTime(); }
    platform::DateTime dtPrevSeasonStartLocalTime() const { return dtPrevSeasonStart.ToLocalTime(); }
    platform::DateTime dtPrevSeasonEndLocalTime() const { return dtPrevSeasonEnd.ToLocalTime(); }
    std::string CurrentSeasonEndTimeString() const { return SeasonKey(dtCurrentSeasonEnd); }
    std::string PrevSeasonEndTimeString() const { return SeasonKey(dtPrevSeasonEnd); }

    int GetSeasonDuration() const;  // days
    bool IsPlayCurrentSeason() const;
    bool IsPlayPrevSeason() const;
    bool IsRewardedPrevSeason() const;
    void SavePlayBattleSeason();
    void SavePlayBattleSeasonByLoad(const std::string& seasonString);
    void SavePrevSeasonRewarded();
    // Whole seconds (truncated) until the current season ends.
    platform::TimeSpan RemainSecondCurrentSeason() const;
    // Real seconds until RemainSecondCurrentSeason next changes (0 once the season is over).
    double SecondsToNextRemainChange() const;
    // Day of the current season, from 1.
    int GetTodaysCountInBattleSeason() const;
    bool NeedToShowSeasonResultPopup() const;

    // Resets the battle points when the current season is not marked played.
    void OnSeasonDateUpdate();
    // The current season has ended: moves on by as many seasons as have
    // ended (one after a normal end, more after a long absence) and resets
    // the battle points once, under the new season's key.
    void OnSeasonFinish();
    platform::Task DoBattleSeasonTimer();

protected:
    void Awake() override;

private:
    static BattleSeasonManager* _instance;
    static bool Flag(std::string_view pattern, const std::string& key);
    static void SetFlag(std::string_view pattern, const std::string& key);
    double RealTimeNow() const;

    platform::DateTime dtCurrentSeasonStart;
    platform::DateTime dtCurrentSeasonEnd;
    double realTimeInit = 0;
    double realTimeCurrentSeasonEnd = 0;
    platform::DateTime dtPrevSeasonStart;
    platform::DateTime dtPrevSeasonEnd;
    bool initialized = false;
};
