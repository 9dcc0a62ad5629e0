#pragma once
// Draws the game's art by code: card faces of every front skin, card backs,
// board backgrounds and their thumbnails, card-animation thumbnails, tier
// emblems, daily-challenge month pictures and the UI kit. Everything is
// addressed by the names the data tables use (docs/content.md lists them).
// Nothing is drawn until asked for: an atlas or texture is generated on its
// first request, so start-up costs nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::render {

class FontLibrary;
class Texture;
struct SpriteAtlas;

class ArtGenerator {
public:
    // Card sprites are 200 x 280 pixels at 200 pixels per unit: a card is
    // 1 x 1.4 units, and every face sprite is placed by its pivot so that all
    // of a card's sprites drawn at the card's position line up.
    static constexpr int kCardWidth = 200;
    static constexpr int kCardHeight = 280;
    static constexpr float kCardPixelsPerUnit = 200.0f;

    // Glyphs (card ranks, labels) come from `fonts`, which must outlive this.
    explicit ArtGenerator(FontLibrary& fonts);

    // Every atlas and texture path this generator can draw, and the sprite
    // names of an atlas (empty for an unknown one).
    std::vector<std::string> AtlasPaths() const;
    std::vector<std::string> SpriteNames(std::string_view atlasPath) const;
    std::vector<std::string> TexturePaths() const;
    bool HasAtlas(std::string_view atlasPath) const;
    bool HasTexture(std::string_view resourcePath) const;

    // Draws an atlas (all its sprites packed into one texture) or a texture;
    // null for a path this generator does not know.
    std::shared_ptr<SpriteAtlas> BuildAtlas(std::string_view atlasPath) const;
    std::shared_ptr<Texture> BuildTexture(std::string_view resourcePath) const;

private:
    FontLibrary& m_fonts;
};

}  // namespace platform::render
