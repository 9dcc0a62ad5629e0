#pragma once
// The battle leaderboards, saved as "DATA_BATTLE_RANKING".

#include <string>

#include "app/define/AppDataMgrTypes.h"
#include "app/define/RankGroupData.h"
#include "app/records/Record.h"

namespace AppDefine {

struct BattleRankCategoryData {
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;

    BattleRankCategoryData();
    explicit BattleRankCategoryData(Rank_CategoryID category);

    Rank_CategoryID categoryID{};  // always battle
    RankGroupData PrevWeekly;      // battle_weekly, the previous period
    RankGroupData Weekly;          // battle_weekly, the current period
    RankGroupData Honor;           // battle_honor
    // The current period's bounds exactly as the weekly reply gave them (Unix
    // milliseconds as decimal text); empty until the first reply.
    std::string dtWeekStart;
    std::string dtWeekEnd;

    LUMO_RECORD(BattleRankCategoryData, "AppDefine.BattleRankCategoryData", categoryID, PrevWeekly, Weekly, Honor,
                dtWeekStart, dtWeekEnd)
};

struct BattleRankingData {
    BattleRankingData();

    BattleRankCategoryData Battle;

    LUMO_RECORD(BattleRankingData, "AppDefine.BattleRankingData", Battle)
};

}  // namespace AppDefine
