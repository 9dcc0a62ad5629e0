#pragma once
// What every leaderboard row shares, classic and battle: the parts of its
// rank decoration (own-row highlight, medal backgrounds of ranks 1 to 3, the
// plain background below them, the rank, name and value texts), the colour of
// a rank, the tier icon by level, and the builders of those parts.

#include <string>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
class Image;
class RectTransform;
class Text;
class Toggle;
}  // namespace platform

// The parts a row component holds; the row classes inherit them.
struct RankRowParts {
    platform::GameObject* Obj_MyRank = nullptr;
    platform::GameObject* Obj_imgRank1 = nullptr;
    platform::GameObject* Obj_imgRank2 = nullptr;
    platform::GameObject* Obj_imgRank3 = nullptr;
    platform::GameObject* Obj_imgRankOther = nullptr;
    platform::Text* Txt_rank = nullptr;
    platform::Text* Txt_Name = nullptr;
    platform::Text* Txt_value = nullptr;
};

namespace rank_rows {

// The colour of a rank's name and value: red, orange, yellow for 1 to 3, white otherwise.
platform::Color RankColor(int rank);
// The icon of tier level `tier` (0 read as 1; the first row when no row has
// it) into `image`, which is shown.
void ShowTierIcon(int tier, platform::Image* image);
// Another player's text: shown as typed, never read as markup.
void SetPlainText(platform::Text* text, const std::string& value);

// Where a row's medal and rank number sit, from its left edge.
struct DecorationLayout {
    float medalLeft = 0;
    float medalSize = 0;
    float rankLeft = 0;
    float rankWidth = 0;
    int rankFontSize = 0;
};
// Builds the own-row highlight, the plain and the three medal backgrounds and
// the rank text of a row into `parts`.
void BuildDecoration(platform::RectTransform& row, RankRowParts& parts, const DecorationLayout& layout);
// A square tier icon `left` from the row's left edge, vertically centred.
platform::Image& BuildTierIcon(platform::RectTransform& row, float left, float size);
// The name, from `left` to the fraction `right` of the row's width, as plain text.
platform::Text& BuildName(platform::RectTransform& row, float left, float right, int fontSize);
// A tab of a leaderboard panel: grey when off, blue when on, with its term.
platform::Toggle& BuildTab(platform::RectTransform& row, const char* name, float from, float to, const char* term);

}  // namespace rank_rows
