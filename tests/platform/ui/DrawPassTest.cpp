/*
 * Checks what a draw pass puts on the screen, from world sprites to the canvases over them. Some
 * tests draw into an offscreen renderer and read pixels back; there the pass is installed in the
 * engine and a frame of the fixture draws. The others call DrawFrame themselves on a renderer that
 * records its draw calls, and compare names, places, clips and colours. Tests that keep one pass
 * over several frames change the scene in between, because a stale order or position shows up only
 * from the second frame on.
 */
#include "UiFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/SortingGroup.h"
#include "platform/ui/SortingLayer.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/render/FontLibrary.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

using render::Color32;

// A card picture: a white border round a coloured face.
std::shared_ptr<const render::Sprite> CardSprite(const std::string& name, Color32 face, int w = 60, int h = 84) {
    // Four bytes per pixel, rows packed without padding. The picture is the same upside down, so
    // the row direction doesn't matter here.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            const Color32 c = border ? Color32{255, 255, 255, 255} : face;
            std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    auto sprite = std::make_shared<render::Sprite>();
    sprite->name = name;
    sprite->texture = render::Texture::Create(w, h, std::move(rgba), name);
    sprite->rect = {0, 0, w, h};
    // At this scale and the fixture's camera one picture pixel covers one screen pixel: a 60 x 84
    // card is 0.6 x 0.84 units.
    sprite->pixelsPerUnit = 100;
    return sprite;
}

// A 180 x 320 screen, a camera showing 100 pixels per world unit.
class DrawPassTest : public UiFixture {
protected:
    DrawPassTest() : UiFixture(180, 320) {
        GameObject& eye = CreateGameObject("Main Camera");
        camera = &eye.AddComponent<Camera>();
        // Half the visible height, so 320 pixels show 3.2 units and world (0, 0) is at pixel (90,
        // 160).
        camera->SetOrthographicSize(1.6f);
        camera->backgroundColor = {0.1f, 0.5f, 0.2f, 1};
        eye.transform().SetPosition({0, 0, -10});
    }
    // Sorting layers are static, so a test's own list must not reach the next test.
    ~DrawPassTest() override { SortingLayer::Reset(); }

    SpriteRenderer& Card(const std::string& name, Vector2 at, int order, Color32 face) {
        GameObject& card = CreateGameObject(name);
        card.transform().SetPosition({at.x, at.y, 0});
        auto& sprite = card.AddComponent<SpriteRenderer>();
        sprite.SetSprite(CardSprite(name, face));
        sprite.sortingOrder = order;
        return sprite;
    }
    Camera* camera = nullptr;
};

// Alpha is left out of the comparison; the tolerance allows for rounding and filtering.
bool Near(Color32 a, Color32 b, int tolerance = 8) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

TEST_F(DrawPassTest, OffscreenFrameShowsCardsOverTheTableAndTheUiOnTop) {
    auto renderer = render::SdlRenderer::CreateOffscreen(180, 320);
    ASSERT_NE(renderer, nullptr);
    DrawPass::Install(engine, *renderer);

    // The green is the camera's background colour in bytes: 0.1, 0.5 and 0.2 of 255 are about 26,
    // 128 and 51.
    const Color32 red{220, 30, 40, 255}, blue{30, 60, 220, 255}, green{26, 128, 51, 255};
    Card("top", {-0.3f, 0.2f}, 5, red);    // centre at pixel (60, 140)
    Card("under", {-0.3f, 0.2f}, 2, blue); // made later, drawn below
    SpriteRenderer& turned = Card("turned", {0.4f, -0.8f}, 0, blue);
    turned.transform().SetLocalEulerAngles({0, 0, 90});  // 84 wide, 60 high round (130, 240)

    // The reference size equals the screen, so one canvas unit is one pixel.
    Canvas& canvas = MakeCanvas("Canvas", 0, {180, 320});
    Image& badge = MakeImage(*canvas.rectTransform(), "Badge", {0, 0}, {40, 40});
    RectOf(badge).SetAnchors({0, 0}, {0, 0});
    RectOf(badge).SetPivot({0, 0});
    // Canvas y runs up but pixel rows run down: the badge covers y from 10 to 50 on the canvas,
    // which is rows 270 to 310, with its middle at (30, 290).
    RectOf(badge).SetAnchoredPosition({10, 10});
    badge.SetColor({1, 0.9f, 0, 1});
    Image& cover = MakeImage(*canvas.rectTransform(), "Cover", {-30, 20}, {10, 10});  // over the red card
    cover.SetColor({0, 0, 0, 1});
    Frame();

    struct Case { const char* name; int x, y; Color32 expected; };
    // The points tell right from wrong placement. The face is read at (70, 150) because the cover
    // hides the card's middle; x = 32 lies in the 4 pixel border that starts at 30. On the turned
    // card, x = 164 is past the upright half width of 30 but short of the border at 168, and y =
    // 204 would be covered if the card were still upright.
    const Case cases[] = {
        {"card face", 70, 150, red},
        {"card border", 32, 140, {255, 255, 255, 255}},
        {"table", 150, 40, green},
        {"turned card, wide now", 130 + 34, 240, blue},
        {"beside the turned card", 130, 240 - 36, green},
        {"ui badge", 30, 290, {255, 230, 0, 255}},
        {"ui over a card", 60, 140, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Color32 got = renderer->ReadPixel(c.x, c.y);
        EXPECT_TRUE(Near(got, c.expected)) << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

// The game's own card art through a camera at the art's scale (200 pixels per
// unit): every opaque pixel of the card lands where the card is.
class CardArtTest : public UiFixture {
protected:
    CardArtTest() : UiFixture(360, 640) {}
};

TEST_F(CardArtTest, CardFaceWhereTheCardIsTableElsewhere) {
    auto renderer = render::SdlRenderer::CreateOffscreen(360, 640);
    ASSERT_NE(renderer, nullptr);
    auto face = render::SpriteLibrary::Instance().GetSprite("Atlas/CardFront/card_front_classic", "card_bg");
    ASSERT_NE(face, nullptr);
    GameObject& eye = CreateGameObject("Main Camera");
    auto& camera = eye.AddComponent<Camera>();
    camera.SetOrthographicSize(1.6f);
    camera.backgroundColor = {0.1f, 0.5f, 0.2f, 1};
    GameObject& card = CreateGameObject("Card");
    card.AddComponent<SpriteRenderer>().SetSprite(face);
    DrawPass::Install(engine, *renderer);
    Frame();

    const render::RectInt r = face->rect;
    // These are the pixels of the whole texture, in which the card is only the part given by its
    // rectangle. The index below therefore adds the rectangle's origin and steps rows by the
    // texture's width.
    const auto& pixels = face->texture->pixels();
    const int left = 180 - static_cast<int>(std::lround(face->pivot.x * r.width));
    // The pivot is measured from the bottom while rows count down, so the bottom edge is at 320 +
    // pivot.y * height and the top one height above. A 200 pixel high card with its pivot at 0.5
    // would start at row 220.
    const int top = 320 - r.height + static_cast<int>(std::lround(face->pivot.y * r.height));
    int compared = 0;
    // Samples a coarse grid and stays 8 pixels clear of the edges, where smoothing could mix in
    // the table.
    for (int v = 8; v < r.height - 8; v += 23)
        for (int u = 8; u < r.width - 8; u += 19) {
            const std::uint8_t* p = &pixels[(static_cast<size_t>(r.y + v) * face->texture->width() + r.x + u) * 4];
            // Through a pixel that is not fully opaque the table would show, so its colour can't
            // be compared directly.
            if (p[3] != 255) continue;
            const Color32 got = renderer->ReadPixel(left + u, top + v);
            EXPECT_TRUE(Near(got, {p[0], p[1], p[2], 255}, 24)) << "at " << u << "," << v;
            ++compared;
        }
    // Without this, art that is mostly transparent would pass with hardly a pixel compared.
    EXPECT_GT(compared, 50);
    const Color32 table{26, 128, 51, 255};
    EXPECT_TRUE(Near(renderer->ReadPixel(20, 20), table));
    EXPECT_TRUE(Near(renderer->ReadPixel(left - 10, 320), table));
    EXPECT_TRUE(Near(renderer->ReadPixel(left + r.width + 10, 320), table));
}

TEST_F(DrawPassTest, TextIsDrawnInsideItsBox) {
    auto renderer = render::SdlRenderer::CreateOffscreen(180, 320);
    ASSERT_NE(renderer, nullptr);
    DrawPass::Install(engine, *renderer);
    Canvas& canvas = MakeCanvas("Canvas", 0, {180, 320});
    // The box's centre is 100 units above the middle, at row 60, so it covers columns 10 to 169
    // and rows 35 to 84, the bounds used in the count below.
    RectTransform& box = MakeRect(*canvas.rectTransform(), "Score", {0, 100}, {160, 50});
    auto& text = box.gameObject().AddComponent<Text>();
    text.SetText("8888");
    text.fontSize = 36;
    text.alignment = TextAnchor::MiddleCenter;
    text.SetColor({1, 1, 1, 1});
    Frame();
    // Comes after the frame, so drawing text is still run through where no font is found; only the
    // pixel counts are skipped.
    if (!render::FontLibrary::Instance().available()) GTEST_SKIP() << "no font installed";
    int lit = 0, outside = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 180; ++x) {
            const Color32 p = renderer->ReadPixel(x, y);
            // Counts nearly white pixels only. The green table and the dim edges of the glyphs
            // fall below 200 in at least one channel.
            if (p.r < 200 || p.g < 200 || p.b < 200) continue;
            const bool inBox = x >= 10 && x < 170 && y >= 35 && y < 85;
            (inBox ? lit : outside)++;
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(DrawPassTest, WorldSortsByLayerOrderGroupAndCreation) {
    // The list runs from back to front and outranks the sorting order: "effect" at -10 is still
    // drawn last and "background" at 50 first.
    SortingLayer::SetLayers({"Background", "Default", "Effect"});
    render::NullRenderer renderer(180, 320);
    // The face colour is left at its default in this test, since only the names of the calls are
    // compared.
    SpriteRenderer& effect = Card("effect", {0, 0}, -10, {});
    effect.SetSortingLayerName("Effect");
    Card("second", {0, 0}, 3, {});
    Card("first", {0, 0}, 1, {});
    // Ties with "second" at order 3, so the order of creation decides and this one is drawn after
    // it.
    Card("sameOrderLater", {0, 0}, 3, {});
    SpriteRenderer& back = Card("background", {0, 0}, 50, {});
    back.SetSortingLayerName("Background");
    // A group sorts its members as one item at order 2, between "first" and "second".
    GameObject& stack = CreateGameObject("Stack");
    auto& group = stack.AddComponent<SortingGroup>();
    group.sortingOrder = 2;
    // The orders 100 and -100 count only inside the group; against the other sprites both members
    // stand at the group's 2.
    Card("groupTop", {0, 0}, 100, {}).transform().SetParent(&stack.transform());
    Card("groupBottom", {0, 0}, -100, {}).transform().SetParent(&stack.transform());
    Card("hidden", {0, 0}, 0, {}).SetEnabled(false);

    DrawPass pass(renderer);
    pass.DrawFrame();
    std::vector<std::string> drawn;
    for (const auto& call : renderer.calls()) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"background", "first", "groupBottom", "groupTop", "second",
                                                "sameOrderLater", "effect"}));
    EXPECT_EQ(renderer.lastClear(), camera->backgroundColor);
}

// One pass drawing frame after frame keeps what it found above each sprite
// and where each transform lies; every change between frames must still show.
TEST_F(DrawPassTest, KeptOrderAndPlacesFollowChangesBetweenFrames) {
    render::NullRenderer renderer(180, 320);
    GameObject& low = CreateGameObject("Low");
    low.AddComponent<SortingGroup>().sortingOrder = 1;
    GameObject& high = CreateGameObject("High");
    SortingGroup& highGroup = high.AddComponent<SortingGroup>();
    highGroup.sortingOrder = 5;
    SpriteRenderer& a = Card("a", {0, 0}, 0, {});
    a.transform().SetParent(&low.transform());
    SpriteRenderer& b = Card("b", {0, 0}, 0, {});
    b.transform().SetParent(&high.transform());
    SpriteRenderer& loose = Card("loose", {0, 0}, 3, {});

    DrawPass pass(renderer);
    // Draws one frame and returns its names back to front. The recorded calls are those of the
    // latest frame, so the centre lookup below must come after a call of this.
    auto frame = [&] {
        pass.DrawFrame();
        std::vector<std::string> names;
        for (const auto& call : renderer.calls()) names.push_back(call.name);
        return names;
    };
    auto centre = [&](const std::string& name) {
        for (const auto& call : renderer.calls())
            if (call.name == name) return call.quad.center;
        // Reports a missing sprite as a failure and goes on with a zero point, so the checks that
        // follow can still run.
        ADD_FAILURE() << name << " was not drawn";
        return Vector2{};
    };
    using Names = std::vector<std::string>;
    // The groups stand at 1 and 5 with the loose sprite between them at 3.
    EXPECT_EQ(frame(), (Names{"a", "loose", "b"}));
    const Vector2 start = centre("a");

    // A move of the group's object carries its sprite (100 px per unit).
    low.transform().SetLocalPosition({0.5f, 0, 0});
    frame();
    EXPECT_NEAR(centre("a").x, start.x + 50, 0.01f);
    EXPECT_NEAR(centre("b").x, start.x, 0.01f);

    // Moved under the other group, with no component added or removed.
    a.transform().SetParent(&high.transform(), false);
    EXPECT_EQ(frame(), (Names{"loose", "a", "b"}));
    EXPECT_NEAR(centre("a").x, start.x, 0.01f) << "its local place under the new parent";

    // The group's order and a sprite's own order are read every frame.
    highGroup.sortingOrder = 0;
    EXPECT_EQ(frame(), (Names{"a", "b", "loose"}));
    // This lifts "a" over "b" inside the group only. The group itself stays at 0, so "loose" at 3
    // is still drawn after both.
    a.sortingOrder = 9;
    EXPECT_EQ(frame(), (Names{"b", "a", "loose"}));

    // A grandparent's turn reaches the sprites below it.
    GameObject& table = CreateGameObject("Table");
    high.transform().SetParent(&table.transform(), false);
    // Draws once with the new parent unturned, so that the turn below has to replace places the
    // pass has already kept.
    frame();
    table.transform().SetLocalEulerAngles({0, 0, 90});
    frame();
    for (const auto& call : renderer.calls())
        if (call.name == "a" || call.name == "b") { EXPECT_NEAR(call.quad.rotation, 90, 0.01f) << call.name; }

    // Out of sight and back: drawn again in its place.
    loose.SetColor({1, 1, 1, 0});
    EXPECT_EQ(frame(), (Names{"b", "a"}));
    loose.SetColor({1, 1, 1, 1});
    EXPECT_EQ(frame(), (Names{"b", "a", "loose"}));
}

// Between frames the order may change a little (one card lifted) or all at
// once (a pile turned over); either way the frame shows the new order.
TEST_F(DrawPassTest, OrderChangedBetweenFramesByOneOrByAll) {
    render::NullRenderer renderer(180, 320);
    constexpr int kCards = 40;
    std::vector<SpriteRenderer*> cards;
    for (int i = 0; i < kCards; ++i) cards.push_back(&Card("c" + std::to_string(i), {0, 0}, i, {}));
    // One pass serves all the steps, so each starts from the order the last one left behind.
    DrawPass pass(renderer);
    // The names drawn, and those expected from each card's order (ties by creation).
    auto drawn = [&] {
        pass.DrawFrame();
        std::vector<std::string> names;
        for (const auto& call : renderer.calls()) names.push_back(call.name);
        return names;
    };
    auto expected = [&] {
        std::vector<int> index(kCards);
        for (int i = 0; i < kCards; ++i) index[static_cast<size_t>(i)] = i;
        // The indices start in creation order and the sort is stable, so cards with equal orders
        // keep that order, the same tie rule the pass must follow.
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
            return cards[static_cast<size_t>(a)]->sortingOrder < cards[static_cast<size_t>(b)]->sortingOrder;
        });
        std::vector<std::string> names;
        for (int i : index) names.push_back("c" + std::to_string(i));
        return names;
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other. After the pile is turned over, card i has order -i; lifting
    // the even ones by 50 gives c0 50 and c38 12, while the odd ones stay below zero. The frame
    // then runs from c39 down to c1, followed by c38 down to c0.
    const Step steps[] = {
        {"as made", [] {}},
        {"one lifted to the top", [&] { cards[3]->sortingOrder = 100; }},
        {"it settles back", [&] { cards[3]->sortingOrder = 3; }},
        {"the pile turned over", [&] { for (int i = 0; i < kCards; ++i) cards[static_cast<size_t>(i)]->sortingOrder = -i; }},
        {"every other card lifted", [&] { for (int i = 0; i < kCards; i += 2) cards[static_cast<size_t>(i)]->sortingOrder += 50; }},
        {"all on one order: by creation", [&] { for (SpriteRenderer* c : cards) c->sortingOrder = 7; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(drawn(), expected());
        // Nothing has changed since the last frame, so the kept order must give the same result
        // again.
        EXPECT_EQ(drawn(), expected()) << "the frame after";
    }
}

TEST_F(DrawPassTest, CanvasesDrawInOrderAndMasksClipTheirChildren) {
    render::NullRenderer renderer(180, 320);
    // Made first but with the higher order, so creation order alone would draw it too early.
    Canvas& upper = MakeCanvas("Upper", 10, {180, 320});
    MakeImage(*upper.rectTransform(), "popup", {0, 0}, {50, 50});
    Canvas& lower = MakeCanvas("Lower", 0, {180, 320});
    RectTransform& view = MakeRect(*lower.rectTransform(), "view", {0, 0}, {100, 100});
    // Only clips: the view has no picture of its own and adds no draw call, which leaves three in
    // all.
    view.gameObject().AddComponent<RectMask2D>();
    MakeImage(view, "row", {0, 0}, {100, 300});
    // A sibling of the view, not a child, so the mask must not reach it although it is drawn right
    // after the masked row.
    Image& faded = MakeImage(*lower.rectTransform(), "faded", {0, 0}, {10, 10});
    faded.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;

    DrawPass pass(renderer);
    pass.DrawFrame();
    // Stops the test here on a wrong count, as the lines below index the calls directly.
    ASSERT_EQ(renderer.calls().size(), 3u);
    const auto& row = renderer.calls()[0];
    EXPECT_TRUE(row.clipped);
    // The clip is the view's rectangle, not the row's: 100 x 100 round the middle (90, 160) starts
    // at (40, 110), and the 300 high row is cut to it.
    EXPECT_EQ(row.clip, (Rect{40, 110, 100, 100}));
    EXPECT_FALSE(renderer.calls()[1].clipped);
    EXPECT_FLOAT_EQ(renderer.calls()[1].color.a, 0.5f) << "the group's alpha";
    // The size tells the calls apart: only the popup is 50 x 50.
    EXPECT_EQ(renderer.calls()[2].quad.size, (Vector2{50, 50})) << "the upper canvas last";
}

}  // namespace
}  // namespace uitest
