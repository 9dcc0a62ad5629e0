// Daily-challenge month pictures, one scene per month.
#include <cmath>

#include "platform/render/ArtBuilders.h"
#include "platform/render/ArtScenery.h"

namespace platform::render::art {

namespace {

// The scenes place most things as fractions of this size, but tree spacing and several curves use
// plain pixels, so a new size means checking those too.
constexpr int kW = 540;
constexpr int kH = 960;

// Painted back to front, like the other scenes: each later ridge goes over the feet of the pines
// before it, and the snow comes last so that it falls in front of everything.
void January(Bitmap& b) {
    Sky(b, Hex(0xBFD8EE), Hex(0xF3F7FB));
    Sun(b, {kW * 0.25f, kH * 0.18f}, 34, Hex(0xFFFBEA));
    Hills(b, kH * 0.62f, 30, 1.6f, 0.3f, Hex(0xDCE8F2));
    for (int i = 0; i < 6; ++i) Pine(b, 40 + i * 95.0f, kH * 0.66f, 150, Hex(0x2F5D50), true);
    Hills(b, kH * 0.74f, 22, 2.2f, 1.2f, Hex(0xF4F8FC));
    for (int i = 0; i < 5; ++i) Pine(b, 80 + i * 100.0f, kH * 0.86f, 220, Hex(0x244A40), true);
    Hills(b, kH * 0.9f, 14, 1.3f, 2.0f, Hex(0xFFFFFF));
    Snow(b, 160, 1, 3.5f, 0.9f);
}

void February(Bitmap& b) {
    Sky(b, Hex(0x1A1D4A), Hex(0x55306A));
    Stars(b, 0, kH * 0.5f, 120, 2, Hex(0xFFF3E0));
    Path rope;
    // The ends lie 10 pixels outside the picture so that they don't show. The control point at y =
    // 260 pulls the middle down to (150 + 2 * 260 + 150) / 4 = 205.
    rope.MoveTo({-10, 150}).QuadTo({kW * 0.5f, 260}, {kW + 10.0f, 150});
    b.Composite(Stroke(rope, 3, kW, kH, false), Hex(0x2A1A12));
    // This refers to points held by the rope, so the path must stay alive and unchanged while the
    // lanterns are placed.
    const auto& pts = rope.contours().front();
    const Color colours[] = {Hex(0xE53935), Hex(0xFB8C00), Hex(0xD81B60)};
    for (int i = 1; i <= 5; ++i) {
        // Takes the points at one to five sixths of the list, leaving out both ends. With 24
        // points the indices are 4, 8, 12, 16 and 20. The spacing follows point count, not length
        // along the rope.
        const Vector2 p = pts[pts.size() * i / 6];
        Lantern(b, p, 52, colours[i % 3]);
    }
    Hills(b, kH * 0.8f, 18, 1.5f, 0.7f, Hex(0x2C2147));
    Hills(b, kH * 0.88f, 10, 2.5f, 0.2f, Hex(0xEDE7F6));
    Scatter rnd(3);
    for (int i = 0; i < 18; ++i)
        Heart(b, {rnd.Range(20, kW - 20), rnd.Range(kH * 0.35f, kH * 0.78f)}, rnd.Range(12, 24), Color{1, 0.55f, 0.7f, 0.8f});
    Snow(b, 90, 4, 2.5f, 0.7f);
}

void March(Bitmap& b) {
    Sky(b, Hex(0xF9E0E8), Hex(0xFFF6E6));
    Hills(b, kH * 0.6f, 40, 1.2f, 0.5f, Hex(0xB9CFA6));
    Hills(b, kH * 0.68f, 30, 1.8f, 2.1f, Hex(0x9CBF86));
    Hills(b, kH * 0.8f, 20, 1.4f, 1.1f, Hex(0x86B06F));
    Path branch;
    // The second curve leaves (160, 300) in almost the direction in which the first arrives, so
    // the branch shows no kink there.
    branch.MoveTo({kW + 10.0f, 120}).CubicTo({380, 150}, {300, 260}, {160, 300}).CubicTo({110, 315}, {60, 360}, {30, 420});
    b.Composite(Stroke(branch, 10, kW, kH, false), Hex(0x4E342E));
    const auto& pts = branch.contours().front();
    Scatter rnd(6);
    // Blossoms sit near every fourth point, moved up to 18 pixels each way so that they don't line
    // up along the branch. A contour of three points or fewer gets none.
    for (size_t i = 3; i < pts.size(); i += 4)
        Blossom(b, {pts[i].x + rnd.Range(-18, 18), pts[i].y + rnd.Range(-18, 18)}, rnd.Range(12, 18), Hex(0xE0528C));
}

void April(Bitmap& b) {
    Sky(b, Hex(0xFCE1EB), Hex(0xFFFFFF));
    Hills(b, kH * 0.7f, 24, 1.4f, 0.2f, Hex(0xC5E1A5));
    for (int i = 0; i < 4; ++i) RoundTree(b, 70 + i * 135.0f, kH * 0.74f, 240, Hex(0xF8BBD0), Hex(0x6D4C41));
    Hills(b, kH * 0.84f, 16, 2.0f, 1.4f, Hex(0xAED581));
    Scatter rnd(7);
    // Petals cover the full height and are drawn after the trees and hills, so some fall in front
    // of them.
    for (int i = 0; i < 80; ++i)
        Petal(b, {rnd.Range(0, kW), rnd.Range(0, kH)}, rnd.Range(5, 10), rnd.Range(0, 180), Color{0.97f, 0.6f, 0.75f, 0.85f});
}

void May(Bitmap& b) {
    Sky(b, Hex(0x90D2F4), Hex(0xE4F6FF));
    Sun(b, {kW * 0.78f, kH * 0.14f}, 40, Hex(0xFFF176));
    Hills(b, kH * 0.58f, 30, 1.1f, 0.9f, Hex(0x9CCC65));
    Hills(b, kH * 0.68f, 26, 1.7f, 2.4f, Hex(0x7CB342));
    Scatter rnd(8);
    const Color colours[] = {Hex(0xFFFFFF), Hex(0xFFEB3B), Hex(0xE91E63), Hex(0xAB47BC), Hex(0xFF7043)};
    for (int i = 0; i < 70; ++i) {
        // The height is drawn first because the size depends on it: 5 at y = 672, the far edge of
        // the meadow, growing to about 15.4 at y = 931, which makes lower flowers look nearer.
        const float y = rnd.Range(kH * 0.7f, kH * 0.97f);
        Flower(b, {rnd.Range(0, kW), y}, 5 + (y - kH * 0.7f) * 0.04f, colours[i % 5], Hex(0xFFC107));
    }
}

void June(Bitmap& b) {
    Sky(b, Hex(0x6FCBF5), Hex(0xD6F3FF));
    Sun(b, {kW * 0.3f, kH * 0.15f}, 44, Hex(0xFFF59D));
    const Mask sea = FunctionMask(kW, kH, [](float, float y) { return y > kH * 0.55f && y < kH * 0.75f ? 1.0f : 0.0f; });
    b.Composite(sea, VerticalGradient(Hex(0x1FB5C8), Hex(0x6FE3D8), kH * 0.55f, kH * 0.75f));
    Path sand;
    sand.MoveTo({0, kH * 0.74f});
    // 540 is a multiple of 6, so the last point lands exactly on the right edge. With another
    // width the shore would end in a slanted piece.
    for (int x = 0; x <= kW; x += 6) sand.LineTo({static_cast<float>(x), kH * 0.74f + 10 * std::sin(x * 0.02f)});
    sand.LineTo({static_cast<float>(kW), static_cast<float>(kH)}).LineTo({0, static_cast<float>(kH)});
    b.Composite(Fill(sand, kW, kH), VerticalGradient(Hex(0xF6DDA4), Hex(0xE8C17A), kH * 0.74f, kH));
    // Uses the same sine as the top of the sand, 4.8 pixels higher, so the foam follows the shore;
    // change both together. Coverage is full within 2 pixels of the line, 0.5 at 2.5 and gone at
    // 3, which gives a soft edge.
    const Mask foam = FunctionMask(kW, kH, [](float x, float y) {
        return 2.5f - std::fabs(y - (kH * 0.735f + 10 * std::sin(x * 0.02f))) + 0.5f;
    });
    b.Composite(foam, Color{1, 1, 1, 0.9f});
    // The picture is cut into cells of 18 by 6 pixels and a hash lights whole cells. The limits,
    // about 547 to 691, stay inside the sea and just above the highest reach of the foam.
    const Mask glints = FunctionMask(kW, kH, [](float x, float y) {
        if (y < kH * 0.57f || y > kH * 0.72f) return 0.0f;
        return Hash(static_cast<int>(x / 18), static_cast<int>(y / 6), 12) > 0.9f ? 0.6f : 0.0f;
    });
    b.Composite(glints, Color{1, 1, 1, 0.6f});
}

void July(Bitmap& b) {
    Sky(b, Hex(0x4FC3E8), Hex(0xBDF1F6));
    const Mask sea = FunctionMask(kW, kH, [](float, float y) { return y > kH * 0.6f ? 1.0f : 0.0f; });
    b.Composite(sea, VerticalGradient(Hex(0x16A5B5), Hex(0x0B6E8A), kH * 0.6f, kH));
    // Each pixel is tested against the one wave line of its own 40 pixel row. At y = 620 the row
    // is 1 and the line lies at 576 + 40 + 20 = 636, give or take 5. That swing keeps a line well
    // within its row, so neighbouring rows need no test. Adding the row to the phase stops the
    // lines from running parallel.
    const Mask waves = FunctionMask(kW, kH, [](float x, float y) {
        if (y < kH * 0.62f) return 0.0f;
        const float row = std::floor((y - kH * 0.6f) / 40);
        const float line = kH * 0.6f + row * 40 + 20 + 5 * std::sin(x * 0.05f + row);
        return 1.5f - std::fabs(y - line) + 0.5f;
    });
    b.Composite(waves, Color{1, 1, 1, 0.35f});
    Sun(b, {kW * 0.5f, kH * 0.3f}, 50, Hex(0xFFF9C4));
    const Color leaf = Hex(0x1B7F3A);
    // The fronds start outside the two top corners, so their roots stay out of view.
    PalmFrond(b, {-20, -20}, {280, 200}, -40, 60, leaf);
    PalmFrond(b, {-20, -20}, {120, 330}, 30, 55, Shade(leaf, 0.85f));
    PalmFrond(b, {kW + 20.0f, -10}, {250, 180}, -30, 60, leaf);
    PalmFrond(b, {kW + 20.0f, -10}, {420, 320}, 20, 55, Shade(leaf, 0.85f));
}

void August(Bitmap& b) {
    Sky(b, Hex(0x080C2A), Hex(0x2A2D63));
    Stars(b, 0, kH * 0.6f, 80, 9, Hex(0xFFFFFF));
    const Color colours[] = {Hex(0xFF5252), Hex(0xFFD740), Hex(0x40C4FF), Hex(0x69F0AE), Hex(0xE040FB)};
    Scatter rnd(10);
    for (int i = 0; i < 7; ++i) Firework(b, {rnd.Range(60, kW - 60), rnd.Range(90, kH * 0.5f)}, rnd.Range(40, 80), colours[i % 5]);
    const float shore = kH * 0.72f;
    Path town;
    town.MoveTo({0, shore});
    float x = 0;
    // Each building adds its two roof corners, and the next one starts at the same x, which makes
    // the wall between them vertical. Widths are at least 30, so the loop ends after 18 buildings
    // at the latest. The last one may run past the right edge.
    while (x < kW) {
        const float width = rnd.Range(30, 60), height = rnd.Range(30, 110);
        town.LineTo({x, shore - height}).LineTo({x + width, shore - height});
        x += width;
    }
    town.LineTo({static_cast<float>(kW), shore}).LineTo({static_cast<float>(kW), shore + 4}).LineTo({0, shore + 4});
    b.Composite(Fill(town, kW, kH), Hex(0x0B0D22));
    // Windows are openings of 4 by 5 pixels on a 9 by 12 grid. The hash takes the cell, not the
    // pixel, so a window is lit or dark as a whole.
    const Mask windows = FunctionMask(kW, kH, [&](float px, float py) {
        if (py > shore - 6 || py < shore - 100) return 0.0f;
        const int cx = static_cast<int>(px / 9), cy = static_cast<int>(py / 12);
        const bool slot = std::fmod(px, 9.0f) < 4 && std::fmod(py, 12.0f) < 5;
        return slot && Hash(cx, cy, 13) > 0.7f ? 1.0f : 0.0f;
    });
    Mask lit = windows;
    // The grid ignores the skyline and reaches 100 pixels above the shore, while a building may be
    // as low as 30. Intersecting with the town removes windows that would hang in the sky.
    lit.Intersect(Fill(town, kW, kH));
    b.Composite(lit, Hex(0xFFD54F));
    const Mask water = FunctionMask(kW, kH, [&](float, float py) { return py > shore + 4 ? 1.0f : 0.0f; });
    b.Composite(water, VerticalGradient(Hex(0x1A1D4A), Hex(0x0A0C24), shore, kH));
    // These streaks come from their own hash on 14 by 5 cells and don't mirror the lit windows
    // above.
    const Mask reflections = FunctionMask(kW, kH, [&](float px, float py) {
        if (py < shore + 8) return 0.0f;
        return Hash(static_cast<int>(px / 14), static_cast<int>(py / 5), 14) > 0.85f ? 0.5f : 0.0f;
    });
    b.Composite(reflections, Hex(0xFFB74D));
}

void September(Bitmap& b) {
    Sky(b, Hex(0x2A1B4D), Hex(0xE39A52));
    Moon(b, {kW * 0.62f, kH * 0.3f}, 80, Hex(0xFFD180));
    Hills(b, kH * 0.64f, 18, 1.2f, 0.4f, Hex(0x8D5A2B));
    for (int band = 0; band < 5; ++band) {
        const float y = kH * (0.68f + band * 0.065f);
        // Dividing by 5 with bands 0 to 4 stops the blend at 0.8, short of the second colour.
        Hills(b, y, 10, 0.8f + band * 0.3f, band * 1.1f, Mix(Hex(0xF2C14E), Hex(0xC98A1E), band / 5.0f));
    }
    Scatter rnd(15);
    Path wheat;
    for (int i = 0; i < 60; ++i) {
        const Vector2 base{rnd.Range(0, kW), rnd.Range(kH * 0.85f, kH * 1.0f)};
        // MoveTo starts a separate stalk in the one path, so the 60 stalks are stroked and
        // composited once.
        wheat.MoveTo(base).LineTo({base.x + rnd.Range(-6, 6), base.y - rnd.Range(40, 80)});
    }
    b.Composite(Stroke(wheat, 2.2f, kW, kH, false), Hex(0xFFE082));
}

void October(Bitmap& b) {
    Sky(b, Hex(0xFFD9A8), Hex(0xFFF3E0));
    Hills(b, kH * 0.62f, 26, 1.4f, 0.8f, Hex(0xE57C3A));
    for (int i = 0; i < 4; ++i) RoundTree(b, 60 + i * 140.0f, kH * 0.7f, 220, i % 2 ? Hex(0xD84315) : Hex(0xF9A825), Hex(0x5D4037));
    Hills(b, kH * 0.8f, 18, 2.0f, 2.0f, Hex(0xBF5A26));
    Scatter rnd(16);
    const Color colours[] = {Hex(0xD32F2F), Hex(0xF57C00), Hex(0xFFB300), Hex(0xC62828)};
    for (int i = 0; i < 26; ++i)
        MapleLeaf(b, {rnd.Range(0, kW), rnd.Range(0, kH)}, rnd.Range(16, 30), rnd.Range(-40, 40), colours[i % 4]);
}

void November(Bitmap& b) {
    Sky(b, Hex(0x9FAEB8), Hex(0xDDE3E6));
    for (int layer = 0; layer < 4; ++layer) {
        const float base = kH * (0.55f + layer * 0.12f);
        const Color c = Mix(Hex(0x8A9BA5), Hex(0x2F3E3A), layer / 3.0f);
        // Odd layers shift by half a spacing, 37.5 pixels, so their pines stand in the gaps of the
        // layer behind. Fog follows the pines of each layer, so the farthest trees end up under
        // four veils and the nearest under one.
        for (int i = 0; i < 8; ++i) Pine(b, (i + (layer % 2) * 0.5f) * 75.0f, base + 40, 160 + layer * 30.0f, c, false);
        Fog(b, base + 20, 70, Color{0.9f, 0.92f, 0.94f, 0.55f});
    }
    Rain(b, 220, 18, Color{0.85f, 0.9f, 0.95f, 0.45f});
}

void December(Bitmap& b) {
    Sky(b, Hex(0x0D2145), Hex(0x2F4D7E));
    Stars(b, 0, kH * 0.5f, 90, 19, Hex(0xFFFFFF));
    Path wire;
    wire.MoveTo({-10, 90}).QuadTo({kW * 0.5f, 170}, {kW + 10.0f, 90});
    b.Composite(Stroke(wire, 2, kW, kH, false), Hex(0x1B2A40));
    const Color bulbs[] = {Hex(0xFF5252), Hex(0xFFD740), Hex(0x69F0AE), Hex(0x40C4FF)};
    const auto& pts = wire.contours().front();
    // The step of 3 also drives the colours: indices 2, 5, 8 and 11 give bulbs 2, 1, 0 and 3, so
    // all four appear in turn. A step of 4 would repeat a single colour.
    for (size_t i = 2; i < pts.size(); i += 3) {
        Path bulb;
        bulb.AddEllipse({pts[i].x, pts[i].y + 8}, 5, 7);
        const Mask m = Fill(bulb, kW, kH);
        // The glow is laid down before the bulb so that the bulb keeps a crisp edge on top of it.
        Glow(b, m, 6, bulbs[i % 4], 1.4f);
        b.Composite(m, bulbs[i % 4]);
    }
    Hills(b, kH * 0.78f, 16, 1.3f, 0.6f, Hex(0xEAF2FA));
    const float tx = kW * 0.5f, base = kH * 0.8f;
    Pine(b, tx, base, 360, Hex(0x1E6B3A), true);
    Scatter rnd(20);
    for (int i = 0; i < 26; ++i) {
        // One number sets both height and spread, which keeps the lights within the tree's taper.
        // At t = 0 a light is at y = 728 and up to 95 pixels from the trunk; at t = 0.5 it is at
        // 593 and up to 47.5 away.
        const float t = rnd.Next();
        const float y = base - 40 - t * 270;
        const float half = (1 - t) * 95;
        Path light;
        light.AddCircle({tx + rnd.Range(-half, half), y}, 4.5f);
        const Mask m = Fill(light, kW, kH);
        Glow(b, m, 4, bulbs[i % 4], 1.2f);
        b.Composite(m, bulbs[i % 4]);
    }
    Path star;
    // The offset of 350 belongs to the pine's height of 360 and puts the star near the tip. Change
    // the two together.
    star.AddStar({tx, base - 350}, 22, 9, 5);
    const Mask sm = Fill(star, kW, kH);
    Glow(b, sm, 8, Hex(0xFFE082), 1.5f);
    b.Composite(sm, Hex(0xFFD54F));
    Hills(b, kH * 0.9f, 8, 2.0f, 1.5f, Hex(0xFFFFFF));
    Snow(b, 150, 21, 3.2f, 0.9f);
}

}  // namespace

// A month outside 1 to 12 draws no scene and returns the new bitmap as constructed, still 540 by
// 960.
Bitmap DrawDailyBackground(int month) {
    Bitmap b(kW, kH);
    using Scene = void (*)(Bitmap&);
    // The order is the calendar order, since month - 1 is the index. The size is fixed at 12, so
    // dropping an entry would still compile and leave a null pointer at the end.
    static constexpr Scene kScenes[12] = {January, February, March,     April,   May,      June,
                                          July,    August,   September, October, November, December};
    if (month >= 1 && month <= 12) kScenes[month - 1](b);
    return b;
}

}  // namespace platform::render::art
