// The UI kit (buttons, panels, toggles, sliders, bars, icons, the title logo,
// card shadow and glows) and the battle pictures.
#include <cmath>
#include <numbers>

#include "platform/render/ArtBuilders.h"
#include "platform/render/FontLibrary.h"

namespace platform::render::art {

namespace {

// Draws the sprites of the UI kit and the battle pictures as named images. Small helpers build
// masks, painters such as Button, GoldShape and Medal composite them from back to front, and
// DrawCommonUi and DrawPopupUi collect the results with their borders. CommonUiNames and
// PopupUiNames list the same names in the same order without drawing, so a sprite that is added,
// renamed or moved has to change in both places. Fonts are needed just for the logo, the banners
// and the rank badges.
constexpr float kPi = std::numbers::pi_v<float>;
// Side of the square icon canvas. Arc, Poly and Segment rasterise at this size, so their masks fit
// icons but not the larger pictures.
constexpr int kIcon = 128;

// Takes the bitmap by value and moves it on, so callers hand over their picture. The default scale
// suits everything here except the card shadow and glow, which pass 200.
SpriteImage Image(std::string name, Bitmap bitmap, SpriteBorder border = {}, float ppu = 100.0f) {
    SpriteImage image;
    image.name = std::move(name);
    image.bitmap = std::move(bitmap);
    image.border = border;
    image.pixelsPerUnit = ppu;
    return image;
}

SpriteBorder Even(float b) { return {b, b, b, b}; }

// A button: a darker lip under a rounded face with a soft top highlight.
Bitmap Button(Color base) {
    const int w = 160, h = 88;
    Bitmap bmp(w, h);
    Path lip, face;
    lip.AddRoundRect(2, 8, w - 4.0f, h - 10.0f, 26);
    // The face ends at y = 78 and the lip at y = 86, so 8 pixels of the darker lip stay visible
    // below the face.
    face.AddRoundRect(2, 2, w - 4.0f, h - 12.0f, 26);
    const Mask lipMask = Fill(lip, w, h), faceMask = Fill(face, w, h);
    DropShadow(bmp, lipMask, 0, 2, 2, Color{0, 0, 0, 0.3f});
    bmp.Composite(lipMask, Shade(base, 0.62f));
    bmp.Composite(faceMask, VerticalGradient(Shade(base, 1.22f), base, 2, h - 10.0f));
    Path shine;
    shine.AddRoundRect(10, 6, w - 20.0f, 26, 13);
    bmp.Composite(Fill(shine, w, h), Color{1, 1, 1, 0.22f});
    bmp.Composite(Outline(faceMask, 1.5f), Color{1, 1, 1, 0.25f});
    return bmp;
}

// A radius of half the height turns both ends into half circles, as long as the width is at least
// the height.
Bitmap Pill(int w, int h, const Paint& fill, Color border = Color::clear(), float borderWidth = 0) {
    return RoundedPlate(w, h, h * 0.5f, fill, border, borderWidth);
}

Bitmap Toggle(bool on) {
    const int w = 120, h = 64;
    Bitmap bmp = Pill(w, h, on ? VerticalGradient(Hex(0x43C66B), Hex(0x2E9E51), 0, h) : VerticalGradient(Hex(0xB8BEC6), Hex(0x98A0AA), 0, h));
    Path knob;
    // The knob centre is 32 pixels from the end it rests at: x = 88 when on and 32 when off. With
    // a radius of 26 that leaves a margin of 6 all round.
    knob.AddCircle({on ? w - 32.0f : 32.0f, 32}, 26);
    const Mask k = Fill(knob, w, h);
    DropShadow(bmp, k, 0, 2, 2, Color{0, 0, 0, 0.35f});
    bmp.Composite(k, VerticalGradient(Hex(0xFFFFFF), Hex(0xE6E9ED), 6, 58));
    return bmp;
}

// White pictogram with a soft shadow, on a transparent square.
Bitmap WhiteIcon(const Mask& shape) {
    Bitmap bmp(kIcon, kIcon);
    DropShadow(bmp, shape, 0, 3, 3, Color{0, 0, 0, 0.35f});
    bmp.Composite(shape, Color::white());
    return bmp;
}

// Approximates the arc with 48 straight pieces. Angles are in degrees and, with y pointing down,
// grow clockwise on screen: 180 to 360 is the upper half. They may pass 360, so 200 to 470 is one
// sweep of 270 degrees.
Mask Arc(Vector2 c, float r, float fromDeg, float toDeg, float width) {
    Path arc;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180;
        const Vector2 p{c.x + std::cos(a) * r, c.y + std::sin(a) * r};
        if (i == 0) arc.MoveTo(p); else arc.LineTo(p);
    }
    return Stroke(arc, width, kIcon, kIcon, false);
}

Mask Poly(std::vector<Vector2> pts) {
    Path p;
    p.AddPolygon(std::move(pts));
    return Fill(p, kIcon, kIcon);
}

Mask Segment(Vector2 a, Vector2 b, float width) {
    Path p;
    p.MoveTo(a).LineTo(b);
    return Stroke(p, width, kIcon, kIcon, false);
}

Mask Speaker() {
    Mask m = Poly({{22, 50}, {42, 50}, {66, 28}, {66, 100}, {42, 78}, {22, 78}});
    return m;
}

Mask Note() {
    Path heads;
    heads.AddEllipse({40, 94}, 15, 11).AddEllipse({90, 84}, 15, 11);
    Mask m = Fill(heads.Transformed({1, 1}, 0, {0, 0}), kIcon, kIcon);
    // Both stems and the beam are one polygon whose lower ends reach into the note heads, so the
    // union leaves no gap between them.
    m.Union(Poly({{50, 94}, {50, 30}, {104, 20}, {104, 84}, {98, 84}, {98, 36}, {56, 44}, {56, 94}}));
    return m;
}

// The values top and bottom are where the gradient starts and ends, so a caller passes the
// vertical extent of its shape. The grown copy underneath leaves a 2 pixel dark outline.
Bitmap GoldShape(const Mask& shape, float top, float bottom) {
    Bitmap bmp(kIcon, kIcon);
    DropShadow(bmp, shape, 0, 3, 3, Color{0, 0, 0, 0.35f});
    bmp.Composite(Grow(shape, 2), Hex(0x9A6B0C));
    bmp.Composite(shape, VerticalGradient(Hex(0xFFF0A8), Hex(0xE5A21A), top, bottom));
    return bmp;
}

std::vector<SpriteImage> Icons() {
    std::vector<SpriteImage> out;
    // Appends straight to out, so the order of the blocks below is the order of the icons in the
    // list.
    auto add = [&](const char* name, Bitmap bmp) { out.push_back(Image(name, std::move(bmp))); };
    {  // undo: a counter-clockwise arrow
        Mask m = Arc({66, 68}, 34, 200, 470, 15);
        // The arrow head sits on the start of the arc: 200 degrees on a radius of 34 is about (34,
        // 56), inside this triangle.
        m.Union(Poly({{10, 52}, {46, 42}, {30, 78}}));
        add("icon_undo", WhiteIcon(m));
    }
    {  // hint: a light bulb with rays
        Path bulb;
        bulb.AddCircle({64, 54}, 30);
        Mask m = Fill(bulb, kIcon, kIcon);
        m.Union(Poly({{46, 72}, {82, 72}, {76, 92}, {52, 92}}));
        Path base;
        base.AddRoundRect(50, 96, 28, 8, 4).AddRoundRect(54, 107, 20, 8, 4);
        m.Union(Fill(base, kIcon, kIcon));
        // With y pointing down, negative angles point up. The rays cover the sides and the top,
        // and the lower half is left free for the socket.
        for (float a : {-150.0f, -90.0f, -30.0f, 180.0f, 0.0f}) {
            const float r = a * kPi / 180;
            m.Union(Segment({64 + std::cos(r) * 40, 54 + std::sin(r) * 40}, {64 + std::cos(r) * 54, 54 + std::sin(r) * 54}, 7));
        }
        Bitmap bmp = WhiteIcon(m);
        Path glint;
        glint.AddEllipse({54, 44}, 7, 10);
        // Painted after WhiteIcon so that the tint lies on top of the white bulb and casts no
        // shadow.
        bmp.Composite(Fill(glint, kIcon, kIcon), Color{1, 0.85f, 0.3f, 0.7f});
        add("icon_hint", std::move(bmp));
    }
    {  // options: a gear
        Path teeth;
        // The tooth is defined above the origin, from y = -52 to -28, so turning it in steps of 45
        // degrees carries it round the hub before the move to the centre.
        for (int i = 0; i < 8; ++i) teeth.AddPath(Path().AddRoundRect(-10, -52, 20, 24, 4).Transformed({1, 1}, i * 45.0f, {64, 64}));
        Mask m(kIcon, kIcon);
        for (const auto& c : teeth.contours()) {
            Path p;
            p.AddPolygon(c);
            // Teeth are filled separately and joined, so neighbours that touch cannot cancel each
            // other.
            m.Union(Fill(p, kIcon, kIcon));
        }
        Path ring;
        ring.AddCircle({64, 64}, 36);
        // The disc radius of 36 reaches past the inner ends of the teeth at 28, which ties them
        // together.
        m.Union(Fill(ring, kIcon, kIcon));
        Path hole;
        hole.AddCircle({64, 64}, 14);
        // The hole has to be cut last; joining the disc after it would fill it again.
        m.Subtract(Fill(hole, kIcon, kIcon));
        add("icon_options", WhiteIcon(m));
    }
    {  // theme: a paint palette with coloured wells
        Path palette;
        palette.AddEllipse({64, 66}, 50, 42);
        Mask m = Fill(palette, kIcon, kIcon);
        Path thumb;
        thumb.AddCircle({84, 88}, 10);
        // Cut from the mask before it is painted, so the thumb hole is transparent and the shadow
        // follows its edge.
        m.Subtract(Fill(thumb, kIcon, kIcon));
        Bitmap bmp = WhiteIcon(m);
        const Color wells[] = {Hex(0xE53935), Hex(0xFDD835), Hex(0x43A047), Hex(0x1E88E5)};
        const Vector2 at[] = {{40, 56}, {58, 40}, {80, 42}, {96, 60}};
        for (int i = 0; i < 4; ++i) {
            Path dot;
            dot.AddCircle(at[i], 9);
            bmp.Composite(Fill(dot, kIcon, kIcon), wells[i]);
        }
        add("icon_theme", std::move(bmp));
    }
    {  // battle: crossed swords
        Mask m(kIcon, kIcon);
        for (int side = 0; side < 2; ++side) {
            // Mirrors the sword about x = 64: the tips are at x = 108 and 20, the hilts at 34 and
            // 94, so the blades cross in the middle.
            const float s = side ? -1.0f : 1.0f;
            const Vector2 tip{64 + s * 44, 18}, hilt{64 - s * 30, 92};
            m.Union(Segment(tip, hilt, 11));
            m.Union(Segment({hilt.x - s * 14 - 4, hilt.y - 14 + 4 * s * s}, {hilt.x + s * 14 - 4 * s * 0 + 4, hilt.y + 14 - 4}, 9));
            m.Union(Segment(hilt, {hilt.x - s * 14, hilt.y + 18}, 10));
        }
        add("icon_battle", WhiteIcon(m));
    }
    {  // tier: a shield with a chevron
        Mask shield = Fill(ShieldPath(22, 12, 84, 104), kIcon, kIcon);
        Bitmap bmp(kIcon, kIcon);
        DropShadow(bmp, shield, 0, 3, 3, Color{0, 0, 0, 0.35f});
        bmp.Composite(shield, Hex(0xE0B341));
        bmp.Composite(Fill(ShieldPath(30, 20, 68, 86), kIcon, kIcon), VerticalGradient(Hex(0x5C8DF0), Hex(0x2446A6), 20, 106));
        Path chevron;
        chevron.MoveTo({42, 56}).LineTo({64, 40}).LineTo({86, 56});
        bmp.Composite(Stroke(chevron, 10, kIcon, kIcon, false), Hex(0xFFE082));
        Path chevron2;
        chevron2.MoveTo({42, 78}).LineTo({64, 62}).LineTo({86, 78});
        bmp.Composite(Stroke(chevron2, 10, kIcon, kIcon, false), Hex(0xFFE082));
        add("icon_tier", std::move(bmp));
    }
    {  // grade: a medal on a ribbon
        Bitmap bmp(kIcon, kIcon);
        bmp.Composite(Poly({{40, 8}, {58, 8}, {72, 56}, {54, 56}}), Hex(0xE53935));
        bmp.Composite(Poly({{88, 8}, {70, 8}, {56, 56}, {74, 56}}), Hex(0x1E88E5));
        Path disc;
        disc.AddCircle({64, 80}, 34);
        const Mask d = Fill(disc, kIcon, kIcon);
        // The ribbons are already down, and the disc starts at y = 46, so it hides their lower
        // ends at y = 56.
        DropShadow(bmp, d, 0, 3, 3, Color{0, 0, 0, 0.35f});
        bmp.Composite(d, Hex(0x9A6B0C));
        Path face;
        face.AddCircle({64, 80}, 28);
        bmp.Composite(Fill(face, kIcon, kIcon), VerticalGradient(Hex(0xFFF0A8), Hex(0xE5A21A), 52, 108));
        Path star;
        star.AddStar({64, 81}, 16, 7, 5);
        bmp.Composite(Fill(star, kIcon, kIcon), Hex(0xFFFFFF));
        add("icon_grade", std::move(bmp));
    }
    {  // trophy
        Path cup;
        cup.MoveTo({32, 16}).LineTo({96, 16}).CubicTo({96, 60}, {84, 76}, {64, 80}).CubicTo({44, 76}, {32, 60}, {32, 16});
        Mask m = Fill(cup, kIcon, kIcon);
        // The handles are half circles centred on the side edges of the cup at x = 32 and 96, so
        // their ends run into the body.
        m.Union(Arc({32, 38}, 16, 90, 270, 7));
        m.Union(Arc({96, 38}, 16, -90, 90, 7));
        m.Union(Poly({{58, 78}, {70, 78}, {74, 98}, {54, 98}}));
        Path base;
        base.AddRoundRect(38, 98, 52, 16, 4);
        m.Union(Fill(base, kIcon, kIcon));
        Bitmap bmp = GoldShape(m, 16, 114);
        Path star;
        star.AddStar({64, 42}, 13, 6, 5);
        bmp.Composite(Fill(star, kIcon, kIcon), Color{1, 1, 1, 0.85f});
        add("icon_trophy", std::move(bmp));
    }
    {  // crown
        Mask m = Fill(CrownPath(14, 24, 100, 68, 5), kIcon, kIcon);
        Path band;
        band.AddRoundRect(16, 90, 96, 16, 4);
        m.Union(Fill(band, kIcon, kIcon));
        Bitmap bmp = GoldShape(m, 24, 106);
        Path gems;
        gems.AddCircle({64, 98}, 5).AddCircle({38, 98}, 4).AddCircle({90, 98}, 4);
        bmp.Composite(Fill(gems, kIcon, kIcon), Hex(0xE53935));
        add("icon_crown", std::move(bmp));
    }
    {  // close
        Mask m = Segment({32, 32}, {96, 96}, 18);
        m.Union(Segment({96, 32}, {32, 96}, 18));
        add("icon_close", WhiteIcon(m));
    }
    {  // back: a left arrow
        Path head;
        head.MoveTo({62, 26}).LineTo({24, 64}).LineTo({62, 102});
        Mask m = Stroke(head, 18, kIcon, kIcon, false);
        m.Union(Segment({28, 64}, {104, 64}, 18));
        add("icon_back", WhiteIcon(m));
    }
    {  // calendar
        Bitmap bmp(kIcon, kIcon);
        Path page;
        page.AddRoundRect(16, 22, 96, 94, 12);
        const Mask p = Fill(page, kIcon, kIcon);
        DropShadow(bmp, p, 0, 3, 3, Color{0, 0, 0, 0.35f});
        bmp.Composite(p, Color::white());
        Mask header = p;
        // Cutting a copy of the page, not drawing a new rectangle, keeps the rounded top corners.
        // The value 50 - y is full down to y = 49 and reaches 0 at 50, a one pixel soft edge.
        header.Intersect(FunctionMask(kIcon, kIcon, [](float, float y) { return 50 - y; }));
        bmp.Composite(header, Hex(0xE53935));
        Path rings;
        rings.AddRoundRect(36, 12, 10, 22, 5).AddRoundRect(82, 12, 10, 22, 5);
        bmp.Composite(Fill(rings, kIcon, kIcon), Hex(0x546E7A));
        Path cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) cells.AddRoundRect(26 + c * 20.0f, 60 + r * 17.0f, 14, 11, 2);
        bmp.Composite(Fill(cells, kIcon, kIcon), Hex(0xB0BEC5));
        add("icon_calendar", std::move(bmp));
    }
    {  // stars
        Path star;
        star.AddStar({64, 68}, 56, 24, 5);
        const Mask m = Fill(star, kIcon, kIcon);
        Bitmap full = GoldShape(m, 12, 120);
        // A negative amount shrinks the star by 10 pixels, so the shine keeps clear of the edge.
        // The ramp below is full down to y = 42 and gone at 62.
        Mask shine = Grow(m, -10);
        shine.Intersect(FunctionMask(kIcon, kIcon, [](float, float y) { return (62 - y) / 20; }));
        full.Composite(shine, Color{1, 1, 1, 0.45f});
        add("icon_star_full", std::move(full));
        Bitmap empty(kIcon, kIcon);
        // Uses the same mask as the full star, so the two line up when one replaces the other.
        empty.Composite(m, Color{0, 0, 0, 0.28f});
        empty.Composite(Outline(m, 4), Color{1, 1, 1, 0.75f});
        add("icon_star_empty", std::move(empty));
    }
    {  // lock
        Mask m = Arc({64, 52}, 24, 180, 360, 12);
        // The arc ends at y = 52 at x = 40 and 88. The legs carry it down to 62, past the top of
        // the body at 58, so shackle and body join.
        m.Union(Segment({40, 52}, {40, 62}, 12));
        m.Union(Segment({88, 52}, {88, 62}, 12));
        Path body;
        body.AddRoundRect(26, 58, 76, 58, 12);
        m.Union(Fill(body, kIcon, kIcon));
        Path hole;
        hole.AddCircle({64, 82}, 8);
        // The keyhole is cut after the body has been joined in, otherwise the body would cover it.
        m.Subtract(Fill(hole, kIcon, kIcon));
        m.Subtract(Poly({{60, 84}, {68, 84}, {70, 102}, {58, 102}}));
        add("icon_lock", WhiteIcon(m));
    }
    {  // play
        Path tri;
        tri.AddPolygon({{38, 22}, {104, 64}, {38, 106}});
        Mask m = Fill(tri, kIcon, kIcon);
        m = Grow(m, 3);
        add("icon_play", WhiteIcon(m));
    }
    {  // sound
        Mask on = Speaker();
        // Both sound waves share one centre near the speaker's right edge and the same 100 degree
        // opening, so they run parallel.
        on.Union(Arc({62, 64}, 20, -50, 50, 8));
        on.Union(Arc({62, 64}, 38, -50, 50, 8));
        add("icon_sound_on", WhiteIcon(on));
        Mask off = Speaker();
        off.Union(Segment({80, 48}, {108, 80}, 9));
        off.Union(Segment({108, 48}, {80, 80}, 9));
        add("icon_sound_off", WhiteIcon(off));
    }
    {  // music
        add("icon_music_on", WhiteIcon(Note()));
        Mask off = Note();
        Mask slash = Segment({20, 20}, {108, 108}, 18);
        off.Subtract(slash);
        off.Union(Segment({22, 22}, {106, 106}, 9));
        add("icon_music_off", WhiteIcon(off));
    }
    return out;
}

Bitmap Logo(FontLibrary& fonts) {
    const int w = 760, h = 280;
    Bitmap bmp(w, h);
    const Mask lumo = TextMask(fonts, "Lumo", true, {150, 18, 460, 150}, w, h);
    const Mask sol = TextMask(fonts, "Solitaire", true, {130, 178, 500, 84}, w, h);
    Mask words = lumo;
    // Both words are joined before growing so that they share one outline. Growing them separately
    // would lay the rim of one word over the other where they come close.
    words.Union(sol);
    const Mask rim = Grow(words, 7);
    DropShadow(bmp, rim, 0, 8, 6, Color{0, 0, 0, 0.45f});
    bmp.Composite(rim, Hex(0x123D26));
    // Sits inside the rim grown by 7, which leaves 4 pixels of dark green outside 3 pixels of
    // white. The letters are filled last, with gradients that match their text boxes: 18 + 150 =
    // 168 and 178 + 84 = 262.
    bmp.Composite(Grow(words, 3), Hex(0xFFFFFF));
    bmp.Composite(lumo, VerticalGradient(Hex(0xFFF3B0), Hex(0xF0A81E), 18, 168));
    bmp.Composite(sol, VerticalGradient(Hex(0xFFFFFF), Hex(0xD7EFE0), 178, 262));
    // Four suit pips flanking the name.
    const Suit suits[] = {Suit::Spade, Suit::Heart, Suit::Diamond, Suit::Club};
    const Vector2 at[] = {{70, 70}, {690, 70}, {70, 200}, {690, 200}};
    for (int i = 0; i < 4; ++i) {
        const Mask pip = SuitMask(suits[i], at[i], 76, w, h);
        bmp.Composite(Grow(pip, 5), Color::white());
        // Indexes 1 and 2 are the heart and the diamond, so reordering the suits array means
        // changing this test too.
        bmp.Composite(pip, (i == 1 || i == 2) ? Hex(0xD7263D) : Hex(0x1E2230));
    }
    return bmp;
}

Bitmap CardShadow() {
    const int w = 232, h = 312;
    Bitmap bmp(w, h);
    Path card;
    // The card shape is 200 by 280, as in CardGlow on a canvas of equal size, but starts at y = 20
    // instead of 16. Laid over the same card, the shadow falls 4 pixels lower than the glow.
    card.AddRoundRect(16, 20, 200, 280, 18);
    Mask m = Fill(card, w, h);
    m.Blur(5);
    bmp.Composite(m, Color{0, 0, 0, 0.45f});
    return bmp;
}

Bitmap CardGlow() {
    const int w = 232, h = 312;
    Bitmap bmp(w, h);
    Path card;
    card.AddRoundRect(16, 16, 200, 280, 18);
    Mask ring = Stroke(card, 8, w, h);
    ring.Blur(4);
    // Blurring spreads the narrow ring and lowers its peak; the factor brings the strength back
    // up.
    ring.Scale(1.6f);
    bmp.Composite(ring, Color::white());
    return bmp;
}

// A medal for a battle grade: rim and face in the metal, crossed swords.
Bitmap Medal(Color light, Color dark, Color rim) {
    const int s = 160;
    Bitmap bmp(s, s);
    Path ribbonL, ribbonR;
    ribbonL.AddPolygon({{44, 4}, {70, 4}, {88, 70}, {62, 70}});
    ribbonR.AddPolygon({{116, 4}, {90, 4}, {72, 70}, {98, 70}});
    bmp.Composite(Fill(ribbonL, s, s), Hex(0xC62828));
    bmp.Composite(Fill(ribbonR, s, s), Hex(0x1565C0));
    Path disc;
    disc.AddCircle({80, 96}, 58);
    const Mask d = Fill(disc, s, s);
    DropShadow(bmp, d, 0, 4, 4, Color{0, 0, 0, 0.4f});
    // The disc starts at y = 38 and covers the ribbon ends at y = 70. The face is 10 pixels
    // smaller in radius, which leaves the rim.
    bmp.Composite(d, rim);
    Path face;
    face.AddCircle({80, 96}, 48);
    bmp.Composite(Fill(face, s, s), RadialGradient(light, dark, {64, 78}, 70));
    Path swords;
    swords.MoveTo({52, 70}).LineTo({108, 124});
    swords.MoveTo({108, 70}).LineTo({52, 124});
    const Mask sw = Stroke(swords, 8, s, s, false);
    DropShadow(bmp, sw, 0, 2, 2, Color{0, 0, 0, 0.3f});
    bmp.Composite(sw, Color::white());
    Path guards;
    guards.MoveTo({88, 116}).LineTo({104, 100});
    guards.MoveTo({72, 116}).LineTo({56, 100});
    // Drawn after the blades so that the guards lie across them.
    bmp.Composite(Stroke(guards, 7, s, s, false), Shade(rim, 0.8f));
    return bmp;
}

// A result banner: a ribbon with folded ends and a word on it.
Bitmap Banner(FontLibrary& fonts, std::string_view word, Color base) {
    const int w = 520, h = 190;
    Bitmap bmp(w, h);
    Path ends;
    ends.AddPolygon({{10, 70}, {90, 70}, {90, 170}, {10, 170}, {40, 120}});
    ends.AddPolygon({{510, 70}, {430, 70}, {430, 170}, {510, 170}, {480, 120}});
    Mask e(w, h);
    // The right end mirrors the left one point by point, so the two polygons run in opposite
    // directions. Filling each on its own makes the result independent of that.
    for (const auto& c : ends.contours()) {
        Path p;
        p.AddPolygon(c);
        e.Union(Fill(p, w, h));
    }
    bmp.Composite(e, Shade(base, 0.6f));
    Path band;
    band.AddRoundRect(60, 40, 400, 112, 16);
    const Mask b = Fill(band, w, h);
    // The band spans x = 60 to 460 and overlaps both ends by 30 pixels, so its shadow falls on
    // them and they seem folded behind it.
    DropShadow(bmp, b, 0, 6, 5, Color{0, 0, 0, 0.4f});
    bmp.Composite(b, VerticalGradient(Shade(base, 1.25f), Shade(base, 0.9f), 40, 152));
    bmp.Composite(Outline(b, 4), Hex(0xFFE082));
    const Mask text = TextMask(fonts, word, true, {100, 58, 320, 76}, w, h);
    // A dark copy grown by 4 pixels keeps the light word readable on the band, whatever base
    // colour is passed in.
    bmp.Composite(Grow(text, 4), Shade(base, 0.45f));
    bmp.Composite(text, VerticalGradient(Hex(0xFFFFFF), Hex(0xFFE9A8), 58, 134));
    for (float x : {84.0f, 436.0f}) {
        Path star;
        star.AddStar({x, 26}, 16, 7, 5);
        bmp.Composite(Fill(star, w, h), Hex(0xFFD54F));
    }
    return bmp;
}

std::string Ordinal(int n) {
    // The teens are tested first, since 11, 12 and 13 take "th" despite their last digit: 11 gives
    // "11th", while 21 gives "21st" and 22 gives "22nd".
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

Bitmap RankBadge(FontLibrary& fonts, int rank) {
    const int w = 240, h = 200;
    Bitmap bmp(w, h);
    // The first three ranks get a metal of their own; every later rank shares the blue.
    const Color metal = rank == 1 ? Hex(0xF2C14E) : rank == 2 ? Hex(0xC9D1D9) : rank == 3 ? Hex(0xD08A4B) : Hex(0x5C7CFA);
    Path laurel;
    for (int i = 0; i < 7; ++i) {
        // Each step adds a mirrored pair of leaves. For i = 0 the angle is 200 degrees, which
        // places them near (203, 139) and (37, 139); for i = 5 it is 90 degrees and both land at
        // the top on x = 120.
        for (float side : {-1.0f, 1.0f}) {
            const float a = (200 - i * 22.0f) * kPi / 180;
            const Vector2 p{120 + side * std::cos(a) * -88, 112 + std::sin(a) * -78};
            laurel.AddPath(Path().AddEllipse({0, 0}, 8, 17).Transformed({1, 1}, side * (i * 22.0f - 20), p));
        }
    }
    bmp.Composite(Fill(laurel, w, h), Hex(0x7CB342));
    Path disc;
    disc.AddCircle({120, 104}, 70);
    const Mask d = Fill(disc, w, h);
    // The disc follows the laurel and covers the inner parts of the leaves.
    DropShadow(bmp, d, 0, 5, 4, Color{0, 0, 0, 0.4f});
    bmp.Composite(d, Shade(metal, 0.7f));
    Path face;
    face.AddCircle({120, 104}, 60);
    bmp.Composite(Fill(face, w, h), RadialGradient(Shade(metal, 1.3f), metal, {100, 80}, 80));
    const Mask text = TextMask(fonts, Ordinal(rank), true, {70, 74, 100, 60}, w, h);
    bmp.Composite(Grow(text, 3), Shade(metal, 0.45f));
    bmp.Composite(text, Color::white());
    return bmp;
}

}  // namespace

// Matches DrawCommonUi entry for entry, with the icons last in the order in which Icons adds them.
std::vector<std::string> CommonUiNames() {
    return {"btn_green",      "btn_blue",        "btn_red",         "btn_grey",        "panel",
            "panel_dark",     "popup_frame",     "badge",           "toggle_on",       "toggle_off",
            "slider_bar",     "slider_fill",     "slider_handle",   "progress_bg",     "progress_fill",
            "white",          "card_shadow",     "card_glow",       "fx_dot",          "fx_sparkle",
            "logo_title",     "icon_undo",       "icon_hint",       "icon_options",    "icon_theme",
            "icon_battle",    "icon_tier",       "icon_grade",      "icon_trophy",     "icon_crown",
            "icon_close",     "icon_back",       "icon_calendar",   "icon_star_full",  "icon_star_empty",
            "icon_lock",      "icon_play",       "icon_sound_on",   "icon_sound_off",  "icon_music_on",
            "icon_music_off"};
}

std::vector<SpriteImage> DrawCommonUi(FontLibrary& fonts) {
    std::vector<SpriteImage> out;
    // The larger second value exceeds the others by 8, the height of the visible lip on a button.
    const SpriteBorder buttonBorder{30, 38, 30, 30};
    out.push_back(Image("btn_green", Button(Hex(0x3DBB5E)), buttonBorder));
    out.push_back(Image("btn_blue", Button(Hex(0x3D8BE0)), buttonBorder));
    out.push_back(Image("btn_red", Button(Hex(0xE0483D)), buttonBorder));
    out.push_back(Image("btn_grey", Button(Hex(0x9AA3AD)), buttonBorder));
    {
        Bitmap panel(128, 128);
        Path p;
        p.AddRoundRect(4, 4, 120, 120, 28);
        const Mask m = Fill(p, 128, 128);
        DropShadow(panel, m, 0, 3, 3, Color{0, 0, 0, 0.25f});
        panel.Composite(m, VerticalGradient(Hex(0xFFFFFF), Hex(0xF3F6F9), 4, 124));
        panel.Composite(Outline(m, 2), Hex(0xD5DCE4));
        // The rounded corner ends 4 + 28 = 32 pixels in, within the border of 44, so 40 plain
        // pixels remain between the borders.
        out.push_back(Image("panel", std::move(panel), Even(44)));
    }
    out.push_back(Image("panel_dark", RoundedPlate(128, 128, 28, Flat(Color{0.05f, 0.07f, 0.1f, 0.78f})), Even(44)));
    {
        const int s = 200;
        Bitmap frame(s, s);
        Path outer;
        outer.AddRoundRect(6, 6, s - 12.0f, s - 12.0f, 36);
        const Mask o = Fill(outer, s, s);
        DropShadow(frame, o, 0, 5, 5, Color{0, 0, 0, 0.4f});
        frame.Composite(o, VerticalGradient(Hex(0x2FA35A), Hex(0x1E7A40), 6, s - 6.0f));
        Path inner;
        inner.AddRoundRect(16, 16, s - 32.0f, s - 32.0f, 28);
        frame.Composite(Fill(inner, s, s), VerticalGradient(Hex(0xFFFDF7), Hex(0xF1EEE4), 16, s - 16.0f));
        // Outlines the outer shape after the cream inner plate is in place, so the light line lies
        // on top of the green frame.
        frame.Composite(Outline(o, 2.5f), Hex(0xFFE082));
        out.push_back(Image("popup_frame", std::move(frame), Even(64)));
    }
    {
        Bitmap badge = RoundedPlate(48, 48, 24, VerticalGradient(Hex(0xFF5A4E), Hex(0xD32F2F), 0, 48), Color::white(), 3.5f);
        // The radius is half the size, which makes a full circle; borders of 23 leave just 2
        // pixels between them.
        out.push_back(Image("badge", std::move(badge), Even(23)));
    }
    out.push_back(Image("toggle_on", Toggle(true)));
    out.push_back(Image("toggle_off", Toggle(false)));
    // The border equals the cap radius of 12. Across the width of 64 that leaves 40 pixels between
    // the round ends, and the height of 24 is used up by the borders.
    out.push_back(Image("slider_bar", Pill(64, 24, Flat(Color{0, 0, 0, 0.35f})), Even(12)));
    out.push_back(Image("slider_fill", Pill(64, 24, VerticalGradient(Hex(0x6EE08E), Hex(0x2E9E51), 0, 24)), Even(12)));
    {
        Bitmap handle(64, 64);
        Path knob;
        knob.AddCircle({32, 30}, 26);
        const Mask k = Fill(knob, 64, 64);
        DropShadow(handle, k, 0, 3, 3, Color{0, 0, 0, 0.4f});
        handle.Composite(k, VerticalGradient(Hex(0xFFFFFF), Hex(0xDDE2E8), 4, 56));
        handle.Composite(Outline(k, 2), Hex(0x2E9E51));
        out.push_back(Image("slider_handle", std::move(handle)));
    }
    out.push_back(Image("progress_bg", Pill(64, 28, Flat(Color{0.04f, 0.12f, 0.08f, 0.55f}), Color{1, 1, 1, 0.35f}, 2), Even(14)));
    out.push_back(Image("progress_fill", Pill(64, 28, VerticalGradient(Hex(0xFFE37A), Hex(0xF0A81E), 0, 28)), Even(14)));
    out.push_back(Image("white", Bitmap(8, 8, Rgba8{255, 255, 255, 255}), Even(3)));
    // At 200 pixels per unit the 232 pixel width comes to 1.16 units, half of what the default
    // scale would give.
    out.push_back(Image("card_shadow", CardShadow(), {}, 200.0f));
    out.push_back(Image("card_glow", CardGlow(), {}, 200.0f));
    {
        Bitmap dot(32, 32);
        Path c;
        c.AddCircle({16, 16}, 9);
        Mask m = Fill(c, 32, 32);
        m.Blur(3);
        // Lifts the centre again after the blur has flattened the small dot. The circle leaves 7
        // pixels to the edge of the canvas for the blur to fade out.
        m.Scale(1.4f);
        dot.Composite(m, Color::white());
        out.push_back(Image("fx_dot", std::move(dot)));
        Bitmap sparkle(64, 64);
        Path s;
        s.AddStar({32, 32}, 30, 6, 4);
        const Mask sm = Fill(s, 64, 64);
        Glow(sparkle, sm, 3, Color{1, 1, 1, 0.8f});
        sparkle.Composite(sm, Color::white());
        out.push_back(Image("fx_sparkle", std::move(sparkle)));
    }
    out.push_back(Image("logo_title", Logo(fonts)));
    // The temporary vector lives until the loop ends, so its images can be moved out instead of
    // copied.
    for (auto& icon : Icons()) out.push_back(std::move(icon));
    return out;
}

std::vector<std::string> PopupUiNames() {
    std::vector<std::string> names = {"icon_battle_bronze", "icon_battle_silver", "icon_battle_gold", "icon_battle_platinum",
                                      "img_battle_result_win", "img_battle_result_lose", "img_battle_result_draw"};
    // Ranks run from 1 to 10 here and in DrawPopupUi; both bounds have to change together, or a
    // name would lack its picture.
    for (int rank = 1; rank <= 10; ++rank) names.push_back("img_battle_result_num_" + std::to_string(rank));
    return names;
}

// Builds the four medals, the three banners and the ten badges in the order PopupUiNames lists
// them. The medals need no text, so fonts goes to the banners and badges alone.
std::vector<SpriteImage> DrawPopupUi(FontLibrary& fonts) {
    std::vector<SpriteImage> out;
    out.push_back(Image("icon_battle_bronze", Medal(Hex(0xF0B27A), Hex(0xA0522D), Hex(0x7A3E1D))));
    out.push_back(Image("icon_battle_silver", Medal(Hex(0xF5F7FA), Hex(0x9AA5B1), Hex(0x5E6A77))));
    out.push_back(Image("icon_battle_gold", Medal(Hex(0xFFF0A8), Hex(0xE5A21A), Hex(0x9A6B0C))));
    out.push_back(Image("icon_battle_platinum", Medal(Hex(0xE8F8FF), Hex(0x7FB8D6), Hex(0x3D6F8F))));
    out.push_back(Image("img_battle_result_win", Banner(fonts, "WIN", Hex(0x2FA35A))));
    out.push_back(Image("img_battle_result_lose", Banner(fonts, "LOSE", Hex(0x6B7785))));
    out.push_back(Image("img_battle_result_draw", Banner(fonts, "DRAW", Hex(0x3D8BE0))));
    for (int rank = 1; rank <= 10; ++rank)
        out.push_back(Image("img_battle_result_num_" + std::to_string(rank), RankBadge(fonts, rank)));
    return out;
}

}  // namespace platform::render::art
