// Card faces: the blank face, corner indices, suit marks, centre pictures
// (large ranks, pips, court portraits), their backdrops and the wild card.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/ArtBuilders.h"
#include "platform/render/ArtGenerator.h"
#include "platform/render/FontLibrary.h"

namespace platform::render::art {

namespace {

constexpr int W = ArtGenerator::kCardWidth;
constexpr int H = ArtGenerator::kCardHeight;
constexpr float kRadius = 16.0f;
const Vector2 kCenter{W * 0.5f, H * 0.5f};

// Card-space places of the face parts.
constexpr Rect kIndexBox{10, 12, 48, 46};
// Positions are pixels from the card's top left corner, with y growing downwards. Pieces are drawn
// at these places on a full-size card and cut out by CropToCard.
constexpr Vector2 kSmallSuitCenter{34, 82};
constexpr float kSmallSuitSize = 34;
constexpr Rect kLargeRankBox{38, 124, 124, 104};
constexpr Vector2 kPictureCenter{100, 178};
constexpr float kLargePipSize = 116;
constexpr Rect kPortrait{28, 102, 144, 156};
constexpr Rect kBackdrop{22, 100, 156, 162};

// Indexed by the number of a Suit, so the order must follow that enum, or pictures get another
// suit's name.
constexpr const char* kSuitWords[] = {"spade", "dia", "heart", "club"};
// The index, not the rank, goes into the sprite names: the ace is "num00" and the 10 is "num09".
constexpr const char* kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
constexpr const char kCourts[] = {'J', 'Q', 'K'};

bool IsRed(Suit s) { return s == Suit::Heart || s == Suit::Diamond; }
Color SuitColor(const FaceStyle& st, Suit s) { return IsRed(s) ? st.red : st.black; }

std::string Num(int index) {
    char buf[4];
    // Two digits and the closing zero fit into buf; index 3 gives "03".
    std::snprintf(buf, sizeof buf, "%02d", index);
    return buf;
}

// Cuts a full-card drawing down to its ink and sets the pivot so the piece
// lands where it was drawn when placed at the card's centre.
SpriteImage CropToCard(std::string name, const Bitmap& full) {
    // The bounds start inside out, so the first pixel with ink sets all four, and x1 stays -1 when
    // there is none.
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (full.At(x, y).a > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // An empty drawing becomes a single transparent pixel, which avoids a bitmap of no size and a
    // division by zero in the pivot.
    if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;
    Bitmap cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cut.At(x - x0, y - y0) = full.At(x, y);
    SpriteImage image;
    image.name = std::move(name);
    // The card's centre as a fraction of the piece, with y counted up from its bottom edge; it may
    // lie outside 0 to 1. With a centre at (100, 140), a piece over columns 10 to 49 and rows 12
    // to 51 gets (90 / 40, -88 / 40) = (2.25, -2.2).
    image.pivot = {(kCenter.x - x0) / cut.width(), (y1 + 1 - kCenter.y) / cut.height()};
    image.pixelsPerUnit = ArtGenerator::kCardPixelsPerUnit;
    image.bitmap = std::move(cut);
    return image;
}

// Thin diagonal hatching for the engraved look.
Paint Hatched(Color c) {
    return [c](float x, float y) {
        // The wave is constant along x + y, which makes the stripes diagonal; the shade moves
        // between 0.78 and 1.0 of the ink.
        const float wave = 0.5f + 0.5f * std::sin((x + y) * 1.1f);
        return Shade(c, 0.78f + 0.22f * wave);
    };
}

// Shape in the style's ink: glow for neon, hatching when engraved, a soft
// top-lit gradient otherwise.
void Ink(Bitmap& bmp, const FaceStyle& st, const Mask& shape, Color c, bool allowHatch = true) {
    // Tested first, so glow wins over engraving if a style sets both. The halo goes down before
    // the shape, whose ink is mixed towards white to look lit.
    if (st.glow) {
        Glow(bmp, shape, 5, c, 1.6f);
        bmp.Composite(shape, Mix(c, Color::white(), 0.55f));
        return;
    }
    // Corner indices, small suits and the courts' corner marks pass false and take the plain
    // gradient even in an engraved style.
    if (st.engraved && allowHatch) {
        bmp.Composite(shape, Hatched(c));
        return;
    }
    bmp.Composite(shape, VerticalGradient(Shade(c, 1.18f), c, 100, 240));
}

Bitmap CardBg(const FaceStyle& st) {
    Bitmap bmp(W, H);
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, W - 1.0f, H - 1.0f, kRadius);
    const Mask shape = Fill(outer, W, H);
    if (st.engraved) {
        // Aged paper: a little mottling.
        bmp.Composite(shape, [&](float x, float y) {
            const float n = TileNoise(x, y, 128, 7, 3);
            // The noise only scales the brightness, so the paper keeps the same top-to-bottom
            // colour change as in the other styles.
            return Shade(Mix(st.paper, st.paperBottom, y / H), 0.94f + 0.1f * n);
        });
    } else {
        bmp.Composite(shape, VerticalGradient(st.paper, st.paperBottom, 0, H));
    }
    bmp.Composite(Outline(shape, st.edgeWidth), st.edge);
    if (st.glow) {
        Mask rim = Outline(shape, 3);
        Glow(bmp, rim, 6, WithAlpha(st.edge, 0.7f));
        // x / W + y / H runs from 0 to 2 and is halved for the mix: the rim goes from the style's
        // black at the top left to its red at the bottom right.
        bmp.Composite(rim, [&](float x, float y) { return Mix(st.black, st.red, (x / W + y / H) * 0.5f); });
    }
    if (st.ornate) {
        Path inner;
        // The corner radius shrinks along with the inset, so the inner line keeps nearly the same
        // distance from the edge around the corners.
        inner.AddRoundRect(7, 7, W - 14.0f, H - 14.0f, kRadius - 6);
        bmp.Composite(Stroke(inner, 1.4f, W, H), WithAlpha(st.accent, 0.85f));
    }
    return bmp;
}

// Draws the separate pieces of one style, each alone on a transparent full-size card so that they
// share one set of coordinates. It holds references only, so the style and the fonts must outlive
// it.
struct FaceDrawer {
    const FaceStyle& st;
    FontLibrary& fonts;

    Bitmap CornerIndex(int rank, bool red) const {
        Bitmap bmp(W, H);
        const Mask glyph = TextMask(fonts, kRanks[rank], true, kIndexBox, W, H, 0.62f);
        Ink(bmp, st, glyph, red ? st.red : st.black, false);
        return bmp;
    }

    Bitmap SmallSuit(Suit s) const {
        Bitmap bmp(W, H);
        Ink(bmp, st, SuitMask(s, kSmallSuitCenter, kSmallSuitSize, W, H), SuitColor(st, s), false);
        return bmp;
    }

    Bitmap LargeRank(int rank, bool red) const {
        Bitmap bmp(W, H);
        const Mask glyph = TextMask(fonts, kRanks[rank], true, kLargeRankBox, W, H, 0.66f);
        // `red` makes no difference to this picture, since the panel from ColourBackdrop carries
        // the colour. Both colours are still drawn, because CardFrontNames lists both.
        if (st.skinType == 4) {
            // Drawn over the red or black panel: white with a soft shadow.
            DropShadow(bmp, glyph, 0, 3, 3, Color{0, 0, 0, 0.35f});
            bmp.Composite(glyph, Color::white());
            return bmp;
        }
        const Color c = red ? st.red : st.black;
        // Shadows go down before the ink; painted later they would darken the rank itself.
        if (st.ornate && !st.glow) DropShadow(bmp, glyph, 2, 3, 2, WithAlpha(st.accent, 0.55f));
        Ink(bmp, st, glyph, c);
        return bmp;
    }

    Bitmap LargePip(Suit s) const {
        Bitmap bmp(W, H);
        const Mask pip = SuitMask(s, kPictureCenter, kLargePipSize, W, H);
        if (!st.glow && !st.engraved) DropShadow(bmp, pip, 0, 3, 3, Color{0, 0, 0, 0.18f});
        Ink(bmp, st, pip, SuitColor(st, s));
        if (!st.engraved && !st.glow) {
            // A highlight on the upper part gives the pip some body.
            Mask shine = Grow(pip, -6);
            // Fades from full at y = 110 to nothing at y = 150, for example 0.5 at y = 130, so
            // only the top of a pip centred at y = 178 is lit. The shrunk mask keeps the shine 6
            // pixels off its edge.
            shine.Intersect(FunctionMask(W, H, [](float, float y) { return (150 - y) / 40; }));
            bmp.Composite(shine, Color{1, 1, 1, 0.22f});
        }
        return bmp;
    }

    Bitmap Panel(Rect r, Color fill, Color frame, bool ornate) const {
        Bitmap bmp(W, H);
        Path outer;
        outer.AddRoundRect(r.x, r.y, r.width, r.height, 14);
        const Mask shape = Fill(outer, W, H);
        // Shared by the suit backdrops and the court portraits; the fill is slightly lighter at
        // the top.
        bmp.Composite(shape, VerticalGradient(Shade(fill, 1.08f), fill, r.y, r.y + r.height));
        bmp.Composite(Outline(shape, 3), frame);
        if (ornate) {
            Path inner;
            inner.AddRoundRect(r.x + 7, r.y + 7, r.width - 14, r.height - 14, 9);
            bmp.Composite(Stroke(inner, 1.5f, W, H), st.accent);
            // The dots are centred on the corners of the inner frame's box, where its rounding
            // leaves room, and one path holds all four because they share a colour.
            Path dots;
            for (Vector2 p : {Vector2{r.x + 7, r.y + 7}, Vector2{r.x + r.width - 7, r.y + 7},
                              Vector2{r.x + 7, r.y + r.height - 7}, Vector2{r.x + r.width - 7, r.y + r.height - 7}})
                dots.AddCircle(p, 4);
            bmp.Composite(Fill(dots, W, H), st.accent);
        }
        return bmp;
    }

    Bitmap SuitBackdrop(Suit s) const {
        // A light tint, 0.16 of the way from paper to ink, so that a rank in the full ink still
        // stands out on it.
        const Color tint = Mix(st.paper, SuitColor(st, s), 0.16f);
        return Panel(kBackdrop, tint, st.ornate ? st.accent : SuitColor(st, s), st.ornate);
    }

    Bitmap ColourBackdrop(bool red) const {
        const Color base = red ? st.red : st.black;
        Bitmap bmp(W, H);
        Path outer;
        outer.AddRoundRect(kBackdrop.x, kBackdrop.y, kBackdrop.width, kBackdrop.height, 14);
        const Mask shape = Fill(outer, W, H);
        bmp.Composite(shape, VerticalGradient(Shade(base, 1.15f), Shade(base, 0.85f), kBackdrop.y,
                                              kBackdrop.y + kBackdrop.height));
        Path inner;
        inner.AddRoundRect(kBackdrop.x + 6, kBackdrop.y + 6, kBackdrop.width - 12, kBackdrop.height - 12, 10);
        // Plain white rather than the accent, to go with the white ranks drawn above this panel.
        bmp.Composite(Stroke(inner, 1.5f, W, H), Color{1, 1, 1, 0.55f});
        return bmp;
    }

    Bitmap Court(Suit s, char court) const;
};

// A court figure in a framed panel: robe, head, hair and the headwear that
// tells king (crown and beard), queen (tiara and long hair) and jack (cap).
Bitmap FaceDrawer::Court(Suit s, char court) const {
    const Color suitC = SuitColor(st, s);
    const Rect r = kPortrait;
    // From here the figure is painted from back to front and later parts cover earlier ones, so
    // the order of the blocks below is part of the drawing.
    Bitmap bmp = Panel(r, Mix(st.paper, suitC, 0.1f), st.ornate ? st.accent : suitC, st.ornate);
    Path innerPath;
    // Inset by the width of the panel's frame. Parts drawn through `layer` are cut to this shape,
    // so the robe can run down to the panel's edge without painting over the frame.
    innerPath.AddRoundRect(r.x + 3, r.y + 3, r.width - 6, r.height - 6, 11);
    const Mask inside = Fill(innerPath, W, H);
    auto layer = [&](const Path& p, const Paint& paint) {
        Mask m = Fill(p, W, H);
        m.Intersect(inside);
        bmp.Composite(m, paint);
    };
    auto flat = [&](const Path& p, Color c) { layer(p, Flat(c)); };
    // Figure coordinates are offsets from the panel's middle and top, so moving kPortrait moves
    // the whole figure.
    const float cx = r.x + r.width * 0.5f, top = r.y;
    const Color skin = st.glow ? Hex(0xE8C8F0) : Hex(0xF6D0AE);
    const Color gold = st.engraved ? Shade(st.accent, 1.2f) : Hex(0xE9B732);
    const Color hair = court == 'K' ? Hex(0xE8E4DC) : (IsRed(s) ? Hex(0x8A4B22) : Hex(0x3E2A1E));
    const Color robe = suitC;

    if (court == 'Q') {  // long hair behind the head
        Path back;
        // Must come before the robe and head; only the hair that sticks out around them remains
        // visible.
        back.AddEllipse({cx, top + 74}, 31, 36);
        flat(back, hair);
    }
    // Robe and shoulders.
    Path body;
    body.MoveTo({cx - 64, top + r.height}).LineTo({cx - 60, top + 122})
        .CubicTo({cx - 52, top + 102}, {cx - 26, top + 96}, {cx, top + 96})
        .CubicTo({cx + 26, top + 96}, {cx + 52, top + 102}, {cx + 60, top + 122})
        .LineTo({cx + 64, top + r.height});
    layer(body, st.engraved ? Hatched(robe) : VerticalGradient(Shade(robe, 1.2f), Shade(robe, 0.8f), top + 96, top + r.height));
    // A gold collar and a centre trim.
    Path collar;
    collar.MoveTo({cx - 26, top + 99}).LineTo({cx + 26, top + 99}).LineTo({cx, top + 128});
    flat(collar, gold);
    Path trim;
    // Reaches the bottom of the panel whatever its height; the clip removes what would touch the
    // frame.
    trim.AddRect(cx - 4, top + 126, 8, r.height - 126);
    flat(trim, gold);
    for (int i = 0; i < 3; ++i) {
        Path stud;
        // Studs sit 9 pixels apart, at y = 238, 247 and 256 for the current panel; the clip ends
        // at 255, so the last shows only its upper part.
        stud.AddCircle({cx, top + 136 + i * 9.0f}, 3);
        flat(stud, Shade(gold, 0.7f));
    }
    // Neck and head.
    Path neck;
    // Painted before the head, whose chin then covers the top of the neck.
    neck.AddRect(cx - 8, top + 80, 16, 20);
    flat(neck, Shade(skin, 0.92f));
    Path head;
    head.AddEllipse({cx, top + 66}, 22, 25);
    flat(head, skin);
    // Hair on top of the head.
    if (court == 'J') {
        Path cut;
        // One curve goes up over the skull and a flatter one comes back, so the fill is a crescent
        // that leaves the face free.
        cut.MoveTo({cx - 23, top + 66}).CubicTo({cx - 24, top + 40}, {cx + 24, top + 40}, {cx + 23, top + 66})
            .CubicTo({cx + 12, top + 52}, {cx - 12, top + 52}, {cx - 23, top + 66});
        flat(cut, hair);
    } else {
        Path fringe;
        fringe.MoveTo({cx - 23, top + 62}).CubicTo({cx - 22, top + 38}, {cx + 22, top + 38}, {cx + 23, top + 62})
            .CubicTo({cx + 10, top + 50}, {cx - 10, top + 50}, {cx - 23, top + 62});
        flat(fringe, hair);
    }
    if (court == 'K') {  // beard and moustache
        Path beard;
        // The same crescent turned over: the outer curve passes under the chin and the inner one
        // stays below the cheeks.
        beard.MoveTo({cx - 21, top + 70}).CubicTo({cx - 20, top + 98}, {cx + 20, top + 98}, {cx + 21, top + 70})
            .CubicTo({cx + 10, top + 80}, {cx - 10, top + 80}, {cx - 21, top + 70});
        flat(beard, hair);
        Path moustache;
        moustache.AddEllipse({cx - 6, top + 76}, 7, 3).AddEllipse({cx + 6, top + 76}, 7, 3);
        // Darker than the beard, or it would vanish against it.
        flat(moustache, Shade(hair, 0.85f));
    }
    // Face.
    Path eyes;
    eyes.AddCircle({cx - 8, top + 64}, 2.6f).AddCircle({cx + 8, top + 64}, 2.6f);
    flat(eyes, Hex(0x2B2233));
    Path cheeks;
    cheeks.AddCircle({cx - 13, top + 73}, 4).AddCircle({cx + 13, top + 73}, 4);
    flat(cheeks, Color{0.95f, 0.45f, 0.45f, 0.35f});
    // The king's moustache lies where the mouth would be, so he gets no smile.
    if (court != 'K') {
        Path smile;
        smile.MoveTo({cx - 6, top + 76}).QuadTo({cx, top + 81}, {cx + 6, top + 76});
        // A stroke cannot go through `layer`, which fills paths. The mouth is far from the frame,
        // so it needs no clip, unlike the feather below.
        Mask m = Stroke(smile, 2.0f, W, H, false);
        bmp.Composite(m, Hex(0xB0504A));
    }
    // Headwear.
    if (court == 'K') {
        const Path crown = CrownPath(cx - 25, top + 18, 50, 30, 5);
        flat(crown, gold);
        Path band;
        // The crown spans top + 18 to top + 48, and the band covers its lowest 8 pixels to form
        // the rim that carries the gems.
        band.AddRect(cx - 24, top + 40, 48, 8);
        flat(band, Shade(gold, 0.8f));
        Path gems;
        gems.AddCircle({cx, top + 44}, 3.4f).AddCircle({cx - 14, top + 44}, 2.6f).AddCircle({cx + 14, top + 44}, 2.6f);
        // Blue stones for the red suits and red ones for the black suits, so they contrast with
        // the robe.
        flat(gems, IsRed(s) ? Hex(0x2E6BD8) : Hex(0xD8343E));
    } else if (court == 'Q') {
        const Path tiara = CrownPath(cx - 18, top + 30, 36, 16, 3);
        flat(tiara, gold);
        Path gem;
        gem.AddCircle({cx, top + 38}, 3.2f);
        flat(gem, IsRed(s) ? Hex(0x2E6BD8) : Hex(0xD8343E));
        Path locks;
        // Added after the robe, so these two strands fall in front of the shoulders, while the
        // hair drawn first stays behind.
        locks.AddEllipse({cx - 25, top + 88}, 8, 20).AddEllipse({cx + 25, top + 88}, 8, 20);
        flat(locks, hair);
    } else {
        Path cap;
        cap.AddEllipse({cx - 3, top + 42}, 30, 11);
        flat(cap, Shade(robe, 0.85f));
        Path feather;
        feather.MoveTo({cx + 14, top + 40}).CubicTo({cx + 30, top + 20}, {cx + 44, top + 22}, {cx + 50, top + 14});
        // Clipped by hand because it is a stroke; the feather sweeps out towards the top right,
        // where the suit mark is drawn over it afterwards.
        Mask f = Stroke(feather, 5.0f, W, H, false);
        f.Intersect(inside);
        bmp.Composite(f, gold);
    }
    // Letter and pip in the panel's top corners.
    const Mask letter = TextMask(fonts, std::string(1, court), true, {r.x + 9, r.y + 9, 22, 24}, W, H);
    Ink(bmp, st, letter, suitC, false);
    Ink(bmp, st, SuitMask(s, {r.x + r.width - 20, r.y + 21}, 22, W, H), suitC, false);
    return bmp;
}

// The wild card: a white face with a star in the four suit colours.
Bitmap WildFace(FontLibrary& fonts) {
    // Takes no style, so the wild card is the same picture in every front skin.
    Bitmap bmp(W, H);
    Path outer;
    outer.AddRoundRect(0.5f, 0.5f, W - 1.0f, H - 1.0f, kRadius);
    const Mask shape = Fill(outer, W, H);
    bmp.Composite(shape, VerticalGradient(Hex(0xFFFFFF), Hex(0xF1F0FA), 0, H));
    bmp.Composite(Outline(shape, 2.5f), Hex(0xB39DDB));
    const Vector2 c{100, 134};
    Path star;
    star.AddStar(c, 80, 36, 5);
    const Mask starMask = Fill(star, W, H);
    // Halo first, then the star, then its white outline, so that the outline stays crisp.
    Glow(bmp, starMask, 8, Hex(0xFFD54F), 1.3f);
    const Color quarter[4] = {Hex(0xE53935), Hex(0xFB8C00), Hex(0x43A047), Hex(0x283593)};
    bmp.Composite(starMask, [&](float x, float y) {
        // Numbers the quarters 0 top right, 1 top left, 2 bottom right, 3 bottom left. The point
        // (60, 200) gives 1 + 2 = 3, order[3] = 2, and so the green.
        const int q = (x >= c.x ? 0 : 1) + (y >= c.y ? 1 : 0) * 2;
        const int order[4] = {0, 3, 1, 2};  // heart top-right, spade top-left, diamond bottom-right, club bottom-left
        // Brightest at the centre, 1.25, falling to 1.0 at the tips 80 pixels out.
        return Shade(quarter[order[q]], 1.0f + 0.25f * (1 - std::hypot(x - c.x, y - c.y) / 80));
    });
    bmp.Composite(Outline(starMask, 3), Color::white());
    Path centre;
    centre.AddStar(c, 22, 10, 5);
    bmp.Composite(Fill(centre, W, H), Color{1, 1, 1, 0.9f});
    const Mask word = TextMask(fonts, "WILD", true, {40, 226, 120, 30}, W, H);
    bmp.Composite(word, VerticalGradient(Hex(0x7E57C2), Hex(0x4527A0), 226, 256));
    for (Vector2 p : {Vector2{22, 24}, Vector2{178, 24}, Vector2{22, 256}, Vector2{178, 256}}) {
        Path s;
        s.AddStar(p, 9, 4, 5);
        bmp.Composite(Fill(s, W, H), Hex(0xFFC107));
    }
    return bmp;
}

}  // namespace

const std::vector<FaceStyle>& FaceStyles() {
    // Built once on first use and not changed afterwards, so pointers from FindFaceStyle stay good
    // for the rest of the run.
    static const std::vector<FaceStyle> styles = [] {
        std::vector<FaceStyle> s;
        auto add = [&](std::string key, int type, std::uint32_t paper, std::uint32_t bottom, std::uint32_t edge,
                       std::uint32_t red, std::uint32_t black, std::uint32_t accent) {
            FaceStyle f;
            f.key = std::move(key);
            f.skinType = type;
            f.paper = Hex(paper), f.paperBottom = Hex(bottom), f.edge = Hex(edge);
            f.red = Hex(red), f.black = Hex(black), f.accent = Hex(accent);
            s.push_back(f);
            // Good only until the next `add`, which may move the vector's elements. Set the extra
            // flags before adding another style.
            return &s.back();
        };
        add("classic", 1, 0xFFFFFF, 0xF2F4F7, 0xC5CBD3, 0xD7263D, 0x1E2230, 0xC9A227);
        add("pips", 2, 0xFFF9EA, 0xF5EACB, 0xD6C49A, 0xC62828, 0x222222, 0xB8860B);
        add("bold", 4, 0xFFFFFF, 0xF0F2F5, 0xC3C8D0, 0xE53935, 0x263238, 0xFFFFFF);
        add("royal", 3, 0xFFFDF5, 0xF4ECD8, 0xB89B5E, 0xB71C1C, 0x1B1F3B, 0xC9A227)->ornate = true;
        FaceStyle* neon = add("neon", 1, 0x1E1740, 0x0D0A20, 0x33E6FF, 0xFF4FD8, 0x33E6FF, 0xB388FF);
        neon->glow = true;
        add("vintage", 2, 0xF3E4C4, 0xE0C99C, 0x8B6B3E, 0x9E2A22, 0x3B2A1A, 0x7A5A2E)->engraved = true;
        FaceStyle* jade = add("jade", 3, 0xE8F5EC, 0xCDE7D5, 0xC9A23A, 0xB23A2E, 0x1E4D3B, 0xC9A23A);
        jade->ornate = true;
        jade->edgeWidth = 3.0f;
        return s;
    }();
    return styles;
}

const FaceStyle* FindFaceStyle(std::string_view key) {
    // The match is exact, including case, and an unknown key gives null, which the caller must
    // check.
    for (const auto& s : FaceStyles())
        if (s.key == key) return &s;
    return nullptr;
}

// Must name exactly the pieces DrawCardFronts makes for the same skin type, though in another
// order. Types 1, 2, 3 and 4 give 58, 48, 68 and 60 names; change both functions together.
std::vector<std::string> CardFrontNames(int skinType) {
    std::vector<std::string> names = {"card_bg", "card_wild"};
    for (const char* suit : kSuitWords) names.push_back(std::string("card_") + suit + "_s");
    for (const char* colour : {"red", "black"})
        for (int i = 0; i < 13; ++i) names.push_back(std::string("card_") + colour + "_num" + Num(i));
    // Type 3 stops at the 10 because its J, Q and K are portraits. Type 2 has no large ranks, as
    // pips and portraits take their place.
    const int largeRanks = skinType == 1 || skinType == 4 ? 13 : skinType == 3 ? 10 : 0;
    for (const char* colour : {"red", "black"})
        for (int i = 0; i < largeRanks; ++i) names.push_back(std::string("card_") + colour + "_L_num" + Num(i));
    if (skinType == 2)
        for (const char* suit : kSuitWords) names.push_back(std::string("card_") + suit + "_L");
    if (skinType == 2 || skinType == 3)
        for (const char* suit : kSuitWords)
            for (char court : kCourts) names.push_back(std::string("card_") + suit + "_L_" + court);
    if (skinType == 3)
        for (const char* suit : kSuitWords) names.push_back(std::string("card_bg_L_") + suit);
    if (skinType == 4)
        for (const char* colour : {"red", "black"}) names.push_back(std::string("card_bg_L_") + colour);
    return names;
}

std::vector<SpriteImage> DrawCardFronts(const FaceStyle& st, FontLibrary& fonts) {
    const FaceDrawer d{st, fonts};
    std::vector<SpriteImage> out;
    // Has to stay the first entry: the end of the function resets the pivot of out.front().
    SpriteImage bg = CropToCard("card_bg", CardBg(st));
    out.push_back(std::move(bg));
    out.push_back(CropToCard("card_wild", WildFace(fonts)));
    for (int s = 0; s < 4; ++s)
        out.push_back(CropToCard(std::string("card_") + kSuitWords[s] + "_s", d.SmallSuit(static_cast<Suit>(s))));
    // Counts 1, then 0, so the number also serves as the `red` flag of the drawing methods.
    for (int red = 1; red >= 0; --red) {
        const std::string colour = red ? "red" : "black";
        for (int i = 0; i < 13; ++i) out.push_back(CropToCard("card_" + colour + "_num" + Num(i), d.CornerIndex(i, red)));
        // The same choice as in CardFrontNames. If the two differ, a listed name has no picture or
        // a picture goes unlisted.
        const int largeRanks = st.skinType == 1 || st.skinType == 4 ? 13 : st.skinType == 3 ? 10 : 0;
        for (int i = 0; i < largeRanks; ++i)
            out.push_back(CropToCard("card_" + colour + "_L_num" + Num(i), d.LargeRank(i, red)));
        if (st.skinType == 4) out.push_back(CropToCard("card_bg_L_" + colour, d.ColourBackdrop(red)));
    }
    for (int s = 0; s < 4; ++s) {
        // The loop number is both the Suit and the index into kSuitWords, which ties each picture
        // to its name.
        const Suit suit = static_cast<Suit>(s);
        const std::string word = kSuitWords[s];
        if (st.skinType == 2) out.push_back(CropToCard("card_" + word + "_L", d.LargePip(suit)));
        if (st.skinType == 2 || st.skinType == 3)
            for (char court : kCourts) out.push_back(CropToCard("card_" + word + "_L_" + court, d.Court(suit, court)));
        if (st.skinType == 3) out.push_back(CropToCard("card_bg_L_" + word, d.SuitBackdrop(suit)));
    }
    // The blank face is the whole card, whatever transparent corners it has.
    out.front().pivot = {0.5f, 0.5f};
    return out;
}

}  // namespace platform::render::art
