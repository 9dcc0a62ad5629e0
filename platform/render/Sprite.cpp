/*
 * Converts a sprite's texture-pixel rectangle into world units; CenterOffset builds on size(), so
 * both share the fallback scale of 100.
 */
#include "platform/render/Sprite.h"

namespace platform::render {

Vector2 Sprite::size() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return {rect.width / ppu, rect.height / ppu};
}

Vector2 Sprite::CenterOffset() const {
    const Vector2 s = size();
    // With 200 x 100 pixels at 100 per unit, pivot (0, 0) gives (1, 0.5).
    return {(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y};
}

std::shared_ptr<const Sprite> SpriteAtlas::Find(std::string_view name) const {
    const auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> names;
    names.reserve(sprites.size());
    for (const auto& [name, sprite] : sprites) names.push_back(name);
    return names;
}

}  // namespace platform::render
