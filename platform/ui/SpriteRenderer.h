#pragma once
// A sprite in the world, drawn through the main camera at its object's
// position (the sprite's pivot there), turned and scaled with the object.
// Colour multiplies the sprite (alpha fades it); flips mirror it about the
// pivot. Simple draws the sprite at its own size; Sliced and Tiled draw it
// over `size` world units, keeping its 9-slice borders or repeating it.
//
// The world is drawn by sorting layer, then sorting order, then creation;
// renderers under a SortingGroup sort as one item at the group's place, and
// by their own layer and order within it. The board's hit test picks the card
// with the highest sortingOrder among the colliders under the pointer.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

namespace render {
struct Sprite;
}

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    enum class DrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

    SpriteRenderer() = default;

    const std::shared_ptr<const render::Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const render::Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    bool flipX = false;
    bool flipY = false;
    int sortingLayerID = 0;
    int sortingOrder = 0;
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size{1, 1};  // Sliced and Tiled, world units

    std::string sortingLayerName() const;
    // An unknown name leaves the layer as it is (logged).
    void SetSortingLayerName(std::string_view name);
    // The drawn rectangle around the object's origin, in its local units.
    Rect localBounds() const;

    static std::vector<SpriteRenderer*> All() { return ComponentRegistry<SpriteRenderer>::Current(); }
    std::uint64_t serial() const { return serial_.value(); }

protected:
    void OnEnable() override { ComponentRegistry<SpriteRenderer>::Add(*this); }
    void OnDisable() override { ComponentRegistry<SpriteRenderer>::Remove(*this); }
    void OnDestroy() override { ComponentRegistry<SpriteRenderer>::Remove(*this); }

private:
    std::shared_ptr<const render::Sprite> sprite_;
    Color color_ = Color::white();
    CreationSerial serial_;
};

}  // namespace platform
