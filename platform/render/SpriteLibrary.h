#pragma once
// Sprites and textures by resource name. Atlases ("Atlas/CardFront/card_front_classic")
// and textures ("Textures/Tier/tier_novice_1") come from the art generator on
// first request and are kept for the rest of the run; content added with
// AddAtlas/AddTexture takes precedence over generated art of the same path.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/ArtGenerator.h"

namespace platform::render {

class FontLibrary;
class Texture;
struct Sprite;
struct SpriteAtlas;

class SpriteLibrary {
public:
    // The shared library (generating with FontLibrary::Instance()); ResetInstance
    // drops it and everything it generated.
    static SpriteLibrary& Instance();
    static void ResetInstance();

    explicit SpriteLibrary(FontLibrary& fonts);

    // The atlas at a resource path, generated on first use; null when there is none.
    std::shared_ptr<const SpriteAtlas> GetAtlas(std::string_view atlasPath);
    // A sprite of an atlas; null when the atlas or the sprite is missing.
    std::shared_ptr<const Sprite> GetSprite(std::string_view atlasPath, std::string_view spriteName);
    // A sprite by name alone, from the first atlas that holds it (card-face
    // names, shared by every front atlas, answer from the classic front).
    std::shared_ptr<const Sprite> GetSprite(std::string_view spriteName);
    // A texture by resource path; null when there is none.
    std::shared_ptr<Texture> GetTexture(std::string_view resourcePath);
    // The whole texture as a sprite (100 pixels per unit, pivot at the centre),
    // for screens that load a "sprite resource" by path.
    std::shared_ptr<const Sprite> GetTextureSprite(std::string_view resourcePath);

    void AddAtlas(std::shared_ptr<SpriteAtlas> atlas);
    void AddTexture(std::string_view resourcePath, std::shared_ptr<Texture> texture);

    const ArtGenerator& generator() const { return m_generator; }
    // How many atlases and textures have been generated or added so far.
    size_t loadedAtlasCount() const { return m_atlases.size(); }
    size_t loadedTextureCount() const { return m_textures.size(); }

private:
    ArtGenerator m_generator;
    std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> m_atlases;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_textures;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_textureSprites;
    std::map<std::string, std::string, std::less<>> m_atlasOfName;  // sprite name -> first atlas path
};

}  // namespace platform::render
