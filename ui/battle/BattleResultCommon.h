#pragma once
// Small steps the battle result, rankings and season screens share: the
// translated term, a one-shot battle sound, the no-network notice, the rank
// decoration of every battle board row, a tier icon by level, and board text
// shown as text.

#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
class RawImage;
class Image;
class Text;
}  // namespace platform

namespace battle_results {

std::string Tr(const std::string& term);
// A one-shot effect, never stacked on itself.
void PlaySfx(const std::string& key);
// The scene's no-network popup (onClose when it closes), or the shared
// message box when the scene has none.
void ShowNoNetwork(std::function<void()> onClose = {});
// The colour of a rank's name and value: red, orange, yellow for 1 to 3, white otherwise.
platform::Color RankColor(int rank);
// Medals of ranks 1 to 3, the plain background above 3 (none for 0 or below),
// the rank as a plain integer, the colours of the rank.
void RefreshRankUI(int rank, platform::GameObject* img1, platform::GameObject* img2, platform::GameObject* img3,
                   platform::GameObject* imgOther, platform::Text* txtRank, platform::Text* txtName,
                   platform::Text* txtValue);
// The icon of tier level `tier` (0 read as 1; the first row when no row has it) into `image`.
void ShowTierIcon(int tier, platform::Image* image);
// Another player's text: shown as typed, never read as markup.
void SetPlainText(platform::Text* text, const std::string& value);

}  // namespace battle_results
