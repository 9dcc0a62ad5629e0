#pragma once
// Names the data tables use as values: the suits of the card table, the game
// types of the card-animation table and the background kinds of the
// background table.

#include <string_view>

namespace AppDefine {

namespace CardTypeName {
inline constexpr std::string_view Spade = "Spade";
inline constexpr std::string_view Clover = "Clover";
inline constexpr std::string_view Heart = "Heart";
inline constexpr std::string_view Diamond = "Diamond";
}  // namespace CardTypeName

// The solitaire game types of the product family; this game is Kestra.
namespace GameTypeName {
inline constexpr std::string_view Kestra = "Kestra";
inline constexpr std::string_view Morvane = "Morvane";
}  // namespace GameTypeName

namespace GameBgTypeName {
inline constexpr std::string_view Tiling = "Tiling";
inline constexpr std::string_view Picture = "Picture";
inline constexpr std::string_view WOS = "WOS";  // the tinted kind
}  // namespace GameBgTypeName

}  // namespace AppDefine
