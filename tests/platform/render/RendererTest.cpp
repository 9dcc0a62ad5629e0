#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/render/ArtSheet.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

using namespace platform;
using namespace platform::render;

namespace {

// A sprite over a whole solid-colour texture.
std::shared_ptr<Sprite> SolidSprite(int w, int h, Color32 c, SpriteBorder border = {}) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "solid";
    sprite->texture = Texture::Create(w, h, std::move(px), "solid");
    sprite->texture->SetLinearFilter(false);
    sprite->rect = {0, 0, w, h};
    sprite->border = border;
    return sprite;
}

bool IsFelt(Color32 c) { return c.g > c.r + 25 && c.g > c.b + 10; }
bool IsPaper(Color32 c) { return c.r > 225 && c.g > 225 && c.b > 225; }

class SoftwareFrame : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_TRUE(renderer);
    }
    std::unique_ptr<SdlRenderer> renderer;
};

}  // namespace

// The headless screenshot path end to end: a tiled felt board and one card
// composed from its face sprites, read back pixel by pixel.
TEST_F(SoftwareFrame, CardOnFeltShowsCardWhereItIsAndFeltElsewhere) {
    FontLibrary fonts;
    SpriteLibrary sprites(fonts);
    auto felt = sprites.GetTextureSprite("Textures/Background/bg_felt_green");
    ASSERT_TRUE(felt);
    renderer->BeginFrame(Color::black());
    SpriteDraw board;
    board.mode = SpriteDrawMode::Tiled;
    board.quad = {{270, 480}, {540, 960}};
    board.tileSize = {256, 256};
    renderer->DrawSprite(*felt, board);
    // A card is 200 x 280 output pixels at 200 pixels per unit, centred at (270, 480).
    DrawCardFace(*renderer, sprites, "Atlas/CardFront/card_front_classic", 1, 2, 1, {270, 480}, 200);
    renderer->EndFrame();

    EXPECT_TRUE(IsFelt(renderer->ReadPixel(20, 20)));
    EXPECT_TRUE(IsFelt(renderer->ReadPixel(520, 940)));
    EXPECT_TRUE(IsFelt(renderer->ReadPixel(160, 480)));  // just left of the card
    EXPECT_TRUE(IsPaper(renderer->ReadPixel(350, 360)));  // top-right of the card, no ink
    EXPECT_TRUE(IsPaper(renderer->ReadPixel(270, 600)));  // below the centre rank
    // The Ace of hearts: red ink in the corner index and in the large centre rank.
    int red = 0;
    for (int y = 350; y < 400; ++y)
        for (int x = 180; x < 230; ++x) {
            const Color32 c = renderer->ReadPixel(x, y);
            red += c.r > 150 && c.g < 90;
        }
    EXPECT_GT(red, 100);
    const Color32 centre = renderer->ReadPixel(270, 530);
    EXPECT_TRUE(centre.r > 150 && centre.g < 90) << int(centre.r) << "," << int(centre.g);
}

TEST_F(SoftwareFrame, TintRotationAndFlipPlaceTheSpriteWhereAsked) {
    auto sprite = SolidSprite(4, 2, {255, 255, 255, 255});
    // Mark the sprite's left half red so a flip is visible.
    auto px = sprite->texture->pixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) px[(y * 4 + x) * 4 + 1] = px[(y * 4 + x) * 4 + 2] = 0;
    sprite->texture = Texture::Create(4, 2, px, "halves");
    sprite->texture->SetLinearFilter(false);
    renderer->BeginFrame(Color::black());
    SpriteDraw draw;
    draw.quad = {{100, 100}, {80, 40}};
    renderer->DrawSprite(*sprite, draw);
    draw.quad = {{300, 100}, {80, 40}, 0, true};  // flipped: red on the right
    renderer->DrawSprite(*sprite, draw);
    draw.quad = {{100, 300}, {80, 40}, 90};  // a quarter turn counter-clockwise: red at the bottom
    renderer->DrawSprite(*sprite, draw);
    draw.quad = {{300, 300}, {80, 40}};
    draw.color = Color{1, 1, 1, 0.5f};
    renderer->DrawSprite(*sprite, draw);
    renderer->EndFrame();

    EXPECT_EQ(renderer->ReadPixel(70, 100).g, 0);     // left half red
    EXPECT_EQ(renderer->ReadPixel(130, 100).g, 255);  // right half white
    EXPECT_EQ(renderer->ReadPixel(270, 100).g, 255);
    EXPECT_EQ(renderer->ReadPixel(330, 100).g, 0);
    EXPECT_EQ(renderer->ReadPixel(100, 330).g, 0);
    EXPECT_EQ(renderer->ReadPixel(100, 270).g, 255);
    EXPECT_EQ(renderer->ReadPixel(150, 300).r, 0);  // outside the turned quad
    EXPECT_NEAR(renderer->ReadPixel(330, 300).g, 128, 2);
}

TEST_F(SoftwareFrame, SlicedSpriteKeepsCornersAndStretchesTheMiddle) {
    // 12 x 12: a 4-pixel red border around a white centre.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edge = x < 4 || y < 4 || x >= 8 || y >= 8;
            px.insert(px.end(), {255, static_cast<std::uint8_t>(edge ? 0 : 255), static_cast<std::uint8_t>(edge ? 0 : 255), 255});
        }
    Sprite sprite;
    sprite.texture = Texture::Create(12, 12, px, "frame");
    sprite.texture->SetLinearFilter(false);
    sprite.rect = {0, 0, 12, 12};
    sprite.border = {4, 4, 4, 4};
    renderer->BeginFrame(Color::black());
    SpriteDraw draw;
    draw.mode = SpriteDrawMode::Sliced;
    draw.quad = {{200, 100}, {200, 60}};
    draw.borderScale = 2;  // borders 8 output pixels
    renderer->DrawSprite(sprite, draw);
    renderer->EndFrame();
    EXPECT_EQ(renderer->ReadPixel(103, 73).g, 0);    // in the corner border
    EXPECT_EQ(renderer->ReadPixel(109, 100).g, 255);  // just inside the 8-pixel border
    EXPECT_EQ(renderer->ReadPixel(200, 75).g, 0);     // top edge keeps its thickness
    EXPECT_EQ(renderer->ReadPixel(200, 79).g, 255);
    EXPECT_EQ(renderer->ReadPixel(296, 100).g, 0);
    EXPECT_EQ(renderer->ReadPixel(99, 100).r, 0);     // nothing outside the quad
}

TEST_F(SoftwareFrame, ClipRectsNestAndPopBack) {
    renderer->BeginFrame(Color::black());
    renderer->PushClipRect({0, 0, 100, 100});
    renderer->PushClipRect({50, 50, 100, 100});  // intersected: 50..100
    renderer->DrawFilledRect({0, 0, 540, 960}, Color::white());
    renderer->PopClipRect();
    renderer->DrawFilledRect({0, 0, 10, 10}, Color{1, 0, 0, 1});
    renderer->PopClipRect();
    renderer->PushClipRect({400, 400, 0, 0});  // empty: hides everything
    renderer->DrawFilledRect({0, 0, 540, 960}, Color{0, 0, 1, 1});
    renderer->PopClipRect();
    renderer->EndFrame();
    EXPECT_EQ(renderer->ReadPixel(75, 75), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(renderer->ReadPixel(25, 25).r, 0);
    EXPECT_EQ(renderer->ReadPixel(120, 120).r, 0);
    EXPECT_EQ(renderer->ReadPixel(5, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(renderer->ReadPixel(300, 300).b, 0);
}

TEST_F(SoftwareFrame, UploadedTexturesAreFreedWithTheirTexture) {
    auto sprite = SolidSprite(2, 2, {255, 0, 0, 255});
    renderer->BeginFrame(Color::black());
    SpriteDraw draw;
    draw.quad = {{10, 10}, {4, 4}};
    renderer->DrawSprite(*sprite, draw);
    renderer->EndFrame();
    EXPECT_EQ(renderer->cachedTextureCount(), 1u);
    sprite.reset();
    for (int i = 0; i < 130; ++i) {
        renderer->BeginFrame(Color::black());
        renderer->EndFrame();
    }
    EXPECT_EQ(renderer->cachedTextureCount(), 0u);
}

TEST_F(SoftwareFrame, SavesThePictureAsPng) {
    testing_support::TempDir dir;
    renderer->BeginFrame(Color{0.2f, 0.5f, 0.3f, 1});
    renderer->EndFrame();
    ASSERT_TRUE(renderer->SavePng(dir.path() / "frame.png"));
    EXPECT_GT(std::filesystem::file_size(dir.path() / "frame.png"), 100u);
    EXPECT_FALSE(renderer->SavePng(dir.path() / "missing" / "frame.png"));
}

TEST(NullRendererTest, RecordsEachFrameAndItsClips) {
    NullRenderer r(720, 1280);
    auto sprite = SolidSprite(2, 2, {255, 255, 255, 255});
    r.BeginFrame(Color::black());
    SpriteDraw draw;
    draw.quad = {{5, 5}, {10, 10}};
    r.DrawSprite(*sprite, draw);
    r.PushClipRect({0, 0, 50, 50});
    r.PushClipRect({25, 25, 50, 50});
    r.DrawFilledRect({0, 0, 10, 10}, Color::white());
    r.PopClipRect();
    r.PopClipRect();
    r.EndFrame();
    ASSERT_EQ(r.drawCallCount(), 2);
    EXPECT_EQ(r.calls()[0].kind, NullRenderer::Kind::Sprite);
    EXPECT_EQ(r.calls()[0].name, "solid");
    EXPECT_FALSE(r.calls()[0].clipped);
    EXPECT_TRUE(r.calls()[1].clipped);
    EXPECT_EQ(r.calls()[1].clip, (Rect{25, 25, 25, 25}));
    EXPECT_EQ(r.frameCount(), 1);
    r.BeginFrame(Color::white());
    EXPECT_EQ(r.drawCallCount(), 0);  // a new frame starts empty
}

TEST(NullRendererTest, UnbalancedPopIsLoggedNotFatal) {
    std::vector<std::string> errors;
    log::SetSink([&](log::Level level, std::string_view text) {
        if (level == log::Level::Error) errors.emplace_back(text);
    });
    NullRenderer r;
    r.BeginFrame(Color::black());
    r.PopClipRect();
    r.PushClipRect({0, 0, 1, 1});
    r.EndFrame();
    log::SetSink({});
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(r.clipDepth(), 0);
}

// A window renderer keeps each frame's draws and carries them out at the
// frame's end: the picture is the one drawing at once gives, and a frame that
// draws what is shown is neither drawn nor presented.
TEST(KeptFrames, DrawTheSamePictureAndSkipAFrameThatChangesNothing) {
    auto felt = SolidSprite(8, 8, {20, 160, 60, 255});
    auto frame = SolidSprite(12, 12, {255, 0, 0, 255}, {4, 4, 4, 4});
    auto draw = [&](SdlRenderer& r, float x) {
        r.BeginFrame(Color::black());
        SpriteDraw tiled;
        tiled.mode = SpriteDrawMode::Tiled;  // tiles clip themselves while replayed
        tiled.quad = {{100, 100}, {200, 200}};
        tiled.tileSize = {16, 16};
        r.DrawSprite(*felt, tiled);
        r.PushClipRect({0, 0, 150, 400});
        SpriteDraw sliced;
        sliced.mode = SpriteDrawMode::Sliced;
        sliced.quad = {{x, 300}, {120, 60}};
        r.DrawSprite(*frame, sliced);
        r.PopClipRect();
        r.DrawFilledRect({10, 380, 30, 10}, Color{0, 0, 1, 1});
        r.EndFrame();
    };
    auto atOnce = SdlRenderer::CreateOffscreen(200, 400);
    auto kept = SdlRenderer::CreateOffscreen(200, 400);
    ASSERT_TRUE(atOnce && kept);
    kept->KeepFrames();

    draw(*atOnce, 100);
    draw(*kept, 100);
    EXPECT_TRUE(kept->presentedLastFrame());
    EXPECT_EQ(kept->ReadPixels(), atOnce->ReadPixels());

    draw(*kept, 100);
    EXPECT_FALSE(kept->presentedLastFrame()) << "nothing changed";
    EXPECT_EQ(kept->presentedFrames(), 1);

    draw(*kept, 90);  // the framed sprite moves
    EXPECT_TRUE(kept->presentedLastFrame());
    EXPECT_LT(kept->lastRedrawnPixels(), 200 * 400) << "only where the sprite was and is";
    draw(*atOnce, 90);
    EXPECT_EQ(kept->ReadPixels(), atOnce->ReadPixels());

    kept->Invalidate();  // the window lost its contents
    draw(*kept, 90);
    EXPECT_TRUE(kept->presentedLastFrame());
    EXPECT_EQ(kept->presentedFrames(), 3);
}

// A frame that changes a few draws is drawn again only over their old and
// new places, under and over draws that did not change (a rotated card, a
// text whose texture is new, a half-transparent veil above both); the picture
// is the one a whole redraw gives. Changes far apart are drawn again each in
// its own area, and a draw added or dropped only where it is; a changed clip,
// or one added, redraws everything.
TEST(KeptFrames, DrawOnlyTheDamagedAreaAndMatchAWholeRedraw) {
    auto felt = SolidSprite(8, 8, {20, 160, 60, 255});
    auto card = SolidSprite(20, 28, {250, 250, 250, 255});
    auto veil = SolidSprite(4, 4, {0, 0, 0, 120});
    auto label = [](Color32 c) { return SolidSprite(30, 12, c)->texture; };
    std::shared_ptr<Texture> text = label({200, 30, 30, 255});
    // A clock drawn a character at a time: ten digits of their own shades.
    std::vector<std::shared_ptr<Texture>> digits;
    for (int d = 0; d < 10; ++d)
        digits.push_back(SolidSprite(9, 14, {static_cast<std::uint8_t>(20 * d), 240, 240, 255})->texture);
    struct Scene {
        float cardX = 60, rotation = 15;
        float clipWidth = 300;
        bool extra = false;
        bool clippedExtra = false;
        int clock = 5654;  // hundredths
    };
    auto draw = [&](SdlRenderer& r, const Scene& scene) {
        r.BeginFrame(Color{0.1f, 0.1f, 0.2f, 1});
        SpriteDraw board;
        board.mode = SpriteDrawMode::Tiled;
        board.quad = {{150, 200}, {300, 400}};
        board.tileSize = {16, 16};
        r.DrawSprite(*felt, board);
        SpriteDraw c;
        c.quad = {{scene.cardX, 120}, {80, 112}};
        c.quad.rotation = scene.rotation;
        r.DrawSprite(*card, c);
        r.PushClipRect({0, 0, scene.clipWidth, 400});
        r.DrawText(*text, {200, 40}, Color::white());
        r.PopClipRect();
        SpriteDraw v;
        v.quad = {{150, 150}, {300, 120}};
        r.DrawSprite(*veil, v);
        if (scene.extra) r.DrawFilledRect({10, 380, 30, 10}, Color{0, 0, 1, 1});
        for (int i = 0, rest = scene.clock; i < 4; ++i, rest /= 10)
            r.DrawText(*digits[static_cast<size_t>(rest % 10)], {250.0f - 10.0f * static_cast<float>(i), 300}, Color::white());
        if (scene.clippedExtra) {
            r.PushClipRect({0, 300, 100, 100});
            r.DrawFilledRect({20, 320, 30, 10}, Color{1, 0, 0, 1});
            r.PopClipRect();
        }
        r.EndFrame();
    };
    auto kept = SdlRenderer::CreateOffscreen(300, 400);
    ASSERT_TRUE(kept);
    kept->KeepFrames();
    // `partial`: at most that many pixels drawn again; 0: the whole picture.
    auto expect = [&](const Scene& scene, long long partial, const char* what) {
        draw(*kept, scene);
        auto whole = SdlRenderer::CreateOffscreen(300, 400);
        draw(*whole, scene);
        EXPECT_EQ(kept->ReadPixels(), whole->ReadPixels()) << what;
        if (partial) EXPECT_LE(kept->lastRedrawnPixels(), partial) << what;
        else EXPECT_EQ(kept->lastRedrawnPixels(), 300 * 400) << what;
    };
    constexpr long long kHalf = 300 * 400 / 2;
    Scene scene;
    expect(scene, 0, "the first frame");
    scene.cardX = 220;
    scene.rotation = 30;
    expect(scene, kHalf, "the rotated card moves away and turns under the veil");
    text = label({30, 30, 200, 255});
    expect(scene, kHalf, "the text gets a new texture");
    scene.clock = 5653;
    expect(scene, 13 * 18, "the clock's last digit changes: only that digit");
    scene.clock = 5649;
    expect(scene, 2 * 13 * 18, "two digits of the clock change");
    scene.extra = true;
    expect(scene, 34 * 14, "a draw is added: only its place");
    // The turned card's places at the top (142 pixels square each, 20 apart),
    // the rectangle's at the bottom: two areas, far less than the box around
    // both, which would be past half the picture.
    scene.cardX = 200;
    scene.extra = false;
    expect(scene, 162 * 142 + 34 * 14, "a card moves and a draw far below it is dropped");
    scene.clippedExtra = true;
    expect(scene, 0, "a clip is added");
    scene.clipWidth = 220;
    expect(scene, 0, "a clip changes");
}

// A texture whose last owner lets go of it after it was drawn and before the
// frame ends (a text's picture the font cache drops mid-frame) is still drawn.
TEST(KeptFrames, ATextureLetGoOfBeforeTheFrameEndsIsStillDrawn) {
    auto kept = SdlRenderer::CreateOffscreen(40, 40);
    ASSERT_TRUE(kept);
    kept->KeepFrames();
    kept->BeginFrame(Color::black());
    {
        std::shared_ptr<Texture> text = SolidSprite(10, 10, {200, 30, 30, 255})->texture;
        kept->DrawText(*text, {5, 5}, Color::white());
    }
    kept->EndFrame();
    const Color32 drawn = kept->ReadPixel(9, 9);
    EXPECT_EQ(drawn.r, 200);
    EXPECT_EQ(drawn.g, 30);
}

// A window renderer keeps its picture (in a target texture copied to the
// window, or in the window's own surface when it draws in software, as here
// on the dummy video driver): after frames drawn only where they changed, the
// window shows what a whole redraw shows.
TEST(KeptFrames, AWindowShowsTheWholePictureAfterADamagedFrame) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("kept", 0, 0, 200, 300, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto onWindow = SdlRenderer::CreateForWindow(window, false);
        ASSERT_TRUE(onWindow);
        auto felt = SolidSprite(8, 8, {20, 160, 60, 255});
        auto card = SolidSprite(20, 28, {250, 250, 250, 255});
        std::vector<std::shared_ptr<Texture>> digits;
        for (int d = 0; d < 10; ++d)
            digits.push_back(SolidSprite(9, 14, {static_cast<std::uint8_t>(20 * d), 240, 240, 255})->texture);
        auto draw = [&](SdlRenderer& r, float x, int clock) {
            r.BeginFrame(Color::black());
            SpriteDraw board;
            board.mode = SpriteDrawMode::Tiled;
            board.quad = {{100, 150}, {200, 300}};
            board.tileSize = {16, 16};
            r.DrawSprite(*felt, board);
            SpriteDraw c;
            c.quad = {{x, 80}, {40, 56}};
            r.DrawSprite(*card, c);
            r.DrawText(*digits[static_cast<size_t>(clock)], {170, 10}, Color::white());
            r.EndFrame();
        };
        // The card goes on moving and the clock ticks; each frame is drawn
        // again only where it changed, and the window shows no stale pixel.
        draw(*onWindow, 40, 0);
        const struct {
            float x;
            int clock;
        } frames[] = {{150, 0}, {150, 1}, {120, 7}, {60, 7}, {61, 8}};
        for (const auto& f : frames) {
            draw(*onWindow, f.x, f.clock);
            EXPECT_LT(onWindow->lastRedrawnPixels(), 200 * 300) << "card at " << f.x << ", clock " << f.clock;
            auto whole = SdlRenderer::CreateOffscreen(200, 300);
            draw(*whole, f.x, f.clock);
            EXPECT_EQ(onWindow->ReadPixels(), whole->ReadPixels()) << "card at " << f.x << ", clock " << f.clock;
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
