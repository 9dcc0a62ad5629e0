/*
 * Builds atlases and textures on first request and caches them by path; each path lookup asks the
 * cache before the generator, which is how added content wins. A lookup by sprite name goes
 * through an index filled in the constructor, then through the same path lookup, and last through
 * a scan of the loaded atlases. A failed build is not remembered, so asking again for an unknown
 * path runs the generator again.
 */
#include "platform/render/SpriteLibrary.h"

#include "platform/core/Log.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform::render {

namespace {
std::unique_ptr<SpriteLibrary>& InstanceSlot() {
    static std::unique_ptr<SpriteLibrary> instance;
    return instance;
}
}  // namespace

SpriteLibrary& SpriteLibrary::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<SpriteLibrary>(FontLibrary::Instance());
    return *slot;
}

// References from an earlier Instance() dangle after this, while sprites and textures still held
// through shared_ptr live on. The next Instance() builds a new library, without anything added by
// hand.
void SpriteLibrary::ResetInstance() { InstanceSlot().reset(); }

// emplace keeps the first entry, so a name found in several atlases stays with the one AtlasPaths
// lists first.
SpriteLibrary::SpriteLibrary(FontLibrary& fonts) : m_generator(fonts) {
    // Names alone resolve without drawing anything: the generator's catalogue
    // says which atlas holds each name.
    for (const std::string& atlas : m_generator.AtlasPaths())
        for (const std::string& name : m_generator.SpriteNames(atlas)) m_atlasOfName.emplace(name, atlas);
}

std::shared_ptr<const SpriteAtlas> SpriteLibrary::GetAtlas(std::string_view atlasPath) {
    if (auto it = m_atlases.find(atlasPath); it != m_atlases.end()) return it->second;
    std::shared_ptr<SpriteAtlas> atlas = m_generator.BuildAtlas(atlasPath);
    if (!atlas) return nullptr;
    LUMO_LOG_INFO("SpriteLibrary: generated " + std::string(atlasPath));
    m_atlases.emplace(std::string(atlasPath), atlas);
    return atlas;
}

std::shared_ptr<const Sprite> SpriteLibrary::GetSprite(std::string_view atlasPath, std::string_view spriteName) {
    auto atlas = GetAtlas(atlasPath);
    return atlas ? atlas->Find(spriteName) : nullptr;
}

// The indexed atlas can lack the name once AddAtlas has replaced it, so a miss there falls through
// to the scan, which runs in path order.
std::shared_ptr<const Sprite> SpriteLibrary::GetSprite(std::string_view spriteName) {
    if (const auto it = m_atlasOfName.find(spriteName); it != m_atlasOfName.end())
        if (auto sprite = GetSprite(it->second, spriteName)) return sprite;
    // Names the generator does not draw may still be in atlases added by hand.
    for (const auto& [path, atlas] : m_atlases)
        if (auto sprite = atlas->Find(spriteName)) return sprite;
    return nullptr;
}

std::shared_ptr<Texture> SpriteLibrary::GetTexture(std::string_view resourcePath) {
    if (auto it = m_textures.find(resourcePath); it != m_textures.end()) return it->second;
    std::shared_ptr<Texture> texture = m_generator.BuildTexture(resourcePath);
    if (!texture) return nullptr;
    m_textures.emplace(std::string(resourcePath), texture);
    return texture;
}

std::shared_ptr<const Sprite> SpriteLibrary::GetTextureSprite(std::string_view resourcePath) {
    if (auto it = m_textureSprites.find(resourcePath); it != m_textureSprites.end()) return it->second;
    auto texture = GetTexture(resourcePath);
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    const std::string_view path = resourcePath;
    // "Textures/Tier/tier_novice_1" is named "tier_novice_1"; a path without a slash is used
    // whole.
    sprite->name = std::string(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    sprite->texture = texture;
    sprite->rect = {0, 0, texture->width(), texture->height()};
    m_textureSprites.emplace(std::string(resourcePath), sprite);
    return sprite;
}

// Replaces an atlas already loaded under this path. The name index is left as it is, so new names
// are found by the scan in GetSprite.
void SpriteLibrary::AddAtlas(std::shared_ptr<SpriteAtlas> atlas) {
    if (!atlas) return;
    const std::string path = atlas->path;
    m_atlases[path] = std::move(atlas);
}

void SpriteLibrary::AddTexture(std::string_view resourcePath, std::shared_ptr<Texture> texture) {
    if (!texture) return;
    m_textures[std::string(resourcePath)] = std::move(texture);
    // The cached sprite holds the replaced texture and its size; dropping it makes the next
    // GetTextureSprite wrap the new one.
    m_textureSprites.erase(std::string(resourcePath));
}

}  // namespace platform::render
