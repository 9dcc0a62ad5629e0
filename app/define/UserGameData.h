#pragma once
// The player's progress, one per install, saved as "DATA_USER". A brand-new
// player gets further values from the data manager's new-user rule.

#include <cstdint>
#include <string>
#include <vector>

#include "app/define/Crypt_Int.h"
#include "app/define/Crypt_Long.h"
#include "app/define/DailyChallengeData.h"
#include "app/define/StatisticsData.h"
#include "app/records/Record.h"
#include "platform/core/DateTime.h"

namespace AppDefine {

struct UserGameData {
    std::string UserID;                  // games-service player id once signed in, else empty
    std::string NickName;                // display name from the games service
    int32_t Selected_CardBackSkin = 1;   // skin ids in use
    int32_t Selected_CardFrontSkin = 1;
    int32_t Selected_GameBgSkin = 1;
    Crypt_Int Tier_Exp;                  // stars earned by clears; the tier follows from it
    Crypt_Int LastClearLevel;            // highest level-challenge level cleared
    Crypt_Int WinningDealLevel;          // number of the current winning deal
    Crypt_Int GameDifficulty;            // adaptive difficulty, 1..6
    Crypt_Long GameDiffTicks;            // UTC ticks of the last GameDifficulty change
    Crypt_Int BattlePoint;               // battle points of the current season, never below 0
    Crypt_Long BattlePointTicks;         // UTC ticks of the last BattlePoint change; 0 after a reset
    std::string BattlePointWeek;         // season key the points belong to
    std::vector<int32_t> List_CardBackSkin;   // owned skin ids
    std::vector<int32_t> List_CardFrontSkin;
    std::vector<int32_t> List_GameBgSkin;
    std::vector<DailyChallengeData> Data_DailyChallenge;        // one per cleared calendar day
    std::vector<platform::DateTime> Data_RvOpenedDailyChallenge;  // days opened early by a rewarded ad
    StatisticsData Statistics;           // this device
    StatisticsData Cloud_Statistics;     // across devices, kept in step with the cloud copy

    LUMO_RECORD(UserGameData, "AppDefine.UserGameData", UserID, NickName, Selected_CardBackSkin,
                Selected_CardFrontSkin, Selected_GameBgSkin, Tier_Exp, LastClearLevel, WinningDealLevel,
                GameDifficulty, GameDiffTicks, BattlePoint, BattlePointTicks, BattlePointWeek, List_CardBackSkin,
                List_CardFrontSkin, List_GameBgSkin, Data_DailyChallenge, Data_RvOpenedDailyChallenge, Statistics,
                Cloud_Statistics)
};

}  // namespace AppDefine
