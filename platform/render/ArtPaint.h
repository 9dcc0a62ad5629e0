#pragma once
// Drawing helpers shared by the art generator's parts: suit shapes, emblems,
// glyph masks, gradients, tileable noise and the few effects (drop shadow,
// glow, emboss) that give the generated art its look.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Raster.h"
#include "platform/render/Sprite.h"

namespace platform::render {

class FontLibrary;

namespace art {

// Suits in the card-type order of the game: spade, diamond, heart, club.
enum class Suit { Spade = 0, Diamond = 1, Heart = 2, Club = 3 };

// One generated picture before packing: its pixels, and where its pivot lies.
struct SpriteImage {
    std::string name;
    Bitmap bitmap;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    SpriteBorder border;
};

using Paint = std::function<Color(float x, float y)>;

// Shapes; `size` is the height of the shape's box, centred on `center`.
Path SuitPath(Suit suit, Vector2 center, float size);
Mask SuitMask(Suit suit, Vector2 center, float size, int width, int height);
Path ShieldPath(float x, float y, float w, float h);
// A crown with `points` tips standing on a band, in the box (x, y, w, h).
Path CrownPath(float x, float y, float w, float h, int points = 3);

// Coverage from a function of the pixel centre.
Mask FunctionMask(int width, int height, const std::function<float(float x, float y)>& coverage);
// Coverage of the segment a-b drawn with round ends.
float SegmentCoverage(Vector2 p, Vector2 a, Vector2 b, float halfWidth);

// A text's glyphs in the Latin font, cropped to their ink and scaled to fit
// the box (keeping proportions, but squeezed sideways down to `minAspect` of
// the natural width before shrinking), centred in the box.
Mask TextMask(FontLibrary& fonts, std::string_view text, bool bold, Rect box, int width, int height,
              float minAspect = 0.7f);

Paint Flat(Color c);
Paint VerticalGradient(Color top, Color bottom, float y0, float y1);
Paint RadialGradient(Color inner, Color outer, Vector2 center, float radius);

// Noise in 0..1 that repeats every `period` pixels in x and y (so tiles are
// seamless); several octaves.
float TileNoise(float x, float y, int period, int seed, int octaves = 4);
// Per-pixel hash in 0..1.
float Hash(int x, int y, int seed);
// Deterministic pseudo-random numbers for placing decorations.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    float Next();  // 0..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t m_state;
};

// Effects onto a bitmap, each from a shape's mask.
void DropShadow(Bitmap& target, const Mask& shape, int dx, int dy, int blur, Color color);
void Glow(Bitmap& target, const Mask& shape, int blur, Color color, float strength = 1.0f);
// A raised look: light from the top-left, shade to the bottom-right.
void Emboss(Bitmap& target, const Mask& shape, Color face, float depth = 2.0f);
// The ring between a shape and the shape shrunk by `width` pixels.
Mask Outline(const Mask& shape, float width);
// Mask grown (positive) or shrunk (negative) by about `pixels`, via blur and threshold.
Mask Grow(const Mask& shape, float pixels);

// A w x h bitmap of a rounded rectangle, filled by a paint, with an optional
// border; the usual base of buttons, panels and icons' plates.
Bitmap RoundedPlate(int w, int h, float radius, const Paint& fill, Color border = Color::clear(),
                    float borderWidth = 0.0f);

}  // namespace art
}  // namespace platform::render
