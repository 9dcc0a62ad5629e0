#pragma once
// Puts the pieces of a card face on a card-shaped rectangle of the UI. The
// face sprites are cut to their ink and carry a pivot that puts them where
// they belong when placed at the card's centre (a card is 1 x 1.4 units), so
// each piece's rectangle is anchored to its own share of the card.

#include <memory>
#include <string_view>

namespace platform {
class Image;
namespace render {
struct Sprite;
}
}  // namespace platform

namespace theme_art {

// The sprite of an atlas, by name (none when the atlas lacks it).
std::shared_ptr<const platform::render::Sprite> AtlasSprite(std::string_view atlas, std::string_view name);
// Shows `image` with `sprite` on its share of the parent card rectangle.
void SetCardPiece(platform::Image* image, std::shared_ptr<const platform::render::Sprite> sprite);
// Shows `image` with `sprite` stretched over its own rectangle.
void SetPicture(platform::Image* image, std::shared_ptr<const platform::render::Sprite> sprite);

}  // namespace theme_art
