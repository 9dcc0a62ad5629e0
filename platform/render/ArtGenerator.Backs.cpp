// Card backs and their shop tiles.
#include <cmath>
#include <numbers>

#include "platform/render/ArtBuilders.h"
#include "platform/render/ArtGenerator.h"

namespace platform::render::art {

namespace {

constexpr int W = ArtGenerator::kCardWidth;
constexpr int H = ArtGenerator::kCardHeight;
constexpr int kTile = 160;  // shop tile size
// CardBackNames and DrawCardBacks both walk this list. A key added here also needs a branch in
// PaintPattern, or it is drawn as golden.
constexpr const char* kBackKeys[] = {"classic_blue", "classic_red", "forest", "starry", "sunset", "dragon", "golden"};

// floor rather than truncation keeps the result in 0 to 1 for negative input too: Frac(-0.25) is
// 0.75. The x - y diagonals depend on this.
float Frac(float v) { return v - std::floor(v); }

// Diagonal lattice lines every `step` pixels.
float Lattice(float x, float y, float step, float halfWidth) {
    // Zero on a line and step / 2 midway between two. With step 22, x + y = 11 lies on a line and
    // x + y = 22 midway.
    const float a = std::fabs(Frac((x + y) / step) - 0.5f) * step;
    const float b = std::fabs(Frac((x - y) / step) - 0.5f) * step;
    // x + y changes by 1.414 for each pixel moved straight across a line, so 0.7071 turns the
    // nearer value into a distance in pixels.
    const float d = std::min(a, b) * 0.7071f;
    // The half pixel softens the edge. With halfWidth 0.9, coverage is 1 on the line, 0.5 at 0.9
    // pixels and 0 from 1.4 pixels on.
    return std::clamp(halfWidth - d + 0.5f, 0.0f, 1.0f);
}

// Paints one back's pattern over `area` of a w x h bitmap.
void PaintPattern(Bitmap& bmp, const Mask& area, std::string_view key, int w, int h) {
    // Each branch paints one design and returns; a key that matches none falls through to the
    // golden one at the end.
    if (key == "classic_blue" || key == "classic_red") {
        const Color base = key == "classic_blue" ? Hex(0x1F3A93) : Hex(0xB71C1C);
        bmp.Composite(area, VerticalGradient(Shade(base, 1.1f), Shade(base, 0.85f), 0, static_cast<float>(h)));
        Mask lines = FunctionMask(w, h, [](float x, float y) { return Lattice(x, y, 22, 0.9f); });
        lines.Intersect(area);
        bmp.Composite(lines, Color{1, 1, 1, 0.55f});
        Mask dots = FunctionMask(w, h, [](float x, float y) {
            // Shifted half a step against Lattice, so the dots sit in the middle of the diamonds
            // and not on the crossings: at x = y = 11 both u and v are 0. Distances are measured
            // along the diagonals, so 3.2 is a radius of about 2.3 pixels.
            const float u = Frac((x + y) / 22 + 0.5f) - 0.5f, v = Frac((x - y) / 22 + 0.5f) - 0.5f;
            return 3.2f - std::hypot(u, v) * 22 + 0.5f;
        });
        dots.Intersect(area);
        bmp.Composite(dots, Color{1, 1, 1, 0.85f});
        return;
    }
    if (key == "forest") {
        bmp.Composite(area, RadialGradient(Hex(0x2E7D32), Hex(0x0F3D17), {w * 0.5f, h * 0.5f}, h * 0.7f));
        Mask leaves(w, h);
        // Rows and columns start at -1 and run past the far edge, so leaves centred outside still
        // fill the border.
        for (int row = -1; row * 30 < h + 30; ++row)
            for (int col = -1; col * 30 < w + 30; ++col) {
                // row % 2 is -1 for row -1, which still counts as true, so the half-step shift
                // alternates from the first row.
                const float cx = col * 30.0f + (row % 2 ? 15 : 0), cy = row * 30.0f;
                Path leaf;
                leaf.MoveTo({0, -11}).QuadTo({9, 0}, {0, 11}).QuadTo({-9, 0}, {0, -11});
                leaves.Union(Fill(leaf.Transformed({1, 1}, (row + col) % 2 ? 35.0f : -35.0f, {cx, cy}), w, h));
            }
        leaves.Intersect(area);
        bmp.Composite(leaves, Color{0.55f, 0.85f, 0.45f, 0.55f});
        return;
    }
    if (key == "starry") {
        bmp.Composite(area, VerticalGradient(Hex(0x0B1442), Hex(0x1C2A6B), 0, static_cast<float>(h)));
        Scatter rnd(11);
        Mask stars(w, h);
        // The number of stars follows the area: a 160 x 160 tile gets 25600 / 900 = 28.
        for (int i = 0; i < w * h / 900; ++i) {
            Path s;
            const float r = rnd.Range(2.5f, 6.0f);
            s.AddStar({rnd.Range(0, w), rnd.Range(0, h)}, r, r * 0.45f, 5, rnd.Range(0, 70));
            stars.Union(Fill(s, w, h));
        }
        Mask glints = FunctionMask(w, h, [](float x, float y) { return Hash(static_cast<int>(x), static_cast<int>(y), 5) > 0.996f ? 0.8f : 0.0f; });
        stars.Union(glints);
        stars.Intersect(area);
        bmp.Composite(stars, Hex(0xFFD86B));
        Path moon;
        moon.AddCircle({w * 0.7f, h * 0.25f}, w * 0.11f);
        Path bite;
        bite.AddCircle({w * 0.74f, h * 0.23f}, w * 0.1f);
        Mask m = Fill(moon, w, h);
        // A slightly smaller disc, moved right and up, is cut out of the moon and leaves a
        // crescent open to the upper right.
        m.Subtract(Fill(bite, w, h));
        m.Intersect(area);
        bmp.Composite(m, Hex(0xFFE9A8));
        return;
    }
    if (key == "sunset") {
        const float horizon = h * 0.66f;
        bmp.Composite(area, [&](float, float y) {
            if (y > horizon) return Mix(Hex(0x5B2A86), Hex(0x2A1445), (y - horizon) / (h - horizon));
            // The sky's blend stops at 0.9 on the horizon, where the sea starts with its own
            // colours, so the two meet in a visible edge.
            return Mix(Hex(0xFFB347), Hex(0xC2185B), y / horizon * 0.9f);
        });
        Path sun;
        sun.AddCircle({w * 0.5f, horizon}, w * 0.26f);
        Mask s = Fill(sun, w, h);
        // Keeps the half of the sun above the horizon; the value falls from 1 to 0 within one
        // pixel, which keeps the cut smooth.
        s.Intersect(FunctionMask(w, h, [&](float, float y) { return horizon - y + 0.5f; }));
        s.Intersect(area);
        // Painted before the sun, which then covers the part of the glow that falls on its disc.
        Glow(bmp, s, 10, Hex(0xFFE082), 1.2f);
        bmp.Composite(s, VerticalGradient(Hex(0xFFF3B0), Hex(0xFF8F3F), horizon - w * 0.26f, horizon));
        Mask ripples = FunctionMask(w, h, [&](float x, float y) {
            if (y < horizon + 4) return 0.0f;
            // Each 10 pixel band has a ripple in its first quarter, 2.5 pixels high. The
            // half-width shrinks from 0.22 of w at the horizon to nothing at the bottom edge, like
            // a reflection running out.
            const float band = Frac((y - horizon) / 10.0f);
            const float width = w * 0.22f * (1 - (y - horizon) / (h - horizon));
            return (band < 0.25f && std::fabs(x - w * 0.5f) < width) ? 0.7f : 0.0f;
        });
        ripples.Intersect(area);
        bmp.Composite(ripples, Hex(0xFFB74D));
        return;
    }
    if (key == "dragon") {
        bmp.Composite(area, RadialGradient(Hex(0x2B2B2B), Hex(0x0A0A0A), {w * 0.5f, h * 0.5f}, h * 0.6f));
        // A coiled body: a spiral drawn as discs shrinking towards the tail.
        const Vector2 c{w * 0.5f, h * 0.52f};
        // Discs all wind the same way, so one non-zero fill is their union.
        Path discs;
        Mask spines(w, h);
        const float turns = 2.2f;
        const int steps = 260;
        Vector2 head{};
        for (int i = 0; i <= steps; ++i) {
            // t runs from 0 at the tail in the middle to 1 at the head outside. For w = 160 the
            // radius grows from 9.6 to 57.6 and the thickness from 2 to 9.2.
            const float t = static_cast<float>(i) / steps;
            const float angle = t * turns * 2 * std::numbers::pi_v<float>;
            const float radius = w * 0.06f + t * w * 0.3f;
            const Vector2 p{c.x + std::cos(angle) * radius, c.y + std::sin(angle) * radius * 1.15f};
            const float thick = 2.0f + t * w * 0.045f;
            discs.AddCircle(p, thick);
            // A spike on each twelfth disc from 24 to 252, 20 in all; the thin tail gets none.
            if (i % 12 == 0 && i > 20) {
                Path spike;
                const float nx = std::cos(angle), ny = std::sin(angle);
                // The two base corners lie inside the disc, 3 pixels to either side of its outward
                // direction, and the tip 7 pixels beyond its rim. The body is painted later and
                // hides the base.
                spike.AddPolygon({{p.x + nx * thick * 0.6f - ny * 3, p.y + ny * thick * 0.6f + nx * 3},
                                  {p.x + nx * (thick + 7), p.y + ny * (thick + 7)},
                                  {p.x + nx * thick * 0.6f + ny * 3, p.y + ny * thick * 0.6f - nx * 3}});
                spines.Union(Fill(spike, w, h));
            }
            // After the loop this is the centre of the last disc, from which the head, horns and
            // eye are placed.
            head = p;
        }
        discs.AddEllipse(head, w * 0.075f, w * 0.06f);
        Mask body = Fill(discs, w, h);
        Path horns;
        horns.AddPolygon({{head.x - 6, head.y - 8}, {head.x - 2, head.y - w * 0.13f}, {head.x + 4, head.y - 8}});
        horns.AddPolygon({{head.x + 4, head.y - 6}, {head.x + 12, head.y - w * 0.11f}, {head.x + 12, head.y - 4}});
        spines.Union(Fill(horns, w, h));
        body.Intersect(area);
        spines.Intersect(area);
        Glow(bmp, body, 6, Hex(0xFF3D00), 0.9f);
        // Spines and horns go under the body so that they seem to grow out of it.
        bmp.Composite(spines, Hex(0xFFB300));
        bmp.Composite(body, [&](float x, float y) {
            const float scale = 0.5f + 0.5f * std::sin(x * 0.9f) * std::sin(y * 0.9f);
            return Mix(Hex(0xD32F2F), Hex(0x8E0000), scale * 0.6f);
        });
        Path eye;
        eye.AddCircle({head.x + 3, head.y - 2}, 2.5f);
        bmp.Composite(Fill(eye, w, h), Hex(0xFFEB3B));
        return;
    }
    // golden
    bmp.Composite(area, [&](float x, float y) {
        // Brings the sine from -1..1 to the 0..1 that the mix takes; points with equal 0.6x + y
        // share a shade, which makes slanting bands.
        const float sheen = 0.5f + 0.5f * std::sin((x * 0.6f + y) * 0.035f);
        return Mix(Hex(0xA87B16), Hex(0xF2CD5C), sheen);
    });
    Mask fine = FunctionMask(w, h, [](float x, float y) { return Lattice(x, y, 14, 0.5f) * 0.5f; });
    fine.Intersect(area);
    bmp.Composite(fine, Color{1, 0.95f, 0.7f, 0.35f});
    const float cw = w * 0.56f;
    // The crown's box ends at 0.62 - 0.38 = 0.24 of cw below the middle, exactly where the band
    // begins. Change one of these numbers and a gap or overlap appears.
    const Path crown = CrownPath(w * 0.5f - cw * 0.5f, h * 0.5f - cw * 0.38f, cw, cw * 0.62f, 5);
    Mask crownMask = Fill(crown, w, h);
    Path band;
    band.AddRect(w * 0.5f - cw * 0.5f, h * 0.5f + cw * 0.24f, cw, cw * 0.12f);
    crownMask.Union(Fill(band, w, h));
    Emboss(bmp, crownMask, Hex(0xE0B43A), 2.5f);
}

Bitmap BackCard(std::string_view key) {
    Bitmap bmp(W, H);
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, W - 1.0f, H - 1.0f, 16);
    const Mask shape = Fill(outer, W, H);
    const bool golden = key == "golden";
    bmp.Composite(shape, golden ? Hex(0xFFF4D6) : Hex(0xFFFFFF));
    bmp.Composite(Outline(shape, 1.5f), Hex(0xC5CBD3));
    Path innerPath;
    innerPath.AddRoundRect(9, 9, W - 18.0f, H - 18.0f, 10);
    // The pattern starts 9 pixels in, leaving the paper colour as a border; the thin frame line
    // follows at 15 pixels, on top of the pattern.
    const Mask inner = Fill(innerPath, W, H);
    PaintPattern(bmp, inner, key, W, H);
    Path frame;
    frame.AddRoundRect(15, 15, W - 30.0f, H - 30.0f, 7);
    Mask line = Stroke(frame, 1.6f, W, H);
    line.Intersect(inner);
    bmp.Composite(line, Color{1, 1, 1, golden ? 0.9f : 0.7f});
    return bmp;
}

Bitmap BackTile(std::string_view key) {
    Bitmap bmp(kTile, kTile);
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, kTile - 1.0f, kTile - 1.0f, 18);
    const Mask shape = Fill(outer, kTile, kTile);
    // The pattern fills the tile without a border. Parts sized from w and h shrink with it, while
    // fixed steps such as the 22 pixel lattice do not, so a tile shows fewer cells.
    PaintPattern(bmp, shape, key, kTile, kTile);
    bmp.Composite(Outline(shape, 3), Color{1, 1, 1, 0.8f});
    return bmp;
}

}  // namespace

std::vector<std::string> CardBackNames() {
    std::vector<std::string> names;
    for (const char* key : kBackKeys) {
        names.push_back(std::string("card_back_") + key);
        names.push_back(std::string("card_back_") + key + "_bg");
    }
    return names;
}

std::vector<SpriteImage> DrawCardBacks() {
    std::vector<SpriteImage> out;
    for (const char* key : kBackKeys) {
        SpriteImage back;
        back.name = std::string("card_back_") + key;
        back.bitmap = BackCard(key);
        back.pixelsPerUnit = ArtGenerator::kCardPixelsPerUnit;
        out.push_back(std::move(back));
        SpriteImage tile;
        tile.name = std::string("card_back_") + key + "_bg";
        // pixelsPerUnit keeps its default here; only the card-sized back is set to the card scale.
        tile.bitmap = BackTile(key);
        out.push_back(std::move(tile));
    }
    return out;
}

}  // namespace platform::render::art
