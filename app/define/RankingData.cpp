/*
 * Labels each leaderboard with its group and category while the objects are being built.
 */
#include "app/define/RankingData.h"

namespace AppDefine {

using Group = AppDataMgrTypes::Rank_GroupID;
using Category = AppDataMgrTypes::Rank_CategoryID;

RankCategoryData::RankCategoryData() : RankCategoryData(Category::level_challenge) {}

// The RankGroupData constructor used here also sets isUpdated, so new boards start out marked as
// changed.
RankCategoryData::RankCategoryData(Rank_CategoryID category)
    : categoryID(category), Score(Group::score), Time(Group::time), Streak(Group::streak_win) {}

RankingData::RankingData()
    : Level(Category::level_challenge), Daily(Category::daily_challenge), Winning(Category::winning_deal) {}

}  // namespace AppDefine
