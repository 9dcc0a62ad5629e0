#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/ArtSheet.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SpriteLibrary.h"

using namespace platform::render;

// Writes the contact sheet of all generated art to the path in
// LUMO_WRITE_ART_SHEET (docs/screenshots/art_sheet.png is made this way):
//   LUMO_WRITE_ART_SHEET=$PWD/docs/screenshots/art_sheet.png test_platform_render --gtest_filter=ArtSheet.*
// Drawing every atlas takes a few seconds, so ordinary runs skip it.
TEST(ArtSheet, WritesAPng) {
    const char* target = std::getenv("LUMO_WRITE_ART_SHEET");
    if (!target || !*target) GTEST_SKIP() << "set LUMO_WRITE_ART_SHEET to a PNG path to write the art sheet";
    FontLibrary fonts;
    SpriteLibrary sprites(fonts);
    const std::filesystem::path path(target);
    ASSERT_TRUE(WriteArtSheet(sprites, fonts, path));
    EXPECT_GT(std::filesystem::file_size(path), 100000u);
}
