#pragma once
// What every renderer can draw. Coordinates are output pixels: origin at the
// top-left, x right, y down. Rotations are degrees counter-clockwise as seen on
// screen (the same sense as a transform's z angle), about the quad's centre.
// The scene side turns sprite renderers and widgets into these calls; the
// renderer itself knows nothing of objects, cameras or sorting.

#include <cstdint>

#include "platform/core/Math.h"

namespace platform::render {

struct Sprite;
class Texture;

enum class SpriteDrawMode {
    Simple,  // the sprite stretched over the quad
    Sliced,  // 9-slice: corners keep their size, edges and centre stretch
    Tiled,   // repeated at tileSize from the quad's top-left (unrotated quads)
};

struct Quad {
    Vector2 center;
    Vector2 size;            // width and height in output pixels
    float rotation = 0.0f;   // degrees, counter-clockwise on screen
    bool flipX = false;
    bool flipY = false;
};

struct SpriteDraw {
    Quad quad;
    Color color = Color::white();  // multiplies the sprite; alpha fades it
    SpriteDrawMode mode = SpriteDrawMode::Simple;
    // Sliced: output pixels per sprite pixel for the border (1 = the border
    // drawn at its pixel size); borders shrink together when the quad is
    // smaller than both borders.
    float borderScale = 1.0f;
    // Tiled: output size of one repeat.
    Vector2 tileSize{0, 0};
    // Part of the sprite to draw (fills, masks): 0..1 of its rectangle, x from
    // the left, y from the top. The quad is the size of that part.
    Rect uv{0, 0, 1, 1};
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;

    // Output size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    virtual void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) = 0;
    virtual void DrawFilledRect(const Rect& rect, Color color) = 0;
    // A whole texture over a quad, tinted (colour and alpha).
    virtual void DrawTexture(const Texture& texture, const Quad& quad, Color color) = 0;
    // A pre-rendered text texture with its top-left at `topLeft`, unscaled.
    virtual void DrawText(const Texture& text, Vector2 topLeft, Color tint) = 0;
    // Clips later draws to the rectangle, intersected with the current clip.
    virtual void PushClipRect(const Rect& rect) = 0;
    virtual void PopClipRect() = 0;
    virtual void EndFrame() = 0;
};

}  // namespace platform::render
