#include "app/define/RankGroupData.h"

#include <algorithm>

namespace AppDefine {

namespace {
constexpr std::size_t kKeptRows = 20;
}  // namespace

RankGroupData::RankGroupData() : MyRank(std::make_shared<RankingItemData>()) {}

RankGroupData::RankGroupData(Rank_GroupID group)
    : groupID(group), MyRank(std::make_shared<RankingItemData>()), isUpdated(true) {}

void RankGroupData::ReSorting(SortingDirection direction, std::string_view userID, std::string_view vexaUserID) {
    // A null row sorts as value 0 and is never the own row; dropping it would
    // change what the board shows, so it stays.
    auto valueOf = [](const std::shared_ptr<RankingItemData>& row) { return row ? row->value : 0; };
    if (direction == SortingDirection::ASC)
        std::stable_sort(Ranking.begin(), Ranking.end(), [&](const auto& a, const auto& b) { return valueOf(a) < valueOf(b); });
    else
        std::stable_sort(Ranking.begin(), Ranking.end(), [&](const auto& a, const auto& b) { return valueOf(a) > valueOf(b); });

    if (!MyRank) MyRank = std::make_shared<RankingItemData>();
    MyRank->rank = 0;

    const std::string_view ownId = userID.empty() ? vexaUserID : userID;
    for (std::size_t k = 0; k < Ranking.size(); ++k) {
        auto& row = Ranking[k];
        if (!row) continue;
        row->rank = static_cast<int32_t>(k + 1);
        if (row->uid == ownId) {
            MyRank->rank = row->rank;
            MyRank->value = row->value;
        }
    }
    if (Ranking.size() > kKeptRows) Ranking.resize(kKeptRows);
}

std::optional<int32_t> RankGroupData::OwnBestBeyondRows() const {
    // A rank or a value (times are never 0 s, scores and streaks 0 are no
    // better than nothing) says MyRank was filled from an own row.
    if (!MyRank || (MyRank->rank <= 0 && MyRank->value <= 0)) return std::nullopt;
    return MyRank->value;
}

}  // namespace AppDefine
