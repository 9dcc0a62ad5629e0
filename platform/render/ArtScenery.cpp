/*
 * Paints simple scenery into a bitmap by building shapes as paths, turning them into coverage
 * masks as large as the whole bitmap, and compositing a colour or gradient through each mask.
 * Nothing is kept between calls except the bitmap's pixels, so the order of calls is the order of
 * layers: sky first, then what stands before it. Within a function the order matters in the same
 * way, with glows and stems laid down before the shapes that cover them. Coordinates run downward,
 * so subtracting from y moves a shape up. Scattered pieces take their positions from a seed given
 * by the caller.
 */
#include "platform/render/ArtScenery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::render::art {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

// The mask has full coverage at every pixel, so an opaque gradient replaces whatever was painted
// earlier.
void Sky(Bitmap& bmp, Color top, Color bottom) {
    const Mask all = FunctionMask(bmp.width(), bmp.height(), [](float, float) { return 1.0f; });
    bmp.Composite(all, VerticalGradient(top, bottom, 0, static_cast<float>(bmp.height())));
}

void Stars(Bitmap& bmp, float y0, float y1, int count, std::uint32_t seed, Color color) {
    Scatter rnd(seed);
    Path dots;
    // Collecting the dots in one path means a single fill and composite, so overlapping stars do
    // not blend a translucent colour twice.
    for (int i = 0; i < count; ++i) dots.AddCircle({rnd.Range(0, bmp.width()), rnd.Range(y0, y1)}, rnd.Range(0.6f, 1.8f));
    Mask m = Fill(dots, bmp.width(), bmp.height());
    bmp.Composite(m, color);
}

void Moon(Bitmap& bmp, Vector2 center, float radius, Color color) {
    Path disc;
    disc.AddCircle(center, radius);
    const Mask m = Fill(disc, bmp.width(), bmp.height());
    // The glow goes down before the disc, which then covers its inner part and leaves the halo
    // outside. A radius of 30 gives a blur of 15.
    Glow(bmp, m, static_cast<int>(radius * 0.5f), WithAlpha(color, 0.6f), 1.2f);
    // The gradient starts up and to the left of the centre, which makes the disc look lit from
    // there. The farthest rim point is about 1.42 radii from that start, so the gradient's reach
    // of 1.5 radii covers the whole disc.
    bmp.Composite(m, RadialGradient(Shade(color, 1.1f), Shade(color, 0.9f), {center.x - radius * 0.3f, center.y - radius * 0.3f}, radius * 1.5f));
    Path craters;
    craters.AddCircle({center.x + radius * 0.3f, center.y + radius * 0.1f}, radius * 0.18f)
        .AddCircle({center.x - radius * 0.25f, center.y + radius * 0.35f}, radius * 0.12f);
    // Faint black darkens the shading already there, so the craters suit any moon colour.
    bmp.Composite(Fill(craters, bmp.width(), bmp.height()), Color{0, 0, 0, 0.07f});
}

void Sun(Bitmap& bmp, Vector2 center, float radius, Color color) {
    Path disc;
    disc.AddCircle(center, radius);
    const Mask m = Fill(disc, bmp.width(), bmp.height());
    Glow(bmp, m, static_cast<int>(radius * 0.8f), WithAlpha(color, 0.7f), 1.5f);
    bmp.Composite(m, color);
}

void Hills(Bitmap& bmp, float baseY, float amplitude, float waves, float phase, Color color) {
    const int w = bmp.width();
    Path ridge;
    ridge.MoveTo({0, static_cast<float>(bmp.height())});
    // A ridge point every 4 pixels is joined by straight lines, which looks smooth while keeping
    // the path short.
    for (int x = 0; x <= w; x += 4) {
        const float t = static_cast<float>(x) / w;
        // The weights 0.6 and 0.4 add up to 1, which keeps the ridge within amplitude of baseY.
        // The second sine runs at a slightly different rate, so the hills do not repeat evenly.
        // With width 400, waves 2, phase 0 and amplitude 20, x = 50 gives sines of 1 and about
        // 0.97, a point some 19.8 pixels above baseY.
        ridge.LineTo({static_cast<float>(x), baseY - amplitude * (0.6f * std::sin(t * waves * 2 * kPi + phase) +
                                                                  0.4f * std::sin(t * waves * 5.3f + phase * 2))});
    }
    ridge.LineTo({static_cast<float>(w), static_cast<float>(bmp.height())});
    bmp.Composite(Fill(ridge, w, bmp.height()), color);
}

// The foot of the trunk is at (x, baseY). Trunk and tiers are painted from the bottom up, each
// tier over the one below, and the trunk's top is hidden by the lowest tier.
void Pine(Bitmap& bmp, float x, float baseY, float height, Color color, bool snow) {
    const int w = bmp.width(), h = bmp.height();
    Path trunk;
    trunk.AddRect(x - height * 0.04f, baseY - height * 0.15f, height * 0.08f, height * 0.15f);
    bmp.Composite(Fill(trunk, w, h), Shade(color, 0.7f));
    for (int tier = 0; tier < 3; ++tier) {
        // For height 100 the tiers span 12 to 70, 39 to 97 and 66 to 124 pixels above baseY, with
        // half widths of 30, 24 and 18. The tip thus stands higher than height itself, which
        // matters when placing a tree near the top edge.
        const float top = baseY - height * (0.45f + tier * 0.27f) - height * 0.25f;
        const float bottom = baseY - height * (0.12f + tier * 0.27f);
        const float half = height * (0.3f - tier * 0.06f);
        Path cone;
        cone.AddPolygon({{x, top}, {x + half, bottom}, {x - half, bottom}});
        bmp.Composite(Fill(cone, w, h), Shade(color, 1.0f - tier * 0.04f));
        if (snow) {
            // The outer corners are 45% of the way down the cone and 45% of its half width out, so
            // they lie exactly on its sides. The middle point at 36% notches the lower edge.
            Path cap;
            cap.AddPolygon({{x, top}, {x + half * 0.45f, top + (bottom - top) * 0.45f},
                            {x, top + (bottom - top) * 0.36f}, {x - half * 0.45f, top + (bottom - top) * 0.45f}});
            bmp.Composite(Fill(cap, w, h), Color{1, 1, 1, 0.92f});
        }
    }
}

// The stem is painted first and rises into the crown, which hides its top. The three circles share
// one path, so a translucent crown has no darker overlaps. The tree reaches 0.92 of height above
// baseY and 0.44 of it to either side.
void RoundTree(Bitmap& bmp, float x, float baseY, float height, Color crown, Color trunk) {
    const int w = bmp.width(), h = bmp.height();
    Path stem;
    stem.AddRect(x - height * 0.05f, baseY - height * 0.45f, height * 0.1f, height * 0.45f);
    bmp.Composite(Fill(stem, w, h), trunk);
    Path top;
    top.AddCircle({x, baseY - height * 0.62f}, height * 0.3f)
        .AddCircle({x - height * 0.22f, baseY - height * 0.5f}, height * 0.22f)
        .AddCircle({x + height * 0.22f, baseY - height * 0.5f}, height * 0.22f);
    bmp.Composite(Fill(top, w, h), crown);
}

void Petal(Bitmap& bmp, Vector2 center, float size, float angleDeg, Color color) {
    Path p;
    // The outline is built around the origin so that the later rotation turns the petal about its
    // own middle. It runs from -size to +size, making size half the petal's length.
    p.MoveTo({0, -size}).CubicTo({size * 0.9f, -size * 0.6f}, {size * 0.7f, size * 0.6f}, {0, size})
        .CubicTo({-size * 0.7f, size * 0.6f}, {-size * 0.9f, -size * 0.6f}, {0, -size});
    bmp.Composite(Fill(p.Transformed({1, 1}, angleDeg, center), bmp.width(), bmp.height()), color);
}

void Blossom(Bitmap& bmp, Vector2 center, float radius, Color petals) {
    Path flower;
    for (int i = 0; i < 5; ++i) {
        const float a = i * 72.0f;
        // Angle 0 points right in cos and sin, while the unrotated ellipse stands upright, hence
        // the 90 degrees taken off. Petal 0 is then moved straight up by half a radius, and petal
        // 1 to (0.48, -0.15) radii from the centre.
        const float rad = (a - 90) * kPi / 180;
        flower.AddPath(Path().AddEllipse({0, 0}, radius * 0.42f, radius * 0.55f).Transformed(
            {1, 1}, a, {center.x + std::cos(rad) * radius * 0.5f, center.y + std::sin(rad) * radius * 0.5f}));
    }
    bmp.Composite(Fill(flower, bmp.width(), bmp.height()), petals);
    Path heart;
    heart.AddCircle(center, radius * 0.2f);
    // The centre borrows the petals' alpha so that the blossom fades as a whole.
    bmp.Composite(Fill(heart, bmp.width(), bmp.height()), Color{1, 0.8f, 0.3f, petals.a});
}

// The stem starts at the centre and is painted first so the blossom hides its upper end. The last
// disc, at 0.28 radius, covers the 0.2 radius centre that Blossom paints, so an opaque heart
// colour replaces the default one.
void Flower(Bitmap& bmp, Vector2 center, float radius, Color petals, Color heart) {
    Path stem;
    stem.MoveTo(center).LineTo({center.x + radius * 0.3f, center.y + radius * 3});
    bmp.Composite(Stroke(stem, radius * 0.25f, bmp.width(), bmp.height(), false), Hex(0x3E8E41));
    Blossom(bmp, center, radius, petals);
    Path c;
    c.AddCircle(center, radius * 0.28f);
    bmp.Composite(Fill(c, bmp.width(), bmp.height()), heart);
}

void Firework(Bitmap& bmp, Vector2 center, float radius, Color color) {
    const int w = bmp.width(), h = bmp.height();
    Path rays;
    const int count = 16;
    for (int i = 0; i < count; ++i) {
        const float a = 2 * kPi * i / count;
        const Vector2 d{std::cos(a), std::sin(a)};
        rays.MoveTo(center + d * (radius * 0.25f)).LineTo(center + d * radius);
    }
    // The minimum of 1.5 pixels takes over below a radius of 25 and keeps small bursts visible.
    const Mask m = Stroke(rays, std::max(1.5f, radius * 0.06f), w, h, false);
    // Adding 1 keeps the blur from truncating to zero on small bursts.
    Glow(bmp, m, static_cast<int>(radius * 0.15f) + 1, WithAlpha(color, 0.8f));
    bmp.Composite(m, Mix(color, Color::white(), 0.3f));
    Path tips;
    for (int i = 0; i < count; ++i) {
        // The half step puts the dots midway between rays: rays are 22.5 degrees apart, and the
        // first dot is at 11.25.
        const float a = 2 * kPi * (i + 0.5f) / count;
        tips.AddCircle({center.x + std::cos(a) * radius * 0.8f, center.y + std::sin(a) * radius * 0.8f}, std::max(1.2f, radius * 0.045f));
    }
    bmp.Composite(Fill(tips, w, h), color);
}

void Lantern(Bitmap& bmp, Vector2 top, float size, Color body) {
    const int w = bmp.width(), h = bmp.height();
    Path cord;
    cord.MoveTo({top.x, top.y - size * 0.4f}).LineTo(top);
    bmp.Composite(Stroke(cord, 2, w, h, false), Hex(0x3A2A1A));
    Path shell;
    shell.AddEllipse({top.x, top.y + size * 0.6f}, size * 0.45f, size * 0.55f);
    const Mask m = Fill(shell, w, h);
    Glow(bmp, m, static_cast<int>(size * 0.35f), Color{1, 0.75f, 0.3f, 0.8f}, 1.3f);
    bmp.Composite(m, RadialGradient(Mix(body, Hex(0xFFE082), 0.6f), body, {top.x, top.y + size * 0.6f}, size * 0.55f));
    Path caps;
    caps.AddRect(top.x - size * 0.22f, top.y, size * 0.44f, size * 0.1f);
    caps.AddRect(top.x - size * 0.22f, top.y + size * 1.1f, size * 0.44f, size * 0.1f);
    bmp.Composite(Fill(caps, w, h), Hex(0x3A2A1A));
    Path ribs;
    // A narrower ellipse of the shell's height, drawn as an outline, gives two curved ribs.
    ribs.AddEllipse({top.x, top.y + size * 0.6f}, size * 0.2f, size * 0.55f);
    bmp.Composite(Stroke(ribs, 1.2f, w, h), Color{0.5f, 0.1f, 0.05f, 0.5f});
}

void MapleLeaf(Bitmap& bmp, Vector2 center, float size, float angleDeg, Color color) {
    // Five lobes around a point, each a pointed star-like spike.
    Path leaf;
    // Radii as fractions of size, taken every 36 degrees from the top tip. Even entries are tips
    // and odd ones the notches between them. Entry i equals entry 10 - i, which keeps the leaf
    // symmetrical, so change them in pairs.
    const float r[] = {1.0f, 0.45f, 0.8f, 0.42f, 0.55f, 0.3f, 0.55f, 0.42f, 0.8f, 0.45f};
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = (-90 + i * 36.0f) * kPi / 180;
        pts.push_back({std::cos(a) * r[i] * size, std::sin(a) * r[i] * size});
    }
    leaf.AddPolygon(pts);
    leaf.MoveTo({0, 0}).LineTo({size * 0.04f, size * 0.8f}).LineTo({-size * 0.04f, size * 0.8f});
    Mask m(bmp.width(), bmp.height());
    const Path placed = leaf.Transformed({1, 1}, angleDeg, center);
    // The stalk overlaps the blade. Filled together under the even-odd rule, the overlap would
    // cancel into a hole, so each contour is filled alone and the masks are united.
    for (const auto& c : placed.contours()) {
        Path piece;
        piece.AddPolygon(c);
        m.Union(Fill(piece, bmp.width(), bmp.height(), FillRule::EvenOdd));
    }
    bmp.Composite(m, color);
}

void Heart(Bitmap& bmp, Vector2 center, float size, Color color) {
    bmp.Composite(SuitMask(Suit::Heart, center, size, bmp.width(), bmp.height()), color);
}

void PalmFrond(Bitmap& bmp, Vector2 root, Vector2 tip, float bend, float width, Color color) {
    const int w = bmp.width(), h = bmp.height();
    // A quadratic curve passes halfway between its control point and the chord, so a bend of 40
    // lifts the frond's middle by 20 pixels. A negative bend makes it sag.
    const Vector2 mid{(root.x + tip.x) * 0.5f, (root.y + tip.y) * 0.5f - bend};
    Path spine;
    spine.MoveTo(root).QuadTo(mid, tip);
    bmp.Composite(Stroke(spine, width * 0.12f, w, h, false), Shade(color, 0.8f));
    const auto& pts = spine.contours().front();
    Path leaflets;
    // Starting at point 2 leaves the root bare, and steps of two put leaflets on alternate
    // segments. The bound keeps point i + 1 inside the list.
    for (size_t i = 2; i + 1 < pts.size(); i += 2) {
        const Vector2 a = pts[i], b = pts[i + 1];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        // Coinciding points have no direction, and the normal below would divide by zero.
        if (len <= 0) continue;
        const Vector2 n{-(b.y - a.y) / len, (b.x - a.x) / len};
        const float t = static_cast<float>(i) / pts.size();
        const float l = width * (1.0f - 0.7f * t);
        // Each side gets a triangle based on the segment, its tip swept forward by two segment
        // lengths and lowered by 0.4 l to droop. On a level segment 5 long running right with l =
        // 20, the tips lie 10 ahead, one 28 below and the other 12 above.
        for (float side : {1.0f, -1.0f})
            leaflets.AddPolygon({a, {a.x + n.x * l * side + (b.x - a.x) * 2, a.y + n.y * l * side + (b.y - a.y) * 2 + l * 0.4f}, b});
    }
    // Neighbouring leaflets can overlap, so they are filled separately and united, which avoids
    // even-odd holes.
    Mask m(w, h);
    for (const auto& c : leaflets.contours()) {
        Path piece;
        piece.AddPolygon(c);
        m.Union(Fill(piece, w, h, FillRule::EvenOdd));
    }
    bmp.Composite(m, color);
}

void Snow(Bitmap& bmp, int count, std::uint32_t seed, float maxRadius, float alpha) {
    Scatter rnd(seed);
    Path flakes;
    for (int i = 0; i < count; ++i)
        flakes.AddCircle({rnd.Range(0, bmp.width()), rnd.Range(0, bmp.height())}, rnd.Range(maxRadius * 0.3f, maxRadius));
    bmp.Composite(Fill(flakes, bmp.width(), bmp.height()), Color{1, 1, 1, alpha});
}

void Rain(Bitmap& bmp, int count, std::uint32_t seed, Color color) {
    Scatter rnd(seed);
    Path streaks;
    for (int i = 0; i < count; ++i) {
        const Vector2 a{rnd.Range(0, bmp.width()), rnd.Range(0, bmp.height())};
        const float len = rnd.Range(14, 28);
        // A slanted strip 1.4 pixels wide that leans left by a quarter of its length: a length of
        // 20 falls 20 and drifts 5. Streaks may run past the left or bottom edge.
        streaks.AddPolygon({{a.x, a.y}, {a.x + 1.4f, a.y}, {a.x + 1.4f - len * 0.25f, a.y + len}, {a.x - len * 0.25f, a.y + len}});
    }
    bmp.Composite(Fill(streaks, bmp.width(), bmp.height()), color);
}

// y is the band's middle and height its reach both ways, so y = 100 and height = 30 fog rows 70 to
// 130. The height must be above zero, because the falloff divides by it.
void Fog(Bitmap& bmp, float y, float height, Color color) {
    // Only the band the fog covers is computed.
    Mask m(bmp.width(), bmp.height());
    const int top = std::max(0, static_cast<int>(y - height)), bottom = std::min(bmp.height(), static_cast<int>(y + height) + 1);
    // Marks the rectangle that will hold coverage before the loop writes pixels directly, and the
    // loop stays inside it.
    m.Include(0, top, bmp.width(), bottom);
    for (int py = top; py < bottom; ++py)
        for (int x = 0; x < bmp.width(); ++x) {
            const float d = std::fabs(py + 0.5f - y) / height;
            const float n = TileNoise(x * 0.5f, py * 0.5f, 256, 77, 2);
            // Noise varies the coverage between 0.6 and 1 on the middle line, and the linear
            // falloff halves that range halfway out. The clamp stops rows just beyond the edge
            // from going negative.
            m.Ref(x, py) = std::max(0.0f, 1 - d) * (0.6f + 0.4f * n);
        }
    bmp.Composite(m, color);
}

}  // namespace platform::render::art
