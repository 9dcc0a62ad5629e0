#pragma once
// Names of the save files ("{0}/{1}.bytes" in the data folder). The ad
// counters' "UAD" belongs to the ad counters themselves.

#include <string_view>

namespace AppDefine::SaveDataName {

inline constexpr std::string_view UserData = "DATA_USER";
inline constexpr std::string_view GamePlaying = "DATA_PLAYING";
// The user record of a clear being booked, there only until DATA_USER holds it.
inline constexpr std::string_view ClearBooking = "DATA_USER_CLEAR";
inline constexpr std::string_view GameRecord = "DATA_GAMERECORD";
inline constexpr std::string_view ConfigData = "DATA_CONFIGDATA";
inline constexpr std::string_view Ranking = "DATA_RANKING";
inline constexpr std::string_view BattleRanking = "DATA_BATTLE_RANKING";
inline constexpr std::string_view RankForUpload = "DATA_RANK_UPLOAD";
inline constexpr std::string_view BattleRankForUpload = "DATA_BATTLE_RANK_UPLOAD";

}  // namespace AppDefine::SaveDataName
