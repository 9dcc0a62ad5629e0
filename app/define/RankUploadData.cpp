/*
 * Builds a battle score entry stamped from the clock at construction; a default-constructed entry
 * keeps tick 0 instead.
 */
#include "app/define/RankUploadData.h"

#include "platform/core/DateTime.h"

namespace AppDefine {

BattleRankUploadData::BattleRankUploadData(int32_t _value, Rank_GroupID _groupID, Rank_CategoryID _categoryID,
                                           SortingDirection _direction)
    : RankUploadData(_value, _groupID, _categoryID, _direction), tick(platform::DateTime::Now().Ticks()) {}

}  // namespace AppDefine
