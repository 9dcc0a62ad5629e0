/*
 * Maps leaderboard categories and directions to fixed texts, using switches without a default so a
 * compiler can warn about an enumerator left without its name.
 */
#include "app/define/AppDataMgrTypes.h"

std::string_view AppDataMgrTypes::CategoryName(Rank_CategoryID category) {
    switch (category) {
        case Rank_CategoryID::level_challenge: return "level_challenge";
        case Rank_CategoryID::daily_challenge: return "daily_challenge";
        case Rank_CategoryID::winning_deal: return "winning_deal";
        case Rank_CategoryID::battle: return "battle";
    }
    // Reached only by a number cast into the enumeration.
    return {};
}

std::string_view AppDataMgrTypes::DirectionName(SortingDirection direction) {
    switch (direction) {
        case SortingDirection::DESC: return "DESC";
        case SortingDirection::ASC: return "ASC";
    }
    return {};
}
