/*
 * Turns a resource path into freshly drawn art: either one texture or an atlas of many sprites on
 * a shared page. The path lists decide what exists. HasAtlas and HasTexture search them, and the
 * two Build methods return null for an unlisted path before they choose a drawing routine by
 * prefix or exact name. Atlas images then go through Pack, which lays them out, copies them into
 * one page and records each sprite's rectangle. Nothing is cached here, so each successful Build
 * call draws again.
 */
#include "platform/render/ArtGenerator.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/render/ArtBuilders.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform::render {

namespace {

constexpr std::string_view kCardFrontPrefix = "Atlas/CardFront/card_front_";
constexpr std::string_view kCardBackAtlas = "Atlas/CardBack/card_back";
constexpr std::string_view kThemeBgAtlas = "Atlas/Theme/theme_bg";
constexpr std::string_view kThemeAnimationAtlas = "Atlas/Theme/theme_card_animation";
constexpr std::string_view kCommonUiAtlas = "Atlas/UI/CommonUIAtlas";
constexpr std::string_view kPopupUiAtlas = "Atlas/UI/PopupUIAtlas";
constexpr std::string_view kChallengeUiAtlas = "Atlas/UI/ChallengeUIAtlas";
constexpr std::string_view kOptionUiAtlas = "Atlas/UI/OptionUIAtlas";
constexpr std::string_view kBackgroundPrefix = "Textures/Background/";
constexpr std::string_view kTierPrefix = "Textures/Tier/";
constexpr std::string_view kDailyPrefix = "Textures/Daily/daily_bg_";
constexpr int kPadding = 2;       // transparent pixels between packed sprites
// This is the limit at which Pack starts a new row. The page itself is only as wide as its widest
// row, or wider than this if a single sprite needs it.
constexpr int kPageWidth = 2048;  // atlas texture width; height grows to fit

// substr shortens the count to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Shelf packing: tallest first, rows left to right.
std::shared_ptr<SpriteAtlas> Pack(std::string_view path, std::vector<art::SpriteImage> images) {
    // Sorting indices instead of the images keeps places aligned with images, so the copy and
    // sprite loops below can share the index i. Equal heights keep their drawing order.
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a].bitmap.height() > images[b].bitmap.height(); });
    std::vector<RectInt> places(images.size());
    int x = kPadding, y = kPadding, rowHeight = 0, pageWidth = kPadding;
    for (size_t i : order) {
        const Bitmap& b = images[i].bitmap;
        // With sprites 200 wide, x starts at 2 and grows by 202, so ten fit and leave x at 2022;
        // the eleventh would need 2224 and wraps. The x > kPadding test keeps an oversized sprite
        // from leaving an empty row above it.
        if (x + b.width() + kPadding > kPageWidth && x > kPadding) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        places[i] = {x, y, b.width(), b.height()};
        x += b.width() + kPadding;
        rowHeight = std::max(rowHeight, b.height());
        // x already includes the gap after the sprite, so the page gets its right-hand padding
        // without adding it again.
        pageWidth = std::max(pageWidth, x);
    }
    const int pageHeight = y + rowHeight + kPadding;
    Bitmap page(pageWidth, pageHeight);
    for (size_t i = 0; i < images.size(); ++i) {
        const Bitmap& b = images[i].bitmap;
        for (int yy = 0; yy < b.height(); ++yy)
            std::copy_n(&b.At(0, yy), b.width(), &page.At(places[i].x, places[i].y + yy));
    }
    page.BleedEdges(1);
    auto texture = Texture::FromBitmap(page, std::string(path));
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->path = std::string(path);
    for (size_t i = 0; i < images.size(); ++i) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = images[i].name;
        sprite->texture = texture;
        sprite->rect = places[i];
        sprite->pivot = images[i].pivot;
        sprite->pixelsPerUnit = images[i].pixelsPerUnit;
        sprite->border = images[i].border;
        // Sprites are keyed by name, so names must differ within an atlas: a later duplicate takes
        // the place of the earlier one.
        atlas->sprites[sprite->name] = std::move(sprite);
    }
    return atlas;
}

std::vector<std::string> Prefixed(std::string_view prefix, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(std::string(prefix) + n);
    return out;
}

}  // namespace

ArtGenerator::ArtGenerator(FontLibrary& fonts) : m_fonts(fonts) {}

std::vector<std::string> ArtGenerator::AtlasPaths() const {
    std::vector<std::string> paths;
    for (const auto& style : art::FaceStyles()) paths.push_back(std::string(kCardFrontPrefix) + style.key);
    for (std::string_view p : {kCardBackAtlas, kThemeBgAtlas, kThemeAnimationAtlas, kCommonUiAtlas, kPopupUiAtlas,
                                kChallengeUiAtlas, kOptionUiAtlas})
        paths.emplace_back(p);
    return paths;
}

std::vector<std::string> ArtGenerator::SpriteNames(std::string_view atlasPath) const {
    if (StartsWith(atlasPath, kCardFrontPrefix)) {
        // Unlike BuildAtlas, this makes no HasAtlas check first, so an unknown style key has to be
        // caught here and gives an empty list.
        const art::FaceStyle* style = art::FindFaceStyle(atlasPath.substr(kCardFrontPrefix.size()));
        return style ? art::CardFrontNames(style->skinType) : std::vector<std::string>{};
    }
    if (atlasPath == kCardBackAtlas) return art::CardBackNames();
    if (atlasPath == kThemeBgAtlas) return art::ThemeThumbnailNames();
    if (atlasPath == kThemeAnimationAtlas) return art::CardAnimationThumbnailNames();
    if (atlasPath == kCommonUiAtlas) return art::CommonUiNames();
    if (atlasPath == kPopupUiAtlas) return art::PopupUiNames();
    if (atlasPath == kChallengeUiAtlas) return art::ChallengeUiNames();
    if (atlasPath == kOptionUiAtlas) return art::OptionUiNames();
    return {};
}

std::vector<std::string> ArtGenerator::TexturePaths() const {
    std::vector<std::string> paths;
    for (const auto& key : art::BackgroundKeys()) {
        paths.push_back(std::string(kBackgroundPrefix) + "bg_" + key);
        paths.push_back(std::string(kBackgroundPrefix) + "topbar_" + key);
    }
    for (auto& p : Prefixed(kTierPrefix, art::TierNames())) paths.push_back(std::move(p));
    for (int month = 1; month <= 12; ++month) {
        char name[8];
        // Two digits with a leading zero, so March ends in daily_bg_03; a path ending in
        // daily_bg_3 is not in the list.
        std::snprintf(name, sizeof name, "%02d", month);
        paths.push_back(std::string(kDailyPrefix) + name);
    }
    return paths;
}

bool ArtGenerator::HasAtlas(std::string_view atlasPath) const {
    const auto paths = AtlasPaths();
    return std::find(paths.begin(), paths.end(), atlasPath) != paths.end();
}

bool ArtGenerator::HasTexture(std::string_view resourcePath) const {
    const auto paths = TexturePaths();
    return std::find(paths.begin(), paths.end(), resourcePath) != paths.end();
}

std::shared_ptr<SpriteAtlas> ArtGenerator::BuildAtlas(std::string_view atlasPath) const {
    if (!HasAtlas(atlasPath)) return nullptr;
    std::vector<art::SpriteImage> images;
    if (StartsWith(atlasPath, kCardFrontPrefix)) {
        // The pointer is dereferenced without a test because HasAtlas has passed, so the key is
        // one that FaceStyles lists.
        images = art::DrawCardFronts(*art::FindFaceStyle(atlasPath.substr(kCardFrontPrefix.size())), m_fonts);
    } else if (atlasPath == kCardBackAtlas) {
        images = art::DrawCardBacks();
    } else if (atlasPath == kThemeBgAtlas) {
        images = art::DrawThemeThumbnails();
    } else if (atlasPath == kThemeAnimationAtlas) {
        images = art::DrawCardAnimationThumbnails();
    } else if (atlasPath == kCommonUiAtlas) {
        images = art::DrawCommonUi(m_fonts);
    } else if (atlasPath == kChallengeUiAtlas) {
        images = art::DrawChallengeUi();
    } else if (atlasPath == kOptionUiAtlas) {
        images = art::DrawOptionUi();
    } else {
        // Only the popup atlas gets this far. A path added to AtlasPaths without its own branch
        // here would be drawn as popup art.
        images = art::DrawPopupUi(m_fonts);
    }
    return Pack(atlasPath, std::move(images));
}

std::shared_ptr<Texture> ArtGenerator::BuildTexture(std::string_view resourcePath) const {
    if (!HasTexture(resourcePath)) return nullptr;
    Bitmap bitmap;
    if (StartsWith(resourcePath, kBackgroundPrefix)) {
        const std::string_view name = resourcePath.substr(kBackgroundPrefix.size());
        // The list holds just two kinds of background name, so one that does not start with bg_
        // starts with topbar_; 3 and 7 are the lengths of those prefixes.
        bitmap = StartsWith(name, "bg_") ? art::DrawBackground(name.substr(3)) : art::DrawTopBar(name.substr(7));
    } else if (StartsWith(resourcePath, kTierPrefix)) {
        bitmap = art::DrawTier(resourcePath.substr(kTierPrefix.size()), m_fonts);
    } else {
        // atoi needs a terminated string, which a string_view does not promise, hence the copy. It
        // reads base ten, so 08 gives 8.
        bitmap = art::DrawDailyBackground(std::atoi(std::string(resourcePath.substr(kDailyPrefix.size())).c_str()));
    }
    bitmap.BleedEdges(1);
    return Texture::FromBitmap(bitmap, std::string(resourcePath));
}

}  // namespace platform::render
