// Board backgrounds (felt tiles, pictures, tint overlays), the top-bar strips,
// the theme-shop thumbnails and the card-animation thumbnails.
#include <cmath>
#include <numbers>

#include "platform/render/ArtBuilders.h"
#include "platform/render/ArtScenery.h"

namespace platform::render::art {

namespace {

// Paints the game backgrounds, their top bars and two sets of thumbnails from code, driven by two
// constant tables. A key is looked up in kBackgrounds, its kind decides the canvas size, and
// PaintBackground picks the painter by the key. Theme thumbnails run the same painters on a 200
// pixel square, so a painter has to work at more than one size. The name lists and the drawing
// loops walk the same table in the same order, which keeps names and pictures paired.
constexpr int kTileSize = 256;     // seamless felt tiles
constexpr int kPictureW = 540;     // full pictures and overlays, portrait
constexpr int kPictureH = 960;
constexpr int kTopBarW = 720;
constexpr int kTopBarH = 120;
constexpr int kThumb = 200;

// One row per background. The strings are literals, so a pointer to a row or its key stays valid
// for the whole run. The code compares kind only with "Tiling"; the other two kinds are both drawn
// at the portrait size.
struct BackgroundInfo {
    const char* key;
    const char* kind;  // "Tiling", "Picture", "WOS"
    std::uint32_t topBar;
};
// A new row also needs its own branch in PaintBackground, because a key without one is painted as
// the sakura overlay. Row order is the order of the keys and thumbnails handed out.
constexpr BackgroundInfo kBackgrounds[] = {
    {"felt_green", "Tiling", 0x1E5631}, {"felt_blue", "Tiling", 0x1B3A5C}, {"wood", "Picture", 0x5B3A21},
    {"ocean", "WOS", 0x1F618D},         {"night", "Picture", 0x141E3C},    {"sakura", "WOS", 0x8E3B5B},
};
// The first four keys have a branch of their own in AnimationThumb; "fireworks" is drawn by the
// final else.
constexpr const char* kAnimations[] = {"sparkle", "confetti", "stars", "bubbles", "fireworks"};

// Linear search that returns a pointer into the static table, or null for an unknown key, which
// the callers turn into an empty Bitmap.
const BackgroundInfo* FindBackground(std::string_view key) {
    for (const auto& b : kBackgrounds)
        if (key == b.key) return &b;
    return nullptr;
}

// Felt: a base colour with soft tileable clouding and fine fibres; seamless
// when w and h equal the period.
Bitmap Felt(int w, int h, Color base, int period) {
    Bitmap bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cloud = TileNoise(static_cast<float>(x), static_cast<float>(y), period, 3, 4);
            // The fibre noise takes the raw pixel position and ignores the period. It differs from
            // pixel to pixel, so a tile edge shows no break in it.
            const float fibre = Hash(x, y, 9) - 0.5f;
            // With cloud 0.5 and a hash of 0.5 the factor is 0.9 + 0.08 + 0 = 0.98, close to the
            // base colour.
            const Color c = Shade(base, 0.9f + 0.16f * cloud + 0.06f * fibre);
            bmp.Blend(x, y, c, 1.0f);
        }
    return bmp;
}

// Darkens towards the corners by the squared distance from the centre, with both axes scaled to
// -1..1. At a corner the sum is 2, giving (1 - 0.15) * strength; in the middle of an edge it is
// 0.35 * strength. Where the sum is below 0.3 the picture stays untouched.
void Vignette(Bitmap& bmp, float strength) {
    const int w = bmp.width(), h = bmp.height();
    const Mask m = FunctionMask(w, h, [&](float x, float y) {
        const float dx = (x / w - 0.5f) * 2, dy = (y / h - 0.5f) * 2;
        return std::max(0.0f, (dx * dx + dy * dy) * 0.5f - 0.15f) * strength;
    });
    bmp.Composite(m, Color{0, 0, 0, 1});
}

Bitmap Wood(int w, int h) {
    Bitmap bmp(w, h);
    const int planks = 5;
    const float plankW = static_cast<float>(w) / planks;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At width 540 a plank is 108 pixels wide, so x = 108 is plank 1 with u = 0 and x =
            // 539 is still plank 4.
            const int plank = static_cast<int>(x / plankW);
            const float u = x - plank * plankW;
            // The noise is sampled ten times slower down the picture than across it, which
            // stretches the grain lengthwise. The offset of 300 per plank moves to another stretch
            // of noise, so the grain does not run on across a seam.
            const float warp = TileNoise(x * 0.5f, y * 0.05f + plank * 300.0f, 1024, 21, 3);
            const float ring = 0.5f + 0.5f * std::sin((u + warp * 60.0f) * 0.22f + plank * 1.7f);
            const float tone = Hash(plank, 0, 4) * 0.12f;
            Color c = Mix(Hex(0xC98B4E), Hex(0x8A5528), ring * 0.45f + warp * 0.35f + tone);
            const float seam = std::min(u, plankW - u);
            // Darkens the two pixels next to a plank edge: the factor is 0.55 on the edge itself,
            // 0.7 one pixel in, and nears 0.85 where the normal tone takes over.
            if (seam < 2.0f) c = Shade(c, 0.55f + seam * 0.15f);
            bmp.Blend(x, y, c, 1.0f);
        }
    Vignette(bmp, 0.5f);
    return bmp;
}

// Painted from back to front, so the order of the calls is the depth of the scene. The last hill
// layer follows the pines to cover whatever of them reaches into it.
Bitmap Night(int w, int h) {
    Bitmap bmp(w, h);
    Sky(bmp, Hex(0x0B1026), Hex(0x4B3C8F));
    // The star count follows the area: 207 for 540 by 960, but 16 for a 200 pixel thumbnail.
    Stars(bmp, 0, h * 0.6f, w * h / 2500, 31, Hex(0xFFF8E1));
    Moon(bmp, {w * 0.74f, h * 0.17f}, w * 0.09f, Hex(0xFFF3C4));
    Hills(bmp, h * 0.68f, h * 0.05f, 2.3f, 0.4f, Hex(0x2B2A5E));
    Hills(bmp, h * 0.76f, h * 0.04f, 3.1f, 1.9f, Hex(0x1D1C45));
    for (int i = 0; i < 9; ++i) Pine(bmp, w * (0.05f + i * 0.115f), h * (0.84f + 0.02f * (i % 3)), h * 0.1f, Hex(0x12122E), false);
    Hills(bmp, h * 0.86f, h * 0.02f, 1.7f, 0.8f, Hex(0x0E0E24));
    return bmp;
}

// Tint overlays: white patterns, mostly transparent, laid over a tinted base.
Bitmap OceanOverlay(int w, int h) {
    Bitmap bmp(w, h);
    // Lengths are written for a width of 720 and scaled, so 540 gives 0.75 and a row spacing of
    // 52.5 pixels.
    const float scale = w / 720.0f;
    const float spacing = 70 * scale;
    Mask waves = FunctionMask(w, h, [&](float x, float y) {
        // A pixel is tested against the wave of its own row only. That works because the swing of
        // 9 is well under half the spacing of 35, so a wave never leaves its row.
        const float row = std::floor(y / spacing);
        const float base = row * spacing + spacing * 0.5f;
        const float wave = base + 9 * scale * std::sin(x * 0.028f / scale + row * 1.3f);
        return 1.8f * scale - std::fabs(y - wave) + 0.5f;
    });
    bmp.Composite(waves, Color{1, 1, 1, 0.22f});
    Scatter rnd(5);
    Path bubbles;
    for (int i = 0; i < 40; ++i) bubbles.AddCircle({rnd.Range(0, w), rnd.Range(0, h)}, rnd.Range(3, 10) * scale);
    // The bubbles share one path and are composited once, so crossing outlines do not add up to a
    // stronger white.
    bmp.Composite(Stroke(bubbles, 1.6f * scale, w, h), Color{1, 1, 1, 0.25f});
    return bmp;
}

Bitmap SakuraOverlay(int w, int h) {
    Bitmap bmp(w, h);
    // Vertical positions are scaled by the width too, so the branch keeps its shape whatever the
    // height is.
    const float s = w / 720.0f;
    Path branch;
    branch.MoveTo({-10 * s, 120 * s}).CubicTo({160 * s, 150 * s}, {260 * s, 60 * s}, {420 * s, 90 * s});
    bmp.Composite(Stroke(branch, 12 * s, w, h, false), Color{0.35f, 0.2f, 0.2f, 0.35f});
    Path twig;
    twig.MoveTo({200 * s, 110 * s}).CubicTo({240 * s, 170 * s}, {300 * s, 200 * s}, {360 * s, 230 * s});
    bmp.Composite(Stroke(twig, 6 * s, w, h, false), Color{0.35f, 0.2f, 0.2f, 0.35f});
    Scatter rnd(17);
    for (int i = 0; i < 14; ++i) {
        const float t = rnd.Next();
        // Blossoms follow a sine that runs roughly along the branch, not the curve itself. At
        // width 720, t = 0.5 gives x = 210 and y = 95 + 40 * sin(3), about 101, before the jitter
        // of up to 25 either way.
        Blossom(bmp, {t * 420 * s, (95 + 40 * std::sin(t * 6)) * s + rnd.Range(-25, 25) * s}, rnd.Range(14, 22) * s,
                Color{1, 0.92f, 0.95f, 0.6f});
    }
    for (int i = 0; i < 55; ++i)
        Petal(bmp, {rnd.Range(0, w), rnd.Range(0, h)}, rnd.Range(5, 10) * s, rnd.Range(0, 180),
              Color{1, 0.9f, 0.94f, rnd.Range(0.25f, 0.5f)});
    return bmp;
}

// Chooses by key alone and expects a row of kBackgrounds. The felts keep kTileSize as their period
// even when a thumbnail is smaller.
Bitmap PaintBackground(const BackgroundInfo& b, int w, int h) {
    const std::string_view key = b.key;
    if (key == "felt_green") return Felt(w, h, Hex(0x21703F), kTileSize);
    if (key == "felt_blue") return Felt(w, h, Hex(0x1E4F86), kTileSize);
    if (key == "wood") return Wood(w, h);
    if (key == "night") return Night(w, h);
    if (key == "ocean") return OceanOverlay(w, h);
    return SakuraOverlay(w, h);
}

SpriteImage RoundedThumb(std::string name, Bitmap picture) {
    const int w = picture.width(), h = picture.height();
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, w - 1.0f, h - 1.0f, 22);
    const Mask shape = Fill(outer, w, h);
    SpriteImage image;
    image.name = std::move(name);
    image.bitmap = Bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 p = picture.At(x, y);
            // Multiplies the picture's own alpha instead of replacing it, so the see-through
            // overlays stay see-through. The cast drops the fraction: 255 at half coverage becomes
            // 127.
            p.a = static_cast<std::uint8_t>(p.a * shape.At(x, y));
            image.bitmap.At(x, y) = p;
        }
    return image;
}

Bitmap MiniCard(int w, int h) {
    Bitmap bmp(w, h);
    Path card;
    card.AddRoundRect(w * 0.5f - 34, h * 0.5f - 46, 68, 92, 9);
    const Mask m = Fill(card.Transformed({1, 1}, -8, {w * 0.04f, h * 0.07f}), w, h);
    DropShadow(bmp, m, 0, 4, 4, Color{0, 0, 0, 0.4f});
    bmp.Composite(m, Hex(0xFFFFFF));
    bmp.Composite(SuitMask(Suit::Heart, {w * 0.5f, h * 0.5f}, 38, w, h), Hex(0xD7263D));
    return bmp;
}

Bitmap AnimationThumb(std::string_view key) {
    const int w = kThumb, h = kThumb;
    Bitmap bmp = Felt(w, h, Hex(0x1C5E37), kTileSize);
    Vignette(bmp, 0.6f);
    bmp.Draw(MiniCard(w, h), 0, 0);
    // Reads the first character, so the key must not be empty. The seed differs per animation:
    // "sparkle" gives 7 * 13 + 115 = 206, "confetti" 8 * 13 + 99 = 203.
    Scatter rnd(static_cast<std::uint32_t>(key.size() * 13 + key[0]));
    if (key == "sparkle") {
        for (int i = 0; i < 14; ++i) {
            Path s;
            const float r = rnd.Range(5, 14);
            s.AddStar({rnd.Range(15, w - 15), rnd.Range(15, h - 15)}, r, r * 0.22f, 4, 0);
            const Mask m = Fill(s, w, h);
            Glow(bmp, m, 4, Color{1, 1, 1, 0.8f});
            bmp.Composite(m, Color::white());
        }
    } else if (key == "confetti") {
        const Color colours[] = {Hex(0xFF5252), Hex(0xFFD740), Hex(0x69F0AE), Hex(0x40C4FF), Hex(0xE040FB)};
        for (int i = 0; i < 40; ++i) {
            Path piece;
            // Centred on the origin so that the rotation turns the piece about its own middle
            // before it is moved into place.
            piece.AddRect(-5, -2.5f, 10, 5);
            bmp.Composite(Fill(piece.Transformed({1, 1}, rnd.Range(0, 180), {rnd.Range(8, w - 8), rnd.Range(8, h - 8)}), w, h),
                          colours[i % 5]);
        }
    } else if (key == "stars") {
        for (int i = 0; i < 9; ++i) {
            const Vector2 c{rnd.Range(20, w - 20), rnd.Range(20, h - 30)};
            const float r = rnd.Range(8, 16);
            Mask trail = FunctionMask(w, h, [&](float x, float y) {
                return SegmentCoverage({x, y}, c, {c.x, c.y + r * 3}, r * 0.25f) * 0.5f;
            });
            // The trail goes down before the glow and the star, which then cover its upper end.
            bmp.Composite(trail, Color{1, 0.85f, 0.3f, 0.5f});
            Path s;
            s.AddStar(c, r, r * 0.45f, 5);
            const Mask m = Fill(s, w, h);
            Glow(bmp, m, 4, Hex(0xFFC400));
            bmp.Composite(m, VerticalGradient(Hex(0xFFF59D), Hex(0xFFB300), c.y - r, c.y + r));
        }
    } else if (key == "bubbles") {
        for (int i = 0; i < 12; ++i) {
            const Vector2 c{rnd.Range(18, w - 18), rnd.Range(18, h - 18)};
            const float r = rnd.Range(8, 20);
            Path b;
            b.AddCircle(c, r);
            const Mask m = Fill(b, w, h);
            bmp.Composite(m, Color{0.7f, 0.9f, 1, 0.18f});
            bmp.Composite(Outline(m, 1.8f), Color{0.85f, 0.95f, 1, 0.8f});
            Path shine;
            shine.AddEllipse({c.x - r * 0.35f, c.y - r * 0.4f}, r * 0.25f, r * 0.15f);
            bmp.Composite(Fill(shine, w, h), Color{1, 1, 1, 0.85f});
        }
    } else {
        const Color colours[] = {Hex(0xFF5252), Hex(0xFFD740), Hex(0x40C4FF), Hex(0x69F0AE)};
        for (int i = 0; i < 4; ++i) {
            Firework(bmp, {rnd.Range(35, w - 35), rnd.Range(35, h - 35)}, rnd.Range(22, 34), colours[i]);
        }
    }
    return bmp;
}

}  // namespace

std::vector<std::string> BackgroundKeys() {
    std::vector<std::string> keys;
    for (const auto& b : kBackgrounds) keys.emplace_back(b.key);
    return keys;
}

Bitmap DrawBackground(std::string_view key) {
    const BackgroundInfo* b = FindBackground(key);
    if (!b) return {};
    // A tile must be exactly one felt period in size, otherwise its edges would not meet when
    // repeated.
    if (std::string_view(b->kind) == "Tiling") return PaintBackground(*b, kTileSize, kTileSize);
    return PaintBackground(*b, kPictureW, kPictureH);
}

Bitmap DrawTopBar(std::string_view key) {
    const BackgroundInfo* b = FindBackground(key);
    if (!b) return {};
    const Color c = Hex(b->topBar);
    Bitmap bmp(kTopBarW, kTopBarH);
    // Full coverage everywhere, so the gradient fills the strip; the dark rim at the bottom and
    // the light line at the top are then laid over it.
    const Mask all = FunctionMask(kTopBarW, kTopBarH, [](float, float) { return 1.0f; });
    bmp.Composite(all, VerticalGradient(Shade(c, 1.12f), Shade(c, 0.88f), 0, kTopBarH));
    const Mask rim = FunctionMask(kTopBarW, kTopBarH, [](float, float y) { return y > kTopBarH - 4 ? 1.0f : 0.0f; });
    bmp.Composite(rim, Shade(c, 0.6f));
    const Mask shine = FunctionMask(kTopBarW, kTopBarH, [](float, float y) { return y < 2 ? 1.0f : 0.0f; });
    bmp.Composite(shine, Color{1, 1, 1, 0.18f});
    return bmp;
}

std::vector<std::string> ThemeThumbnailNames() {
    std::vector<std::string> names;
    for (const auto& b : kBackgrounds) names.push_back(std::string("thumb_bg_") + b.key);
    return names;
}

std::vector<SpriteImage> DrawThemeThumbnails() {
    std::vector<SpriteImage> out;
    for (const auto& b : kBackgrounds) {
        Bitmap picture = PaintBackground(b, kThumb, kThumb);
        // Felt has no shading of its own, while Wood already applies a vignette. It has to come
        // before the rounding, which then cuts the darkened corners away.
        if (std::string_view(b.kind) == "Tiling") Vignette(picture, 0.5f);
        out.push_back(RoundedThumb(std::string("thumb_bg_") + b.key, std::move(picture)));
    }
    return out;
}

std::vector<std::string> CardAnimationThumbnailNames() {
    std::vector<std::string> names;
    for (const char* key : kAnimations) names.push_back(std::string("thumb_ani_") + key);
    return names;
}

std::vector<SpriteImage> DrawCardAnimationThumbnails() {
    std::vector<SpriteImage> out;
    for (const char* key : kAnimations) out.push_back(RoundedThumb(std::string("thumb_ani_") + key, AnimationThumb(key)));
    return out;
}

}  // namespace platform::render::art
