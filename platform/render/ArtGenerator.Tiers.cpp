// Tier emblems: a shield in the rank's material with its symbol, and the
// step within the rank shown as that many pips underneath.
#include <cmath>
#include <cstdlib>

#include "platform/render/ArtBuilders.h"
#include "platform/render/FontLibrary.h"

namespace platform::render::art {

namespace {

// Draws a tier emblem on a 200 by 240 canvas from a name such as "tier_queen_3". DrawTier splits
// the name into rank and step, finds the colours and symbol in kTiers, and layers shield, face,
// sheen and symbol before Pips adds the step. The legend rank leaves this path early and gets a
// star with a crown from Legend. TierNames builds its names from the same table, so the two must
// agree on the name format.
constexpr int kW = 200;
constexpr int kH = 240;

// The look shared by the steps of one rank. TierNames counts from 1 to steps, and a letter other
// than 0 switches DrawTier to the court layout, where the suit becomes a small mark under the
// letter.
struct TierLook {
    const char* rank;
    int steps;
    std::uint32_t light, dark, rim;
    char letter;  // court crests show a letter; 0 for a suit symbol
    Suit suit;
};

constexpr TierLook kTiers[] = {
    {"novice", 3, 0xC08A58, 0x7A4E2A, 0x4E2F17, 0, Suit::Club},
    {"apprentice", 3, 0xE8A868, 0x9C5A22, 0x6A3A12, 0, Suit::Diamond},
    {"dealer", 4, 0xF1F4F7, 0x98A4B0, 0x5E6A77, 0, Suit::Heart},
    {"expert", 4, 0xFFE28A, 0xD19A1E, 0x8C5E08, 0, Suit::Spade},
    {"jack", 4, 0x6F9BF2, 0x2446A6, 0xE0B341, 'J', Suit::Spade},
    {"queen", 4, 0xF27373, 0xA82323, 0xE0B341, 'Q', Suit::Heart},
    {"king", 4, 0xB77BDD, 0x5B2587, 0xE0B341, 'K', Suit::Club},
    {"ace", 3, 0x4A5D70, 0x121B24, 0xE0B341, 'A', Suit::Spade},
    {"legend", 3, 0xFFE9A0, 0xE0A21E, 0x8E44AD, 0, Suit::Spade},
};

const TierLook* FindTier(std::string_view rank) {
    for (const auto& t : kTiers)
        if (rank == t.rank) return &t;
    return nullptr;
}

void Rays(Bitmap& bmp, Vector2 c, float inner, float outer, Color color, int count) {
    Path rays;
    for (int i = 0; i < count; ++i) {
        // Half the base of a ray is 0.22 of the angle between rays: 16 rays stand 22.5 degrees
        // apart, so a base spans about 5 degrees to either side.
        const float a = 6.2831853f * i / count, da = 6.2831853f / count * 0.22f;
        rays.AddPolygon({{c.x + std::cos(a - da) * inner, c.y + std::sin(a - da) * inner},
                         {c.x + std::cos(a) * outer, c.y + std::sin(a) * outer},
                         {c.x + std::cos(a + da) * inner, c.y + std::sin(a + da) * inner}});
    }
    Mask m(kW, kH);
    for (const auto& contour : rays.contours()) {
        Path p;
        p.AddPolygon(contour);
        // Rays are filled one by one and joined, so an overlap can neither cancel out nor be
        // tinted twice by the single composite below.
        m.Union(Fill(p, kW, kH, FillRule::EvenOdd));
    }
    bmp.Composite(m, color);
}

void Pips(Bitmap& bmp, int step, Color fill, Color rim) {
    const float spacing = 30, y = 214;
    // Centres the row for any step: 3 pips stand at x = 70, 100 and 130, and 4 pips at 55, 85, 115
    // and 145.
    const float x0 = kW * 0.5f - spacing * (step - 1) * 0.5f;
    for (int i = 0; i < step; ++i) {
        Path pip;
        const float x = x0 + spacing * i;
        pip.AddPolygon({{x, y - 11}, {x + 9, y}, {x, y + 11}, {x - 9, y}});
        const Mask m = Fill(pip, kW, kH);
        DropShadow(bmp, m, 0, 2, 2, Color{0, 0, 0, 0.35f});
        // The grown copy goes first, leaving a 1.5 pixel rim around the pip drawn over it.
        bmp.Composite(Grow(m, 1.5f), rim);
        bmp.Composite(m, VerticalGradient(Shade(fill, 1.3f), fill, y - 11, y + 11));
    }
}

// Layers run from the rays at the back to the crown and gems in front. The font library goes
// unused, since this emblem has no letter.
Bitmap Legend(int step, const TierLook& look, FontLibrary&) {
    Bitmap bmp(kW, kH);
    const Vector2 c{100, 112};
    Rays(bmp, c, 50, 98, Color{0.8f, 0.55f, 1.0f, 0.45f}, 16);
    Path star;
    star.AddStar(c, 74, 34, 5);
    const Mask m = Fill(star, kW, kH);
    Glow(bmp, m, 8, Hex(0xB388FF), 1.4f);
    bmp.Composite(Grow(m, 4), Hex(look.rim));
    bmp.Composite(m, RadialGradient(Hex(look.light), Hex(look.dark), {c.x - 20, c.y - 25}, 90));
    Path inner;
    inner.AddStar(c, 34, 16, 5);
    bmp.Composite(Fill(inner, kW, kH), Color{1, 1, 1, 0.45f});
    const Mask crown = Fill(CrownPath(64, 10, 72, 42, 5), kW, kH);
    DropShadow(bmp, crown, 0, 3, 3, Color{0, 0, 0, 0.3f});
    bmp.Composite(Grow(crown, 2), Hex(0x6A1B9A));
    bmp.Composite(crown, VerticalGradient(Hex(0xFFF1B0), Hex(0xE0A21E), 10, 52));
    Path gems;
    gems.AddCircle({100, 42}, 4).AddCircle({82, 44}, 3).AddCircle({118, 44}, 3);
    bmp.Composite(Fill(gems, kW, kH), Hex(0xE53935));
    Pips(bmp, step, Hex(0xCE93D8), Hex(0x4A148C));
    return bmp;
}

}  // namespace

std::vector<std::string> TierNames() {
    std::vector<std::string> names;
    for (const auto& t : kTiers)
        for (int step = 1; step <= t.steps; ++step) names.push_back(std::string("tier_") + t.rank + "_" + std::to_string(step));
    return names;
}

Bitmap DrawTier(std::string_view name, FontLibrary& fonts) {
    // "tier_<rank>_<step>"
    const size_t cut = name.rfind('_');
    // The test cut < 5 rejects "tier_jack", whose last underscore is the one of the prefix, and
    // keeps cut - 5 below from wrapping round. "tier_jack_2" has cut = 9, so the rank is the 4
    // characters from position 5.
    if (name.substr(0, 5) != "tier_" || cut == std::string_view::npos || cut < 5) return {};
    const TierLook* look = FindTier(name.substr(5, cut - 5));
    // Text that is not a number gives 0 here, which the range test below turns into an empty
    // Bitmap.
    const int step = std::atoi(std::string(name.substr(cut + 1)).c_str());
    if (!look || step < 1 || step > 4) return {};
    if (std::string_view(look->rank) == "legend") return Legend(step, *look, fonts);

    Bitmap bmp(kW, kH);
    const bool court = look->letter != 0;
    // Drawn before the shield so that the rays show only around it.
    if (std::string_view(look->rank) == "ace") Rays(bmp, {100, 96}, 40, 100, Color{1, 0.9f, 0.5f, 0.55f}, 12);
    const Mask shield = Fill(ShieldPath(28, 18, 144, 168), kW, kH);
    DropShadow(bmp, shield, 0, 5, 5, Color{0, 0, 0, 0.35f});
    bmp.Composite(shield, Hex(look->rim));
    // The face is 8 pixels in from the shield at the top and sides and 10 at the bottom; the strip
    // left over is the rim.
    const Mask face = Fill(ShieldPath(36, 26, 128, 150), kW, kH);
    bmp.Composite(face, RadialGradient(Hex(look->light), Hex(look->dark), {80, 50}, 170));
    // Sheen over the upper left half.
    Mask sheen = face;
    // The ramp is full where x + y is 90 or less and reaches 0 at 150. Intersecting with the face
    // keeps the light off the rim.
    sheen.Intersect(FunctionMask(kW, kH, [](float x, float y) { return (150 - x - y) / 60; }));
    bmp.Composite(sheen, Color{1, 1, 1, 0.18f});
    const Color symbol = court || std::string_view(look->rank) == "expert" ? Hex(0xFFFFFF) : Shade(Hex(look->dark), 0.75f);
    if (court) {
        const Mask letter = TextMask(fonts, std::string(1, look->letter), true, {62, 52, 76, 80}, kW, kH);
        DropShadow(bmp, letter, 0, 3, 2, Color{0, 0, 0, 0.4f});
        bmp.Composite(letter, symbol);
        bmp.Composite(SuitMask(look->suit, {100, 150}, 26, kW, kH), Hex(look->rim));
        // The jack and the ace share the court layout but get no crown.
        if (look->letter == 'K' || look->letter == 'Q') {
            const Mask crown = Fill(CrownPath(72, 2, 56, 30, look->letter == 'K' ? 5 : 3), kW, kH);
            bmp.Composite(Grow(crown, 2), Shade(Hex(look->rim), 0.6f));
            bmp.Composite(crown, VerticalGradient(Hex(0xFFF1B0), Hex(0xE0A21E), 2, 32));
        }
    } else {
        const Mask pip = SuitMask(look->suit, {100, 96}, 84, kW, kH);
        Emboss(bmp, pip, symbol, 2.5f);
    }
    Pips(bmp, step, court ? Hex(0xFFD54F) : Hex(look->light), Hex(look->rim));
    return bmp;
}

}  // namespace platform::render::art
