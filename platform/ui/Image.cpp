/*
 * Sizes an image for layout and draws it through the painter's renderer. Draw picks the path: a
 * plain colour or whole texture is finished at once, simple, sliced and tiled sprites share one
 * sprite draw, and filled sprites go on to DrawFilled. Side fills crop the quad and the picture by
 * the same share, while a partial wedge is drawn from a masked copy of the sprite. That copy is
 * kept between frames in mutable members and rebuilt when the fill settings or the sprite change.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPainter.h"

namespace platform {

namespace {

struct Wedge {
    Vector2 centre;    // 0..1 of the picture, y up
    float start;       // degrees, counter-clockwise from +x
    float sweep;       // degrees
};

// Gives the edge the sweep starts from. A quarter or half wedge starts at opposite edges for the
// two directions, so both cover the same area: Radial90 at the bottom left runs from 90 down to 0
// clockwise, or from 0 up to 90. A full circle has one start for both.
Wedge WedgeFor(Image::FillMethod method, int origin, bool clockwise) {
    const int o = std::clamp(origin, 0, 3);
    if (method == Image::FillMethod::Radial90) {
        static const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float cw[4] = {90, 0, 270, 180}, ccw[4] = {0, 270, 180, 90};
        return {centres[o], clockwise ? cw[o] : ccw[o], 90};
    }
    if (method == Image::FillMethod::Radial180) {
        static const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float cw[4] = {180, 90, 0, 270}, ccw[4] = {0, 270, 180, 90};
        return {centres[o], clockwise ? cw[o] : ccw[o], 180};
    }
    static const float starts[4] = {270, 0, 90, 180};
    return {{0.5f, 0.5f}, starts[o], 360};
}

bool IsSideFill(Image::FillMethod method) {
    return method == Image::FillMethod::Horizontal || method == Image::FillMethod::Vertical;
}

float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 comes out as -90 and becomes 270 here.
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

// A sprite at 200 on a canvas at 100 gives 2, so 64 sprite pixels span 32 units. A zero or
// negative result becomes 1, because callers divide by it.
float Image::pixelsPerUnit() const {
    const float spritePpu = sprite_ ? sprite_->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    const float ppu = spritePpu / reference * pixelsPerUnitMultiplier;
    return ppu > 0 ? ppu : 1.0f;
}

Vector2 Image::nativeSize() const {
    if (!sprite_) {
        // A bare texture counts one pixel as one unit, with no pixels-per-unit scaling.
        if (texture_) return {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
        return {0, 0};
    }
    const float ppu = pixelsPerUnit();
    return {sprite_->rect.width / ppu, sprite_->rect.height / ppu};
}

void Image::SetNativeSize() {
    RectTransform* rect = rectTransform();
    // With no picture there is no size to take, so the rectangle is left as it is.
    if (rect == nullptr || (!sprite_ && !texture_)) return;
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(nativeSize());
}

float Image::minSize(int axis) const {
    if (!sprite_ || (type != Type::Sliced && type != Type::Tiled)) return 0;
    // The borders keep their size, so they set the smallest size: 10 and 10 pixels at 2 pixels per
    // unit need 10 units.
    const auto& b = sprite_->border;
    return (axis == 0 ? b.left + b.right : b.top + b.bottom) / pixelsPerUnit();
}

float Image::preferredSize(int axis) const {
    if (!sprite_) return 0;
    if (type == Type::Sliced || type == Type::Tiled) return minSize(axis);
    const Vector2 size = nativeSize();
    return axis == 0 ? size.x : size.y;
}

Rect Image::AspectFitted(Rect r) const {
    const Vector2 size = nativeSize();
    const RectTransform* rect = rectTransform();
    if (!preserveAspect || size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0 || rect == nullptr) return r;
    const Vector2 pivot = rect->pivot();
    const float spriteRatio = size.x / size.y;
    // The sprite is wider in shape than the area, so it keeps the full width and loses height; the
    // pivot shares out the spare room. A 200x100 sprite in a 100x100 area becomes 50 high and,
    // with pivot.y at 0.5, moves up by 25.
    if (spriteRatio > r.width / r.height) {
        const float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        const float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::Draw(UiPainter& painter, float groupAlpha) const {
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    const Color color = DrawColor(groupAlpha);
    if (color.a <= 0) return;
    const Rect area = rect->rect();
    render::IRenderer& out = painter.renderer();
    if (!sprite_) {
        if (texture_) {
            out.DrawTexture(*texture_, painter.QuadOf(*rect, AspectFitted(area)), color);
        } else if (type == Type::Filled && IsSideFill(fillMethod)) {
            // A plain colour shows its share too: a bar without a picture is
            // still a gauge.
            if (fillAmount_ > 0) out.DrawFilledRect(painter.BoundsOf(*rect, FilledPart(area)), color);
        } else {
            out.DrawFilledRect(painter.BoundsOf(*rect, area), color);
        }
        return;
    }
    const Canvas* c = canvas();
    // Output pixels per canvas unit. Border and tile sizes are given to the renderer in output
    // pixels, so both are scaled by it.
    const float outputPerUnit = (c ? c->scaleFactor() : 1.0f) * painter.scaleX();
    render::SpriteDraw draw;
    draw.color = color;
    switch (type) {
        case Type::Sliced:
            draw.quad = painter.QuadOf(*rect, area);
            draw.mode = sprite_->border.IsZero() ? render::SpriteDrawMode::Simple : render::SpriteDrawMode::Sliced;
            // Dividing by the sprite pixels per unit turns this into output pixels per sprite
            // pixel, the unit the borders are measured in.
            draw.borderScale = outputPerUnit / pixelsPerUnit();
            break;
        case Type::Tiled: {
            draw.quad = painter.QuadOf(*rect, area);
            draw.mode = render::SpriteDrawMode::Tiled;
            const Vector2 tile = nativeSize();
            draw.tileSize = {tile.x * outputPerUnit, tile.y * outputPerUnit};
            break;
        }
        case Type::Filled:
            // Returns instead of breaking, since DrawFilled issues its own draw call.
            DrawFilled(painter, AspectFitted(area), color);
            return;
        case Type::Simple:
            draw.quad = painter.QuadOf(*rect, AspectFitted(area));
            break;
    }
    out.DrawSprite(*sprite_, draw);
}

Rect Image::FilledPart(const Rect& area) const {
    Rect part = area;
    if (fillMethod == FillMethod::Horizontal) {
        part.width = area.width * fillAmount_;
        // Filling from the far side moves the near edge: x 10, width 200 and amount 0.25 give
        // width 50 starting at 160.
        if (fillOrigin == Right) part.x = area.x + area.width - part.width;
    } else if (fillMethod == FillMethod::Vertical) {
        part.height = area.height * fillAmount_;
        if (fillOrigin == Top) part.y = area.y + area.height - part.height;
    }
    return part;
}

// Relies on Draw having checked that both the rectangle and the sprite exist.
void Image::DrawFilled(UiPainter& painter, const Rect& area, Color color) const {
    if (fillAmount_ <= 0) return;
    const RectTransform& rect = *rectTransform();
    render::SpriteDraw draw;
    draw.color = color;
    const float f = fillAmount_;
    if (fillMethod == FillMethod::Horizontal) {
        // The uv share matches the share of the quad, so the picture is uncovered rather than
        // squeezed.
        draw.uv = fillOrigin == Right ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1};
    } else if (fillMethod == FillMethod::Vertical) {
        // uv rows run from the top of the picture.
        draw.uv = fillOrigin == Top ? Rect{0, 0, 1, f} : Rect{0, 1 - f, 1, f};
    } else if (f < 1) {
        DrawRadial(painter, area, color);
        return;
    }
    draw.quad = painter.QuadOf(rect, FilledPart(area));
    painter.renderer().DrawSprite(*sprite_, draw);
}

void Image::DrawRadial(UiPainter& painter, const Rect& area, Color color) const {
    const render::Sprite& s = *sprite_;
    if (!s.texture || s.rect.width <= 0 || s.rect.height <= 0) return;
    // Packs the settings that shape the mask into separate bits. The amount is rounded to steps of
    // 1/4096, so a smaller change may reuse the old mask. Colour is left out because it is applied
    // when drawing.
    const std::uint64_t key = (static_cast<std::uint64_t>(std::lround(fillAmount_ * 4096)) << 16) |
                              (static_cast<std::uint64_t>(fillMethod) << 8) |
                              (static_cast<std::uint64_t>(std::clamp(fillOrigin, 0, 3)) << 1) |
                              (fillClockwise ? 1u : 0u);
    // Holding the sprite keeps it alive, so a new sprite can't appear at the old address and match
    // by mistake.
    if (!radialTexture_ || radialKey_ != key || radialSprite_ != sprite_) {
        const Wedge wedge = WedgeFor(fillMethod, fillOrigin, fillClockwise);
        const float limit = fillAmount_ * wedge.sweep;
        const int w = s.rect.width, h = s.rect.height, tw = s.texture->width(), th = s.texture->height();
        const auto& src = s.texture->pixels();
        // Starts fully transparent; pixels outside the wedge or outside the source texture stay
        // that way.
        std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
        constexpr double kDegreesPerRadian = 57.29577951308232;
        for (int y = 0; y < h; ++y) {
            const int sy = s.rect.y + y;
            if (sy < 0 || sy >= th) continue;
            // Rows run down from the top while v runs up, hence the flip; the half samples the
            // pixel's centre.
            const float v = 1.0f - (y + 0.5f) / h;
            for (int x = 0; x < w; ++x) {
                const int sx = s.rect.x + x;
                if (sx < 0 || sx >= tw) continue;
                const float u = (x + 0.5f) / w;
                const float angle =
                    static_cast<float>(std::atan2(v - wedge.centre.y, u - wedge.centre.x) * kDegreesPerRadian);
                // Degrees from the starting edge in the fill direction. For a clockwise Radial360
                // from the bottom (start 270), a pixel straight left of the centre is at 180, so
                // it is swept at 90 and shows once the amount reaches 0.25.
                const float swept = fillClockwise ? Wrap360(wedge.start - angle) : Wrap360(angle - wedge.start);
                if (swept > limit) continue;
                const size_t from = (static_cast<size_t>(sy) * tw + sx) * 4, to = (static_cast<size_t>(y) * w + x) * 4;
                std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(from), 4, rgba.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        // A new texture replaces the old one instead of changing it, so a cloned image that shares
        // the old mask is unaffected.
        radialTexture_ = render::Texture::Create(w, h, std::move(rgba), s.name + "#fill");
        radialKey_ = key;
        radialSprite_ = sprite_;
    }
    painter.renderer().DrawTexture(*radialTexture_, painter.QuadOf(*rectTransform(), area), color);
}

}  // namespace platform
