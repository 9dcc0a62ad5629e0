#pragma once
// The art generator's parts, one per kind of picture. Each gives the names it
// draws and draws them; ArtGenerator ties them to resource paths.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/ArtPaint.h"

namespace platform::render {

class FontLibrary;

namespace art {

// Card fronts: the look of one front skin.
struct FaceStyle {
    std::string key;  // "classic", "neon", ...
    int skinType = 1;
    Color paper, paperBottom, edge;
    Color red, black;
    Color accent;           // gold trim, frames
    bool glow = false;      // neon ranks and pips
    bool engraved = false;  // hatching over pips and portraits
    bool ornate = false;    // double frames and corner dots on panels and portraits
    float edgeWidth = 2.0f;
};
const std::vector<FaceStyle>& FaceStyles();
const FaceStyle* FindFaceStyle(std::string_view key);
std::vector<std::string> CardFrontNames(int skinType);
std::vector<SpriteImage> DrawCardFronts(const FaceStyle& style, FontLibrary& fonts);

// Card backs: "card_back_<key>" and its shop tile "card_back_<key>_bg".
std::vector<std::string> CardBackNames();
std::vector<SpriteImage> DrawCardBacks();

// Board backgrounds ("bg_<key>", "topbar_<key>") and their shop thumbnails.
std::vector<std::string> BackgroundKeys();
Bitmap DrawBackground(std::string_view key);
Bitmap DrawTopBar(std::string_view key);
std::vector<std::string> ThemeThumbnailNames();
std::vector<SpriteImage> DrawThemeThumbnails();
std::vector<std::string> CardAnimationThumbnailNames();
std::vector<SpriteImage> DrawCardAnimationThumbnails();

// Tier emblems "tier_<rank>_<step>" and daily month pictures "daily_bg_MM".
std::vector<std::string> TierNames();
Bitmap DrawTier(std::string_view name, FontLibrary& fonts);
Bitmap DrawDailyBackground(int month);

// The UI kit and the battle pictures.
std::vector<std::string> CommonUiNames();
std::vector<SpriteImage> DrawCommonUi(FontLibrary& fonts);
std::vector<std::string> PopupUiNames();
std::vector<SpriteImage> DrawPopupUi(FontLibrary& fonts);
// The level-challenge and daily-challenge screens' pictures.
std::vector<std::string> ChallengeUiNames();
std::vector<SpriteImage> DrawChallengeUi();
// The options screens' flags, score-row backgrounds and language mark.
std::vector<std::string> OptionUiNames();
std::vector<SpriteImage> DrawOptionUi();

}  // namespace art
}  // namespace platform::render
