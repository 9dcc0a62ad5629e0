/*
 * Gives the data tables' resource names as compile-time constants, so that a path is spelled in
 * one place. Each value carries the TableData/ folder but no file extension.
 */
#pragma once
// Resource names of the data tables (JSON arrays under the assets folder).

#include <string_view>

namespace AppDefine::PathTableData {

inline constexpr std::string_view LevelChallenge = "TableData/level_challenge_table";
inline constexpr std::string_view DailyChallenge = "TableData/daily_challenge_table";
inline constexpr std::string_view TierLevel = "TableData/tier_level_table";
inline constexpr std::string_view CardTable = "TableData/card_table";
inline constexpr std::string_view CardFrontSkin = "TableData/card_front_skin_table";
inline constexpr std::string_view CardBackSkin = "TableData/card_back_skin_table";
inline constexpr std::string_view CardAnimation = "TableData/card_animation_table";
inline constexpr std::string_view GameBgSkin = "TableData/game_bg_skin_table";
// Unlike the other names this one has no _table ending, so it can't be built from a common suffix.
inline constexpr std::string_view DummyRanking = "TableData/dummy_ranking";

}  // namespace AppDefine::PathTableData
