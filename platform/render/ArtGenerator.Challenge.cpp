// The pictures of the level-challenge and daily-challenge screens: level
// buttons in four colours and their locked face, calendar day cells, the
// crowns of a cleared day, the month trophies and the gauge marks.
#include "platform/render/ArtBuilders.h"

namespace platform::render::art {

namespace {

// The border is left at its default for the crowns, trophies and gauge marks, while the tiles and
// cells pass one.
SpriteImage Image(std::string name, Bitmap bitmap, SpriteBorder border = {}) {
    SpriteImage image;
    image.name = std::move(name);
    image.bitmap = std::move(bitmap);
    image.border = border;
    return image;
}

// The inset comes off both sides, so LevelTile's 128 with inset 6 gives a square from 6 to 122.
// The radius is used as given and does not shrink with the inset; a caller nesting two of these
// picks a smaller radius for the inner one, as LevelTile does with 26 and 20.
Mask RoundRect(int w, int h, float inset, float radius) {
    Path p;
    p.AddRoundRect(inset, inset, w - 2 * inset, h - 2 * inset, radius);
    return Fill(p, w, h);
}

// A raised square tile with a lighter top half: the level buttons.
Bitmap LevelTile(Color base) {
    const int s = 128;
    Bitmap bmp(s, s);
    const Mask body = RoundRect(s, s, 6, 26);
    // The shadow goes down first so that the body covers its middle. The body's inset leaves it
    // transparent room inside the bitmap.
    DropShadow(bmp, body, 0, 4, 4, Color{0, 0, 0, 0.35f});
    bmp.Composite(body, VerticalGradient(Shade(base, 1.25f), Shade(base, 0.8f), 6, s - 6.0f));
    Mask shine = RoundRect(s, s, 14, 20);
    // Coverage is 1 at y = 20, 0.5 at y = 40 and 0 at y = 60, so the shine fades out just above
    // the middle of the tile.
    shine.Intersect(FunctionMask(s, s, [](float, float y) { return (60 - y) / 40; }));
    bmp.Composite(shine, Color{1, 1, 1, 0.28f});
    // Drawn last so that the rim lies over the edges of the gradient.
    bmp.Composite(Outline(body, 4), Shade(base, 0.6f));
    return bmp;
}

// A calendar day cell: a rounded square, optionally only its ring.
Bitmap Cell(Color fill, Color ring, float ringWidth) {
    const int s = 80;
    Bitmap bmp(s, s);
    const Mask body = RoundRect(s, s, 3, 14);
    // A clear fill skips the body and leaves the centre transparent, which is how the two
    // daily_outline sprites are made.
    if (fill.a > 0) bmp.Composite(body, fill);
    if (ringWidth > 0) bmp.Composite(Outline(body, ringWidth), ring);
    return bmp;
}

// A crown over a band of gems, in a metal.
Bitmap Crown(Color light, Color dark) {
    const int w = 160, h = 128;
    Bitmap bmp(w, h);
    const Mask crown = Fill(CrownPath(12, 14, 136, 104, 3), w, h);
    DropShadow(bmp, crown, 0, 5, 5, Color{0, 0, 0, 0.4f});
    // The grown shape is painted before the crown itself, which leaves a dark rim 3 pixels wide
    // around it. The gradient's 14 to 118 follows from the top of 14 and height of 104 given to
    // CrownPath; change them together.
    bmp.Composite(Grow(crown, 3), dark);
    bmp.Composite(crown, VerticalGradient(light, Shade(light, 0.75f), 14, 118));
    Path gems;
    gems.AddCircle({80, 98}, 8).AddCircle({46, 98}, 6).AddCircle({114, 98}, 6);
    bmp.Composite(Fill(gems, w, h), Hex(0xD81B60));
    return bmp;
}

// A cup on a stand with a star on its bowl, in a metal; `grey` draws the
// empty place of a month without a trophy.
Bitmap Trophy(Color light, Color dark, bool grey = false) {
    const int w = 160, h = 200;
    Bitmap bmp(w, h);
    Path cup;
    cup.MoveTo({30, 24}).LineTo({130, 24}).CubicTo({130, 100}, {110, 122}, {80, 124}).CubicTo({50, 122}, {30, 100}, {30, 24});
    cup.Close();
    Path handles;
    handles.AddEllipse({28, 58}, 20, 26).AddEllipse({132, 58}, 20, 26);
    Path hole;
    hole.AddEllipse({28, 58}, 11, 16).AddEllipse({132, 58}, 11, 16);
    Path stand;
    // The three pieces overlap on purpose: the stem starts at y = 120 inside the bowl, which ends
    // at 124, and runs to 156, past the top of the next piece at 150. The union then has no gaps.
    stand.AddRoundRect(70, 120, 20, 36, 4).AddRoundRect(44, 150, 72, 16, 5).AddRoundRect(34, 164, 92, 22, 6);
    Mask shape = Fill(handles, w, h);
    // The holes must be cut before the cup is added. They reach x = 39, past the bowl's left edge
    // at 30, so cutting them afterwards would bite into the bowl.
    shape.Subtract(Fill(hole, w, h));
    shape.Union(Fill(cup, w, h));
    shape.Union(Fill(stand, w, h));
    // This branch ignores both metal colours and returns before the shadow, rim and star, so the
    // silver passed for trophy_none has no effect.
    if (grey) {
        bmp.Composite(shape, Color{0, 0, 0, 0.22f});
        bmp.Composite(Outline(shape, 3), Color{1, 1, 1, 0.55f});
        return bmp;
    }
    DropShadow(bmp, shape, 0, 5, 5, Color{0, 0, 0, 0.4f});
    bmp.Composite(Grow(shape, 3), dark);
    bmp.Composite(shape, RadialGradient(Shade(light, 1.3f), light, {62, 50}, 110));
    Path star;
    star.AddStar({80, 66}, 24, 10, 5);
    bmp.Composite(Fill(star, w, h), Shade(dark, 0.9f));
    return bmp;
}

// A small medal disc that marks a trophy's place on the month gauge.
Bitmap GaugeMark(Color metal) {
    const int s = 48;
    Bitmap bmp(s, s);
    Path disc;
    disc.AddCircle({24, 24}, 20);
    const Mask d = Fill(disc, s, s);
    DropShadow(bmp, d, 0, 2, 2, Color{0, 0, 0, 0.4f});
    bmp.Composite(d, Shade(metal, 0.65f));
    Path face;
    // A radius of 16 over the darker disc of 20 leaves a rim of 4 pixels.
    face.AddCircle({24, 24}, 16);
    bmp.Composite(Fill(face, s, s), RadialGradient(Shade(metal, 1.35f), metal, {18, 16}, 24));
    Path star;
    star.AddStar({24, 25}, 9, 4, 5);
    bmp.Composite(Fill(star, s, s), Color{1, 1, 1, 0.85f});
    return bmp;
}

// The dark tones serve the crown and trophy rims and the trophy's star. GaugeMark takes a single
// colour and derives its rim with Shade.
const Color kBronze = Hex(0xD08A4B), kBronzeDark = Hex(0x7A3E1D);
const Color kSilver = Hex(0xDDE3EA), kSilverDark = Hex(0x5E6A77);
const Color kGold = Hex(0xFFD54F), kGoldDark = Hex(0x9A6B0C);

}  // namespace

// These names repeat, in the same order, the ones DrawChallengeUi gives its images. Nothing in the
// code ties the two lists together, so a sprite added or renamed in one must be changed in the
// other.
std::vector<std::string> ChallengeUiNames() {
    return {"level_btn_1",      "level_btn_2",         "level_btn_3",           "level_btn_4",
            "level_btn_locked", "daily_cell",          "daily_cell_clear",      "daily_cell_select",
            "daily_cell_rv",    "daily_outline_today", "daily_outline_playing", "daily_crown_today",
            "daily_crown_other", "trophy_none",        "trophy_bronze",         "trophy_silver",
            "trophy_gold",      "gauge_mark_bronze",   "gauge_mark_silver",     "gauge_mark_gold"};
}

std::vector<SpriteImage> DrawChallengeUi() {
    std::vector<SpriteImage> out;
    // 32 is LevelTile's inset of 6 plus its radius of 26, so the rounded corners lie wholly inside
    // the border. A larger radius needs a larger border.
    const SpriteBorder tileBorder{32, 32, 32, 32};
    out.push_back(Image("level_btn_1", LevelTile(Hex(0x26A69A)), tileBorder));
    out.push_back(Image("level_btn_2", LevelTile(Hex(0xF39C34)), tileBorder));
    out.push_back(Image("level_btn_3", LevelTile(Hex(0x8E6BD8)), tileBorder));
    out.push_back(Image("level_btn_4", LevelTile(Hex(0xE86A92)), tileBorder));
    out.push_back(Image("level_btn_locked", LevelTile(Hex(0x8A939C)), tileBorder));

    // Cell's corners end at 3 + 14 = 17 pixels, inside this border of 20.
    const SpriteBorder cellBorder{20, 20, 20, 20};
    out.push_back(Image("daily_cell", Cell(Color{1, 1, 1, 0.9f}, Hex(0xB0BEC5), 2), cellBorder));
    out.push_back(Image("daily_cell_clear", Cell(Hex(0xFFF3C4), Hex(0xF0B429), 3), cellBorder));
    out.push_back(Image("daily_cell_select", Cell(Hex(0x3D8BE0), Hex(0x1F5FA8), 3), cellBorder));
    {
        Bitmap rv = Cell(Hex(0xE3F2FD), Hex(0x64B5F6), 3);
        Path film;  // a small play mark in the corner: the day opens after a video
        film.AddPolygon({{52, 12}, {70, 22}, {52, 32}});
        // The mask size must equal the 80 by 80 bitmap that Cell makes.
        rv.Composite(Fill(film, 80, 80), Hex(0x1E88E5));
        out.push_back(Image("daily_cell_rv", std::move(rv), cellBorder));
    }
    out.push_back(Image("daily_outline_today", Cell(Color::clear(), Hex(0xE53935), 5), cellBorder));
    out.push_back(Image("daily_outline_playing", Cell(Color::clear(), Hex(0x43A047), 5), cellBorder));

    out.push_back(Image("daily_crown_today", Crown(kGold, kGoldDark)));
    out.push_back(Image("daily_crown_other", Crown(kSilver, kSilverDark)));
    out.push_back(Image("trophy_none", Trophy(kSilver, kSilverDark, true)));
    out.push_back(Image("trophy_bronze", Trophy(kBronze, kBronzeDark)));
    out.push_back(Image("trophy_silver", Trophy(kSilver, kSilverDark)));
    out.push_back(Image("trophy_gold", Trophy(kGold, kGoldDark)));
    out.push_back(Image("gauge_mark_bronze", GaugeMark(kBronze)));
    out.push_back(Image("gauge_mark_silver", GaugeMark(kSilver)));
    out.push_back(Image("gauge_mark_gold", GaugeMark(kGold)));
    return out;
}

}  // namespace platform::render::art
