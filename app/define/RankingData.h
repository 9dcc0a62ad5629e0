#pragma once
// The nine classic leaderboards, saved as "DATA_RANKING": three categories,
// each with its score, time and streak boards.

#include "app/define/AppDataMgrTypes.h"
#include "app/define/RankGroupData.h"
#include "app/records/Record.h"

namespace AppDefine {

struct RankCategoryData {
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;

    RankCategoryData();
    explicit RankCategoryData(Rank_CategoryID category);

    Rank_CategoryID categoryID{};
    RankGroupData Score;   // group score
    RankGroupData Time;    // group time
    RankGroupData Streak;  // group streak_win

    LUMO_RECORD(RankCategoryData, "AppDefine.RankCategoryData", categoryID, Score, Time, Streak)
};

struct RankingData {
    RankingData();

    RankCategoryData Level;    // level_challenge
    RankCategoryData Daily;    // daily_challenge
    RankCategoryData Winning;  // winning_deal

    LUMO_RECORD(RankingData, "AppDefine.RankingData", Level, Daily, Winning)
};

}  // namespace AppDefine
