/*
 * Supplies the shapes, masks, colour functions and effects from which art is painted in memory.
 * Shape functions return a Path, Fill turns a Path into a Mask of coverage per pixel, and the Mask
 * is composited onto a Bitmap with a colour or a Paint. The effects composite straight onto their
 * target, so the order of calls is the order of the layers. Y grows downwards. Scatter carries
 * state from call to call, while the noise functions depend only on their arguments.
 */
#include "platform/render/ArtPaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/FontLibrary.h"

namespace platform::render::art {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Eases 0..1 with zero slope at both ends (0.25 gives about 0.16), so TileNoise shows no crease
// where two cells meet.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// Scales a shape drawn in a unit box (-0.5..0.5) to `size` at `center`.
Path Place(const Path& unit, Vector2 center, float size) { return unit.Transformed({size, size}, 0, center); }

Path HeartUnit() {
    Path p;
    p.MoveTo({0, 0.46f})
        .CubicTo({-0.14f, 0.32f}, {-0.5f, 0.08f}, {-0.5f, -0.17f})
        .CubicTo({-0.5f, -0.37f}, {-0.36f, -0.47f}, {-0.24f, -0.47f})
        .CubicTo({-0.11f, -0.47f}, {-0.03f, -0.38f}, {0, -0.28f})
        .CubicTo({0.03f, -0.38f}, {0.11f, -0.47f}, {0.24f, -0.47f})
        .CubicTo({0.36f, -0.47f}, {0.5f, -0.37f}, {0.5f, -0.17f})
        .CubicTo({0.5f, 0.08f}, {0.14f, 0.32f}, {0, 0.46f});
    return p;
}

Path SpadeUnit() {
    Path p;
    p.MoveTo({0, -0.5f})
        .CubicTo({-0.14f, -0.34f}, {-0.48f, -0.14f}, {-0.48f, 0.1f})
        .CubicTo({-0.48f, 0.28f}, {-0.35f, 0.37f}, {-0.23f, 0.37f})
        .CubicTo({-0.13f, 0.37f}, {-0.06f, 0.31f}, {-0.035f, 0.25f})
        .CubicTo({-0.05f, 0.36f}, {-0.11f, 0.45f}, {-0.2f, 0.5f})
        .LineTo({0.2f, 0.5f})
        .CubicTo({0.11f, 0.45f}, {0.05f, 0.36f}, {0.035f, 0.25f})
        .CubicTo({0.06f, 0.31f}, {0.13f, 0.37f}, {0.23f, 0.37f})
        .CubicTo({0.35f, 0.37f}, {0.48f, 0.28f}, {0.48f, 0.1f})
        .CubicTo({0.48f, -0.14f}, {0.14f, -0.34f}, {0, -0.5f});
    return p;
}

Path DiamondUnit() {
    Path p;
    p.MoveTo({0, -0.5f})
        .QuadTo({0.17f, -0.2f}, {0.38f, 0})
        .QuadTo({0.17f, 0.2f}, {0, 0.5f})
        .QuadTo({-0.17f, 0.2f}, {-0.38f, 0})
        .QuadTo({-0.17f, -0.2f}, {0, -0.5f});
    return p;
}

}  // namespace

Path SuitPath(Suit suit, Vector2 center, float size) {
    switch (suit) {
    case Suit::Heart: return Place(HeartUnit(), center, size);
    case Suit::Spade: return Place(SpadeUnit(), center, size);
    case Suit::Diamond: return Place(DiamondUnit(), center, size);
    case Suit::Club: {
        Path p;
        const float r = 0.215f;
        p.AddCircle({0, -0.25f}, r).AddCircle({-0.24f, 0.07f}, r).AddCircle({0.24f, 0.07f}, r);
        // The lower lobes are 0.48 apart but only 0.43 across, so they do not touch; this small
        // circle closes the gap between them.
        p.AddCircle({0, 0.02f}, 0.12f);
        p.MoveTo({0, 0.0f})
            .CubicTo({-0.03f, 0.25f}, {-0.1f, 0.43f}, {-0.2f, 0.5f})
            .LineTo({0.2f, 0.5f})
            .CubicTo({0.1f, 0.43f}, {0.03f, 0.25f}, {0, 0.0f});
        return Place(p, center, size);
    }
    }
    return {};
}

Mask SuitMask(Suit suit, Vector2 center, float size, int width, int height) {
    if (suit != Suit::Club) return Fill(SuitPath(suit, center, size), width, height);
    // The club's lobes overlap with mixed winding; union them one by one.
    Mask total(width, height);
    const Path club = SuitPath(suit, center, size);
    for (const auto& contour : club.contours()) {
        Path piece;
        piece.AddPolygon(contour);
        // A lobe filled alone comes out the same whichever way it winds, and Union keeps overlaps
        // solid where one even-odd fill of all contours would cut holes.
        total.Union(Fill(piece, width, height, FillRule::EvenOdd));
    }
    return total;
}

Path ShieldPath(float x, float y, float w, float h) {
    const float r = w * 0.12f;
    Path p;
    p.MoveTo({x + r, y})
        .LineTo({x + w - r, y})
        .QuadTo({x + w, y}, {x + w, y + r})
        .LineTo({x + w, y + h * 0.45f})
        .CubicTo({x + w, y + h * 0.75f}, {x + w * 0.7f, y + h * 0.9f}, {x + w * 0.5f, y + h})
        .CubicTo({x + w * 0.3f, y + h * 0.9f}, {x, y + h * 0.75f}, {x, y + h * 0.45f})
        .LineTo({x, y + r})
        .QuadTo({x, y}, {x + r, y});
    return p;
}

Path CrownPath(float x, float y, float w, float h, int points) {
    // points - 1 is a divisor below, so at least two are needed. With 3 points and a width of 100,
    // the tips are at 0, 50 and 100 and the valleys at 25 and 75.
    points = std::max(2, points);
    Path p;
    p.MoveTo({x + w * 0.04f, y + h});
    for (int i = 0; i < points; ++i) {
        const float tipX = x + w * i / (points - 1);
        const bool side = i == 0 || i == points - 1;
        p.LineTo({tipX, side ? y + h * 0.18f : y});
        if (i + 1 < points) p.LineTo({x + w * (i + 0.5f) / (points - 1), y + h * 0.56f});
    }
    p.LineTo({x + w * 0.96f, y + h});
    return p;
}

Mask FunctionMask(int width, int height, const std::function<float(float, float)>& coverage) {
    Mask m(width, height);
    m.IncludeAll();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.Ref(x, y) = Clamp01(coverage(x + 0.5f, y + 0.5f));
    return m;
}

// Turns the distance to the nearest point of the segment into a one-pixel soft edge: with
// halfWidth 2, a distance of 1.5 gives 1, 2 gives 0.5 and 2.5 gives 0. Clamping t rounds the ends,
// and a segment of no length becomes a dot at a.
float SegmentCoverage(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
    const Vector2 ab = b - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    const Vector2 d = ap - ab * t;
    return Clamp01(halfWidth - std::sqrt(d.x * d.x + d.y * d.y) + 0.5f);
}

// Fits the ink of the text, not its baseline or line height, into box and centres it, so texts
// with and without descenders get different letter sizes. It renders once to measure, again near
// the final size, then resamples.
Mask TextMask(FontLibrary& fonts, std::string_view text, bool bold, Rect box, int width, int height,
              float minAspect) {
    Mask out(width, height);
    const FontWeight weight = bold ? FontWeight::Bold : FontWeight::Regular;
    auto inked = [&](int size, int& x0, int& y0, int& x1, int& y1) {
        Mask m = fonts.RenderMask(text, size, weight);
        // x1 = -1 doubles as the sign that no pixel had ink, as with blank text; it is tested
        // after each render, before the bounds are used.
        x0 = m.width(), y0 = m.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                if (m.At(x, y) > 0.02f) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        return m;
    };
    int x0, y0, x1, y1;
    int size = std::max(4, static_cast<int>(box.height * 1.4f));
    Mask glyphs = inked(size, x0, y0, x1, y1);
    if (x1 < 0) return out;
    // Render again at the size whose ink is as tall as the box, so little resampling is left.
    size = std::max(4, static_cast<int>(std::lround(size * box.height / (y1 - y0 + 1))));
    glyphs = inked(size, x0, y0, x1, y1);
    if (x1 < 0) return out;
    const float inkW = static_cast<float>(x1 - x0 + 1), inkH = static_cast<float>(y1 - y0 + 1);
    float sy = box.height / inkH, sx = sy;
    // Text that is too wide is first squeezed sideways, but not below minAspect times the height
    // scale; if that is not enough, both scales shrink together. For ink 160 x 50, a box 100 x 50
    // and minAspect 0.8, sx becomes 0.8 (128 wide), then k = 0.78 brings it to 100 x 39.
    if (inkW * sx > box.width) sx = std::max(box.width / inkW, sy * minAspect);
    if (inkW * sx > box.width) {
        const float k = box.width / (inkW * sx);
        sx *= k, sy *= k;
    }
    Mask ink(static_cast<int>(inkW), static_cast<int>(inkH));
    ink.IncludeAll();
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) ink.Ref(x, y) = glyphs.At(x + x0, y + y0);
    const int outW = std::max(1, static_cast<int>(std::lround(inkW * sx)));
    const int outH = std::max(1, static_cast<int>(std::lround(inkH * sy)));
    const Mask scaled = ink.Resized(outW, outH);
    const int ox = static_cast<int>(std::lround(box.x + (box.width - outW) * 0.5f));
    const int oy = static_cast<int>(std::lround(box.y + (box.height - outH) * 0.5f));
    out.Include(ox, oy, ox + outW, oy + outH);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            const int tx = x + ox, ty = y + oy;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height) out.Ref(tx, ty) = scaled.At(x, y);
        }
    return out;
}

Paint Flat(Color c) {
    return [c](float, float) { return c; };
}

Paint VerticalGradient(Color top, Color bottom, float y0, float y1) {
    // A span under one pixel, or a reversed one, is divided by 1 instead, which rules out division
    // by zero.
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(1.0f, y1 - y0)); };
}

Paint RadialGradient(Color inner, Color outer, Vector2 center, float radius) {
    return [=](float x, float y) {
        return Mix(inner, outer, std::hypot(x - center.x, y - center.y) / std::max(1.0f, radius));
    };
}

// Unsigned arithmetic wraps, so negative coordinates work too, and the same three inputs give the
// same value. The result can reach exactly 1, unlike that of Scatter::Next.
float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float TileNoise(float x, float y, int period, int seed, int octaves) {
    float total = 0, amplitude = 0.5f, weight = 0;
    // A period of 256 gives 8 cells of 32 pixels, then 16 of 16. Each octave has a whole number of
    // cells per period, so the pattern repeats without a seam.
    int cells = std::max(2, period / 32);
    for (int o = 0; o < octaves; ++o) {
        const float scale = static_cast<float>(cells) / period;
        const float fx = x * scale, fy = y * scale;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
        auto corner = [&](int cx, int cy) {
            // % keeps the sign, so -1 % 8 is -1 and adding 8 makes it 7; cell 8 wraps to 0,
            // matching the opposite edge.
            return Hash(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed + o * 31);
        };
        const float top = Lerp(corner(ix, iy), corner(ix + 1, iy), tx);
        const float bottom = Lerp(corner(ix, iy + 1), corner(ix + 1, iy + 1), tx);
        total += Lerp(top, bottom, ty) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    // Dividing by the summed amplitudes (0.875 for three octaves) keeps the result in 0..1.
    // octaves must be at least 1, or weight is 0.
    return total / weight;
}

// A state of 0 would stay 0 for good, so the seed must not be 0. The divisor is one more than the
// largest 24-bit value, which keeps the result below 1.
float Scatter::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return (m_state & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Call this before painting the shape, because the blurred copy also covers the area under it.
void DropShadow(Bitmap& target, const Mask& shape, int dx, int dy, int blur, Color color) {
    Mask shadow = shape.Shifted(dx, dy);
    shadow.Blur(blur);
    target.Composite(shadow, color);
}

void Glow(Bitmap& target, const Mask& shape, int blur, Color color, float strength) {
    Mask glow = shape;
    glow.Blur(blur);
    glow.Scale(strength);
    target.Composite(glow, color);
}

// Painted back to front: dark copy towards the bottom right, light copy towards the top left, then
// the face over both, leaving rims d pixels wide. A depth under 1 still gives 1 pixel.
void Emboss(Bitmap& target, const Mask& shape, Color face, float depth) {
    const int d = std::max(1, static_cast<int>(std::lround(depth)));
    Mask light = shape.Shifted(-d, -d), dark = shape.Shifted(d, d);
    target.Composite(dark, Shade(face, 0.55f));
    target.Composite(light, Shade(face, 1.45f));
    target.Composite(shape, face);
}

Mask Grow(const Mask& shape, float pixels) {
    Mask out = shape;
    const int steps = static_cast<int>(std::lround(std::fabs(pixels)));
    const bool grow = pixels > 0;
    for (int s = 0; s < steps; ++s) {
        // The loops cover only the mask's extent, so it must widen before each pass and before
        // next is copied from it.
        if (grow) out.Include(out.x0() - 1, out.y0() - 1, out.x1() + 1, out.y1() + 1);
        Mask next = out;
        for (int y = out.y0(); y < out.y1(); ++y)
            for (int x = out.x0(); x < out.x1(); ++x) {
                float v = out.At(x, y);
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        if (ox != 0 && oy != 0) continue;  // a plus-shaped step rounds corners better
                        const float n = out.At(x + ox, y + oy);
                        v = grow ? std::max(v, n) : std::min(v, n);
                    }
                next.Ref(x, y) = v;
            }
        out = std::move(next);
    }
    return out;
}

Mask Outline(const Mask& shape, float width) {
    Mask ring = shape;
    ring.Subtract(Grow(shape, -width));
    return ring;
}

Bitmap RoundedPlate(int w, int h, float radius, const Paint& fill, Color border, float borderWidth) {
    Bitmap bmp(w, h);
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, w - 1.0f, h - 1.0f, radius);
    const Mask shape = Fill(outer, w, h);
    bmp.Composite(shape, fill);
    if (borderWidth > 0 && border.a > 0) {
        Path inner;
        // With w = 100 and a border of 3, the outer edge runs from 0.5 to 99.5 and the inner from
        // 3.5 to 96.5. Taking the border off the radius keeps the corners concentric.
        inner.AddRoundRect(0.5f + borderWidth, 0.5f + borderWidth, w - 1.0f - 2 * borderWidth,
                           h - 1.0f - 2 * borderWidth, std::max(0.0f, radius - borderWidth));
        Mask ring = shape;
        ring.Subtract(Fill(inner, w, h));
        bmp.Composite(ring, border);
    }
    return bmp;
}

}  // namespace platform::render::art
