#pragma once
// A picture cut from a texture: a source rectangle in texture pixels (top-left
// origin), a pivot, a pixels-per-unit scale and an optional 9-slice border.
// Pivot and border follow the usual sprite conventions: the pivot is 0..1 of
// the rectangle measured from its bottom-left corner (values outside 0..1 put
// the pivot outside the picture), and the border is left, bottom, right, top
// in texture pixels.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::render {

class Texture;

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectInt&) const = default;
};

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    RectInt rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    SpriteBorder border;

    // Size in world units (rect / pixelsPerUnit).
    Vector2 size() const;
    // Where the centre of the picture lies relative to the pivot, in world
    // units, y up. A renderer of this sprite at position p draws its quad
    // centred on p + CenterOffset() (scaled and rotated with the object).
    Vector2 CenterOffset() const;
};

// Sprites generated or loaded together under one resource path
// ("Atlas/CardFront/card_front_classic"); they usually share one texture.
struct SpriteAtlas {
    std::string path;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;

    std::shared_ptr<const Sprite> Find(std::string_view name) const;
    std::vector<std::string> Names() const;
};

}  // namespace platform::render
