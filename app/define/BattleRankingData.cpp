/*
 * Builds the battle boards with category and group ids already in place, before any data arrives.
 */
#include "app/define/BattleRankingData.h"

namespace AppDefine {

using Group = AppDataMgrTypes::Rank_GroupID;
using Category = AppDataMgrTypes::Rank_CategoryID;

BattleRankCategoryData::BattleRankCategoryData() : BattleRankCategoryData(Category::battle) {}

// Both weekly boards carry the same group id, so only the field tells the periods apart.
BattleRankCategoryData::BattleRankCategoryData(Rank_CategoryID category)
    : categoryID(category), PrevWeekly(Group::battle_weekly), Weekly(Group::battle_weekly), Honor(Group::battle_honor) {}

BattleRankingData::BattleRankingData() : Battle(Category::battle) {}

}  // namespace AppDefine
