#pragma once
// A sprite (or a whole texture, or a plain colour when it has neither) drawn
// over the rectangle.
//  - Simple stretches the sprite (preserveAspect fits it inside instead);
//  - Sliced keeps the sprite's 9-slice borders at their size;
//  - Tiled repeats the sprite at its size;
//  - Filled shows fillAmount (0..1) of it: from one side (Horizontal from
//    the left or the right, Vertical from the bottom or the top) or as a
//    wedge swept clockwise or not (Radial90 from a corner, Radial180 from a
//    side's middle, Radial360 from the centre starting at the bottom, right,
//    top or left). A plain colour fills from a side too; a wedge needs a
//    picture, so a plain colour with a radial fill is drawn whole.
// Sizes follow the sprite's pixels per unit against the canvas's reference
// pixels per unit: at 100 and 100 one sprite pixel is one canvas unit.

#include <cstdint>
#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"

namespace platform {

namespace render {
struct Sprite;
class Texture;
}  // namespace render

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values per method.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum Origin180 { Origin180Bottom = 0, Origin180Left = 1, Origin180Top = 2, Origin180Right = 3 };
    enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

    Image() = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }

    const std::shared_ptr<const render::Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const render::Sprite> sprite) { sprite_ = std::move(sprite); }
    // Drawn whole when there is no sprite.
    const std::shared_ptr<const render::Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<const render::Texture> texture) { texture_ = std::move(texture); }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    // The sprite's size in canvas units (0, 0 without a sprite).
    Vector2 nativeSize() const;
    // Sizes the rectangle to the sprite (anchors brought together).
    void SetNativeSize();

    float preferredSize(int axis) const override;
    float minSize(int axis) const override;

    void Draw(UiPainter& painter, float groupAlpha) const override;

private:
    void DrawFilled(UiPainter& painter, const Rect& area, Color color) const;
    // The share of `area` a side fill shows (all of it for a radial fill).
    Rect FilledPart(const Rect& area) const;
    void DrawRadial(UiPainter& painter, const Rect& area, Color color) const;
    Rect AspectFitted(Rect area) const;

    std::shared_ptr<const render::Sprite> sprite_;
    std::shared_ptr<const render::Texture> texture_;
    float fillAmount_ = 1.0f;
    // The last radial fill drawn, as a masked copy of the sprite.
    mutable std::shared_ptr<render::Texture> radialTexture_;
    mutable std::uint64_t radialKey_ = 0;
    mutable std::shared_ptr<const render::Sprite> radialSprite_;
};

}  // namespace platform
