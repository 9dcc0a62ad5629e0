/*
 * Composes playing cards from layered sprites and draws a contact sheet of the generated art,
 * saved as a PNG. WriteArtSheet opens an offscreen renderer, lays sections out from top to bottom
 * with a running y, and saves once the frame has ended. Sprites are looked up by name and skipped
 * when not found, so a gap on the sheet, not a failed call, shows that a picture is absent. Card
 * layers are placed by their pivots on a shared centre, while most other pictures are fitted or
 * stretched into boxes.
 */
#include "platform/render/ArtSheet.h"

#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/ArtBuilders.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"

namespace platform::render {

namespace {

constexpr int kSheetW = 1800;
// The height is fixed, but y grows by 214 for each row of two front skins. With four rows the last
// section starts at 2436 and ends at 2502; a fifth row would push it past the bottom.
constexpr int kSheetH = 2580;
// Indexed by suit number in the order of the Suit enum. The words are parts of sprite names, so
// they must match the names in the atlases.
constexpr const char* kSuitWords[] = {"spade", "dia", "heart", "club"};

// Draws a sprite whose pivot sits at `at` (output pixels), `ppu` output
// pixels per world unit.
void DrawAtPivot(IRenderer& r, const Sprite& sprite, Vector2 at, float ppu) {
    const Vector2 size = sprite.size();
    const Vector2 offset = sprite.CenterOffset();
    SpriteDraw draw;
    // Sprite offsets count y upward and output pixels count it downward, hence the minus. An
    // offset of 0.2 units at 120 pixels per unit puts the centre 24 pixels above the pivot.
    draw.quad.center = {at.x + offset.x * ppu, at.y - offset.y * ppu};
    draw.quad.size = {size.x * ppu, size.y * ppu};
    r.DrawSprite(sprite, draw);
}

// A name that yields no sprite draws nothing, so one absent layer does not stop the rest of a
// card.
void DrawNamed(IRenderer& r, SpriteLibrary& lib, std::string_view atlas, const std::string& name, Vector2 at, float ppu) {
    if (auto sprite = lib.GetSprite(atlas, name)) DrawAtPivot(r, *sprite, at, ppu);
}

// A sprite fitted into a box (keeping proportions), or stretched to it when sliced.
void DrawFitted(IRenderer& r, const Sprite& sprite, Rect box, bool sliced = false) {
    SpriteDraw draw;
    draw.quad.center = {box.x + box.width * 0.5f, box.y + box.height * 0.5f};
    if (sliced) {
        draw.mode = SpriteDrawMode::Sliced;
        draw.quad.size = {box.width, box.height};
        draw.borderScale = 0.6f;
    } else {
        // The smaller ratio makes both sides fit. A 1040 x 300 sprite in a 520 x 190 box gives 0.5
        // and 0.63, so it is drawn at 520 x 150. Small sprites are enlarged by the same rule.
        const float k = std::min(box.width / sprite.rect.width, box.height / sprite.rect.height);
        draw.quad.size = {sprite.rect.width * k, sprite.rect.height * k};
    }
    r.DrawSprite(sprite, draw);
}

void Label(IRenderer& r, FontLibrary& fonts, std::string_view text, Vector2 at, int size = 22) {
    TextStyle style;
    style.size = size;
    style.weight = FontWeight::Bold;
    // The colour is set when the text is rendered, so the texture is then drawn with a white tint.
    style.color = Color{1, 1, 1, 0.92f};
    if (auto texture = fonts.Render(text, style)) r.DrawText(*texture, at, Color::white());
}

}  // namespace

// Layers go from back to front: card, backdrop, main picture, small suit, then number. They share
// one centre, and each sprite's own pivot moves it to its place. Suit must be 0 to 4, where 4 is
// the wild card and ignores rank; ranks run from 1 for the ace to 13 for the king.
void DrawCardFace(IRenderer& r, SpriteLibrary& lib, std::string_view atlas, int skinType, int suit, int rank,
                  Vector2 center, float ppu) {
    DrawNamed(r, lib, atlas, "card_bg", center, ppu);
    if (suit == 4) {
        DrawNamed(r, lib, atlas, "card_wild", center, ppu);
        return;
    }
    const std::string suitWord = kSuitWords[suit];
    const std::string colour = (suit == 1 || suit == 2) ? "red" : "black";
    char num[12];
    // Number sprites count from zero, so an ace gives "00" and a king "12".
    std::snprintf(num, sizeof num, "%02d", rank - 1);
    const char* court = rank == 11 ? "J" : rank == 12 ? "Q" : rank == 13 ? "K" : nullptr;
    std::string main, backdrop;
    // Types 1 and 4 show a large number for every rank, type 2 a large suit or court picture, and
    // type 3 a court picture or a number over a suit backdrop. With type 3, the seven of hearts
    // uses card_bg_L_heart and card_red_L_num06, while the queen uses card_heart_L_Q with no
    // backdrop. Any other type leaves both names empty and shows just the small suit and number.
    if (skinType == 1 || skinType == 4 || (skinType == 3 && !court)) main = "card_" + colour + "_L_num" + num;
    if (skinType == 2) main = court ? "card_" + suitWord + "_L_" + court : "card_" + suitWord + "_L";
    if (skinType == 3 && court) main = "card_" + suitWord + "_L_" + court;
    if (skinType == 3 && !court) backdrop = "card_bg_L_" + suitWord;
    if (skinType == 4) backdrop = "card_bg_L_" + colour;
    if (!backdrop.empty()) DrawNamed(r, lib, atlas, backdrop, center, ppu);
    if (!main.empty()) DrawNamed(r, lib, atlas, main, center, ppu);
    DrawNamed(r, lib, atlas, "card_" + suitWord + "_s", center, ppu);
    DrawNamed(r, lib, atlas, "card_" + colour + "_num" + num, center, ppu);
}

void DrawCardBack(IRenderer& r, SpriteLibrary& lib, std::string_view backName, Vector2 center, float ppu) {
    DrawNamed(r, lib, "Atlas/CardBack/card_back", std::string(backName), center, ppu);
}

// Returns false when no renderer can be made or the file cannot be saved. Absent sprites do not
// count as failure.
bool WriteArtSheet(SpriteLibrary& lib, FontLibrary& fonts, const std::filesystem::path& path) {
    auto renderer = SdlRenderer::CreateOffscreen(kSheetW, kSheetH);
    if (!renderer) return false;
    IRenderer& r = *renderer;
    r.BeginFrame(Color{0.1f, 0.3f, 0.18f, 1});
    // The felt is repeated over the whole sheet; without it the clear colour above serves as the
    // background.
    if (auto felt = lib.GetTextureSprite("Textures/Background/bg_felt_green")) {
        SpriteDraw draw;
        draw.mode = SpriteDrawMode::Tiled;
        draw.quad = {{kSheetW * 0.5f, kSheetH * 0.5f}, {kSheetW, kSheetH}};
        draw.tileSize = {256, 256};
        r.DrawSprite(*felt, draw);
    }
    if (auto logo = lib.GetSprite("logo_title")) DrawFitted(r, *logo, {kSheetW * 0.5f - 260, 10, 520, 190});

    // Front skins, two to a row: A, 7, 10, J, Q, K in turning suits, and the wild card.
    const float cardPpu = 120;  // a card 120 x 168 pixels
    const int ranks[] = {1, 7, 10, 11, 12, 13};
    const auto& styles = art::FaceStyles();
    float y = 230;
    for (size_t i = 0; i < styles.size(); ++i) {
        const float x0 = (i % 2) ? 915.0f : 15.0f;
        // Two skins share a row, so y moves on at even indices, except the first, which keeps the
        // starting height.
        if (i % 2 == 0 && i > 0) y += 214;
        const std::string atlas = "Atlas/CardFront/card_front_" + styles[i].key;
        Label(r, fonts, styles[i].key, {x0 + 4, y});
        for (int k = 0; k < 7; ++k) {
            // Cards 120 wide at steps of 126 leave gaps of 6. A centre at y + 116 puts the card's
            // top at y + 32, below the label.
            const Vector2 c{x0 + 62 + k * 126.0f, y + 116};
            if (auto shadow = lib.GetSprite("card_shadow")) DrawAtPivot(r, *shadow, {c.x, c.y + 3}, cardPpu);
            // The seventh column is the wild card. Testing k == 6 before reading ranks[k] matters,
            // as the array has six entries. The others get suits 2, 3, 0, 1, 2, 3.
            DrawCardFace(r, lib, atlas, styles[i].skinType, k == 6 ? 4 : (k + 2) % 4, k == 6 ? 1 : ranks[k], c, cardPpu);
        }
    }
    // Backs and their shop tiles.
    y += 214;
    Label(r, fonts, "card backs", {19, y});
    const char* backs[] = {"classic_blue", "classic_red", "forest", "starry", "sunset", "dragon", "golden"};
    for (int k = 0; k < 7; ++k) {
        const Vector2 c{77 + k * 126.0f, y + 116};
        // The shadow is drawn first and 3 pixels lower, so it shows beneath the card.
        if (auto shadow = lib.GetSprite("card_shadow")) DrawAtPivot(r, *shadow, {c.x, c.y + 3}, cardPpu);
        DrawCardBack(r, lib, std::string("card_back_") + backs[k], c, cardPpu);
        if (auto tile = lib.GetSprite(std::string("card_back_") + backs[k] + "_bg"))
            DrawFitted(r, *tile, {930 + k * 124.0f, y + 60, 110, 110});
    }
    // Theme thumbnails and card-animation thumbnails.
    y += 214;
    Label(r, fonts, "themes and card animations", {19, y});
    // Shared by both thumbnail loops, so the card animations continue the row where the themes
    // stop.
    int slot = 0;
    for (const auto& name : art::ThemeThumbnailNames()) {
        const Rect box{15 + 150.0f * slot++, y + 34, 136, 136};
        // Tint-overlay thumbnails are shown over their tinted base, as the shop shows them.
        const bool ocean = name == "thumb_bg_ocean", sakura = name == "thumb_bg_sakura";
        if (ocean || sakura)
            if (auto base = lib.GetSprite("panel")) {
                SpriteDraw draw;
                draw.mode = SpriteDrawMode::Sliced;
                draw.borderScale = 0.5f;
                draw.quad = {{box.x + box.width * 0.5f, box.y + box.height * 0.5f}, {box.width, box.height}};
                draw.color = ocean ? Color{0x5D / 255.0f, 0xAD / 255.0f, 0xE2 / 255.0f, 1} : Color{0xF1 / 255.0f, 0xA7 / 255.0f, 0xC1 / 255.0f, 1};
                r.DrawSprite(*base, draw);
            }
        if (auto s = lib.GetSprite(name)) DrawFitted(r, *s, box);
    }
    for (const auto& name : art::CardAnimationThumbnailNames())
        if (auto s = lib.GetSprite(name)) DrawFitted(r, *s, {15 + 150.0f * slot++, y + 34, 136, 136});
    // Tiers.
    y += 186;
    Label(r, fonts, "tiers", {19, y});
    slot = 0;
    for (const auto& name : art::TierNames()) {
        if (auto t = lib.GetTextureSprite("Textures/Tier/" + name))
            DrawFitted(r, *t, {15 + 110.0f * (slot % 16), y + 32 + 126.0f * (slot / 16), 100, 120});
        // Counted even when the texture is absent, so every tier keeps its own cell, 16 to a row.
        // Slot 17 lands in column 1 of the second row, at x = 125 and y + 158.
        ++slot;
    }
    // Month pictures.
    y += 290;
    Label(r, fonts, "daily months", {19, y});
    for (int m = 1; m <= 12; ++m) {
        char path[40];
        std::snprintf(path, sizeof path, "Textures/Daily/daily_bg_%02d", m);
        // Twelve pictures fit one row: December starts at x = 1643 and ends at 1783, inside the
        // sheet's 1800.
        if (auto t = lib.GetTextureSprite(path)) DrawFitted(r, *t, {15 + 148.0f * (m - 1), y + 32, 140, 249});
    }
    // The UI kit: sliced pieces at working sizes, then icons and battle pictures.
    y += 300;
    Label(r, fonts, "ui kit", {19, y});
    float x = 15;
    for (const char* b : {"btn_green", "btn_blue", "btn_red", "btn_grey"}) {
        if (auto s = lib.GetSprite(b)) DrawFitted(r, *s, {x, y + 36, 200, 64}, true);
        Label(r, fonts, "Button", {x + 60, y + 50}, 22);
        x += 214;
    }
    for (const char* t : {"toggle_on", "toggle_off"}) {
        if (auto s = lib.GetSprite(t)) DrawFitted(r, *s, {x, y + 40, 90, 48});
        x += 100;
    }
    if (auto s = lib.GetSprite("slider_bar")) DrawFitted(r, *s, {x, y + 56, 200, 18}, true);
    if (auto s = lib.GetSprite("slider_fill")) DrawFitted(r, *s, {x, y + 56, 120, 18}, true);
    // Drawn last so that it lies on top. Its middle, x + 121, falls at the end of the 120 pixel
    // fill, and it is centred on the bar's height.
    if (auto s = lib.GetSprite("slider_handle")) DrawFitted(r, *s, {x + 100, y + 44, 42, 42});
    x += 224;
    if (auto s = lib.GetSprite("progress_bg")) DrawFitted(r, *s, {x, y + 52, 220, 26}, true);
    // Inset by 2 pixels at the left, top and bottom so the background shows as a rim.
    if (auto s = lib.GetSprite("progress_fill")) DrawFitted(r, *s, {x + 2, y + 54, 150, 22}, true);
    x += 236;
    if (auto s = lib.GetSprite("badge")) DrawFitted(r, *s, {x, y + 44, 40, 40}, true);
    Label(r, fonts, "3", {x + 13, y + 50}, 22);
    y += 110;
    x = 15;
    if (auto s = lib.GetSprite("popup_frame")) DrawFitted(r, *s, {x, y, 300, 220}, true);
    Label(r, fonts, "<color=#2e7d4f>Popup</color>", {x + 110, y + 40});
    if (auto s = lib.GetSprite("panel")) DrawFitted(r, *s, {x + 320, y, 200, 140}, true);
    if (auto s = lib.GetSprite("panel_dark")) DrawFitted(r, *s, {x + 320, y + 150, 200, 70}, true);
    Label(r, fonts, "Toast <color=#ffd54f>text</color>", {x + 350, y + 170});
    x += 540;
    int n = 0;
    for (const auto& name : art::CommonUiNames()) {
        // Searching backward from position 0 can match only at the start of the name, so this
        // keeps names that begin with icon_.
        if (name.rfind("icon_", 0) != 0) continue;
        if (auto s = lib.GetSprite(name)) DrawFitted(r, *s, {x + 76.0f * (n % 16), y + 4 + 78.0f * (n / 16), 68, 68});
        // Skipped names do not reach this count, but icons whose sprite is absent do, so they
        // leave an empty cell.
        ++n;
    }
    // Battle medals, result banners and rank badges.
    y += 250;
    x = 15;
    for (const auto& name : art::PopupUiNames()) {
        if (auto s = lib.GetSprite(name)) {
            // Result pictures get a wide box unless their name contains "num"; those and the
            // remaining pictures share the narrow one.
            const bool banner = name.find("result_") != std::string::npos && name.find("num") == std::string::npos;
            const Rect box = banner ? Rect{x, y, 180, 66} : Rect{x, y, 72, 66};
            DrawFitted(r, *s, box);
            // Advances by the box's width, not the fitted picture's, and only for sprites found,
            // so this row closes up without gaps.
            x += box.width + 8;
        }
    }
    // The frame must be finished before its pixels are saved.
    r.EndFrame();
    return renderer->SavePng(path);
}

}  // namespace platform::render
