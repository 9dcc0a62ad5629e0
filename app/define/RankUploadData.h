#pragma once
// Scores waiting to be sent to the leaderboard web service: the classic queue
// is a list of RankUploadData ("DATA_RANK_UPLOAD"); the battle queue is
// UploadBattleRankingData ("DATA_BATTLE_RANK_UPLOAD") with four slots.

#include <cstdint>
#include <memory>

#include "app/define/AppDataMgrTypes.h"
#include "app/records/Record.h"

namespace AppDefine {

struct RankUploadData {
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;
    using SortingDirection = AppDataMgrTypes::SortingDirection;

    RankUploadData() = default;
    RankUploadData(int32_t _value, Rank_GroupID _groupID, Rank_CategoryID _categoryID, SortingDirection _direction)
        : value(_value), groupID(_groupID), categoryID(_categoryID), direction(_direction) {}

    int32_t value = 0;
    Rank_GroupID groupID{};
    Rank_CategoryID categoryID{};
    SortingDirection direction{};

    LUMO_RECORD(RankUploadData, "AppDefine.RankUploadData", value, groupID, categoryID, direction)
};

struct BattleRankUploadData : RankUploadData {
    BattleRankUploadData() = default;
    // Stamps tick with the device's local date and time now.
    BattleRankUploadData(int32_t _value, Rank_GroupID _groupID, Rank_CategoryID _categoryID,
                         SortingDirection _direction);

    int64_t tick = 0;  // local ticks of the upload; only the order of two ticks matters

    // Saved as tick, then the base's members.
    LUMO_RECORD_DERIVED(BattleRankUploadData, RankUploadData, "AppDefine.BattleRankUploadData", tick)
};

struct UploadBattleRankingData {
    std::shared_ptr<BattleRankUploadData> pendingWeeklyRankData;  // weekly points still to be sent
    std::shared_ptr<BattleRankUploadData> pendingHornorRankData;  // honour points still to be sent
    std::shared_ptr<BattleRankUploadData> guestWeeklyRankData;    // last weekly upload made while signed out
    std::shared_ptr<BattleRankUploadData> guestHornorRankData;    // the same for honour

    LUMO_RECORD(UploadBattleRankingData, "AppDefine.UploadBattleRankingData", pendingWeeklyRankData,
                pendingHornorRankData, guestWeeklyRankData, guestHornorRankData)
};

}  // namespace AppDefine
