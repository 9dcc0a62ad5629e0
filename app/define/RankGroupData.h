#pragma once
// One leaderboard: its rows in display order and the player's own row. MyRank
// is either an object of its own or one of the rows itself (the battle replies
// and the ranking screens share it so), hence the shared rows.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/define/AppDataMgrTypes.h"
#include "app/define/RankingItemData.h"
#include "app/records/Record.h"

namespace AppDefine {

struct RankGroupData {
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;
    using SortingDirection = AppDataMgrTypes::SortingDirection;

    RankGroupData();
    explicit RankGroupData(Rank_GroupID group);

    Rank_GroupID groupID{};
    std::vector<std::shared_ptr<RankingItemData>> Ranking;
    std::shared_ptr<RankingItemData> MyRank;
    bool isUpdated = false;  // the rows changed; a ranking screen clears it once drawn

    // Sorts the rows by value (stable; ASC ascending, DESC and any other number
    // descending), numbers them from 1, copies the own row's rank and value
    // into MyRank (MyRank.rank 0 when there is none) and keeps the first 20.
    // The own row is the one whose uid is userID, or vexaUserID while userID is
    // empty (the player's record and the facade's local id).
    void ReSorting(SortingDirection direction, std::string_view userID, std::string_view vexaUserID);
    // The player's own value that MyRank keeps when the own row is not among
    // the rows (cut below the 20th); nothing when MyRank never had one.
    std::optional<int32_t> OwnBestBeyondRows() const;

    LUMO_RECORD(RankGroupData, "AppDefine.RankGroupData", groupID, Ranking, MyRank, isUpdated)
};

}  // namespace AppDefine
