// The pictures of the options screens: a flag per language (the term
// "KEY_COUNTRY_FLAG" names one per language), the row backgrounds of the
// best-score list and the mark of the current language.
#include <cmath>

#include "platform/render/ArtBuilders.h"

namespace platform::render::art {

namespace {

constexpr int kFlagW = 150, kFlagH = 100;

SpriteImage Image(std::string name, Bitmap bitmap, SpriteBorder border = {}) {
    SpriteImage image;
    image.name = std::move(name);
    image.bitmap = std::move(bitmap);
    image.border = border;
    return image;
}

Mask Band(Vector2 a, Vector2 b, float halfWidth) {
    return FunctionMask(kFlagW, kFlagH, [=](float x, float y) { return SegmentCoverage({x, y}, a, b, halfWidth); });
}

Mask Box(float x, float y, float w, float h) {
    Path p;
    p.AddRect(x, y, w, h);
    return Fill(p, kFlagW, kFlagH);
}

// A thin dark frame so a light flag stands out on a light row.
void Frame(Bitmap& bmp) {
    Mask all = Box(0, 0, kFlagW, kFlagH);
    bmp.Composite(Outline(all, 2), Color{0, 0, 0, 0.35f});
}

// Blue field, white diagonals, a red cross edged in white.
Bitmap FlagEnglish() {
    Bitmap bmp(kFlagW, kFlagH);
    bmp.Composite(Box(0, 0, kFlagW, kFlagH), Hex(0x012169));
    const float w = kFlagW, h = kFlagH;
    bmp.Composite(Band({0, 0}, {w, h}, 10), Color::white());
    bmp.Composite(Band({w, 0}, {0, h}, 10), Color::white());
    bmp.Composite(Band({0, 0}, {w, h}, 4), Hex(0xC8102E));
    bmp.Composite(Band({w, 0}, {0, h}, 4), Hex(0xC8102E));
    bmp.Composite(Box(w / 2 - 16, 0, 32, h), Color::white());
    bmp.Composite(Box(0, h / 2 - 16, w, 32), Color::white());
    bmp.Composite(Box(w / 2 - 9, 0, 18, h), Hex(0xC8102E));
    bmp.Composite(Box(0, h / 2 - 9, w, 18), Hex(0xC8102E));
    Frame(bmp);
    return bmp;
}

// White field, a red-over-blue circle and four groups of black bars.
Bitmap FlagKorean() {
    Bitmap bmp(kFlagW, kFlagH);
    bmp.Composite(Box(0, 0, kFlagW, kFlagH), Color::white());
    const Vector2 c{kFlagW / 2.0f, kFlagH / 2.0f};
    const float r = 25;
    // The two halves meet along an S: each half's small circle swells into the other.
    Mask red = FunctionMask(kFlagW, kFlagH, [=](float x, float y) {
        const float dx = x - c.x, dy = y - c.y;
        if (dx * dx + dy * dy > r * r) return 0.0f;
        const float ax = dx + r / 2, bx = dx - r / 2;
        if (ax * ax + dy * dy < r * r / 4) return 1.0f;   // red swell on the left
        if (bx * bx + dy * dy < r * r / 4) return 0.0f;   // blue swell on the right
        return dy < 0 ? 1.0f : 0.0f;
    });
    Path disc;
    disc.AddCircle(c, r);
    bmp.Composite(Fill(disc, kFlagW, kFlagH), Hex(0x0047A0));
    bmp.Composite(red, Hex(0xCD2E3A));
    // Bars across each diagonal, three short strokes per corner.
    const Vector2 corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const Vector2& d : corners) {
        const float len = std::sqrt(d.x * d.x * 1.5f * 1.5f + d.y * d.y);
        const Vector2 axis{d.x * 1.5f / len, d.y / len};  // towards the corner
        const Vector2 across{-axis.y, axis.x};
        for (int i = 0; i < 3; ++i) {
            const float dist = 40 + i * 7.0f;
            const Vector2 mid{c.x + axis.x * dist, c.y + axis.y * dist};
            const Vector2 a{mid.x - across.x * 11, mid.y - across.y * 11};
            const Vector2 b{mid.x + across.x * 11, mid.y + across.y * 11};
            bmp.Composite(Band(a, b, 2.2f), Color{0, 0, 0, 1});
        }
    }
    Frame(bmp);
    return bmp;
}

Bitmap RankRow(Color base) {
    return RoundedPlate(96, 96, 18, VerticalGradient(Shade(base, 1.2f), Shade(base, 0.85f), 0, 96),
                        Shade(base, 0.6f), 3);
}

Bitmap Check() {
    const int s = 64;
    Bitmap bmp(s, s);
    Path disc;
    disc.AddCircle({s / 2.0f, s / 2.0f}, s / 2.0f - 2);
    bmp.Composite(Fill(disc, s, s), Hex(0x43A047));
    Mask tick = FunctionMask(s, s, [](float x, float y) {
        const float a = SegmentCoverage({x, y}, {17, 33}, {28, 44}, 4.5f);
        const float b = SegmentCoverage({x, y}, {28, 44}, {47, 21}, 4.5f);
        return a > b ? a : b;
    });
    bmp.Composite(tick, Color::white());
    return bmp;
}

}  // namespace

std::vector<std::string> OptionUiNames() {
    return {"flag_en", "flag_ko", "rank_bg_1", "rank_bg_2", "rank_bg_3", "rank_bg_4", "lang_selected"};
}

std::vector<SpriteImage> DrawOptionUi() {
    std::vector<SpriteImage> out;
    out.push_back(Image("flag_en", FlagEnglish()));
    out.push_back(Image("flag_ko", FlagKorean()));
    const SpriteBorder rowBorder{30, 30, 30, 30};
    out.push_back(Image("rank_bg_1", RankRow(Hex(0xF2C94C)), rowBorder));
    out.push_back(Image("rank_bg_2", RankRow(Hex(0xC9D1D9)), rowBorder));
    out.push_back(Image("rank_bg_3", RankRow(Hex(0xD08C4A)), rowBorder));
    out.push_back(Image("rank_bg_4", RankRow(Hex(0xECEFF1)), rowBorder));
    out.push_back(Image("lang_selected", Check()));
    return out;
}

}  // namespace platform::render::art
