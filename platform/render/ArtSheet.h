#pragma once
// A contact sheet of the generated art (card faces of every front skin, backs,
// thumbnails, tiers, month pictures, the UI kit), drawn offscreen with the
// software renderer and written as a PNG. Used for docs/screenshots/art_sheet.png.

#include <filesystem>
#include <string_view>

#include "platform/core/Math.h"

namespace platform::render {

class FontLibrary;
class IRenderer;
class SpriteLibrary;

// Draws one card the way a card view layers it: the blank face, then for a
// face-up card the backdrop, centre picture, rank and suit of the front skin
// (or the wild face), or the back. `suit` is 0 spade, 1 diamond, 2 heart,
// 3 club, 4 wild; `rank` 1..13. `pixelsPerUnit` is the output scale.
void DrawCardFace(IRenderer& renderer, SpriteLibrary& sprites, std::string_view frontAtlas, int skinType, int suit,
                  int rank, Vector2 center, float pixelsPerUnit);
void DrawCardBack(IRenderer& renderer, SpriteLibrary& sprites, std::string_view backName, Vector2 center,
                  float pixelsPerUnit);

// False (logged) when the sheet could not be drawn or written.
bool WriteArtSheet(SpriteLibrary& sprites, FontLibrary& fonts, const std::filesystem::path& path);

}  // namespace platform::render
