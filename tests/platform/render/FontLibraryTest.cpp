/*
 * Checks text measuring, line layout and rendering with real fonts, and the fallback without them.
 * Measure, Layout and Render are compared with each other, since exact pixel sizes depend on the
 * installed fonts. Assertions therefore use ratios and small tolerances, and tests that need a
 * missing font are skipped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/FontLibrary.h"
#include "platform/render/Texture.h"

using namespace platform;
using namespace platform::render;

namespace {

// Googletest builds a new fixture for each test, so every test starts with its own FontLibrary and
// an empty text cache. A skip in SetUp also keeps the test body from running.
class FontLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fonts.available()) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TextStyle Style(int size = 32) {
        TextStyle s;
        s.size = size;
        return s;
    }
    FontLibrary fonts;
};

}  // namespace

TEST_F(FontLibraryTest, MeasuresGrowWithTextAndSize) {
    const Vector2 short1 = fonts.Measure("Score", Style());
    const Vector2 long1 = fonts.Measure("Score 12345", Style());
    const Vector2 big = fonts.Measure("Score", Style(64));
    EXPECT_GT(short1.x, 0);
    EXPECT_GT(long1.x, short1.x);
    EXPECT_NEAR(long1.y, short1.y, 0.01f);  // one line either way
    // Doubling the size should about double both measures; 1.8 leaves room for rounding.
    EXPECT_GT(big.x, short1.x * 1.8f);
    EXPECT_GT(big.y, short1.y * 1.8f);
    TextStyle bold = Style();
    bold.weight = FontWeight::Bold;
    EXPECT_GT(fonts.Measure("Score", bold).x, short1.x);
}

TEST_F(FontLibraryTest, ColourTagsTakeNoWidth) {
    // Runs are measured apart, so kerning across a tag may shift a pixel.
    EXPECT_NEAR(fonts.Measure("ab<color=#ff0000>cd</color>", Style()).x, fonts.Measure("abcd", Style()).x, 1.5f);
    // With rich text off, the tags count as ordinary characters and widen the line.
    TextStyle raw = Style();
    raw.richText = false;
    EXPECT_GT(fonts.Measure("ab<color=#ff0000>cd</color>", raw).x, fonts.Measure("abcd", raw).x);
}

TEST_F(FontLibraryTest, KoreanUsesTheCjkFont) {
    if (!fonts.cjkAvailable()) GTEST_SKIP() << "Noto Sans CJK is not installed";
    const TextLayout layout = fonts.Layout("최고 점수", Style());
    EXPECT_TRUE(layout.cjk);
    EXPECT_GT(layout.width, 0);
    EXPECT_FALSE(fonts.Layout("Best score", Style()).cjk);
    auto texture = fonts.Render("최고 점수", Style());
    ASSERT_TRUE(texture);
    int inked = 0;
    // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits alpha
    // alone. Each comparison adds 0 or 1.
    for (size_t i = 3; i < texture->pixels().size(); i += 4) inked += texture->pixels()[i] > 128;
    EXPECT_GT(inked, 50);  // glyphs drawn, not empty boxes of a font without them
}

TEST_F(FontLibraryTest, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const float oneLine = fonts.Measure(text, Style()).x;
    // Two lines of this width hold about 80% of the text, so at least three are needed.
    const float maxWidth = oneLine / 2.5f;
    const TextLayout layout = fonts.Layout(text, Style(), maxWidth);
    ASSERT_GE(layout.lines.size(), 3u);
    std::string joined;
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, maxWidth + 0.5f);
        ASSERT_FALSE(line.runs.empty());
        EXPECT_NE(line.runs.front().text.front(), ' ');  // wrapped lines start at a word
        // Untagged text should give one run per line. The space dropped at each break is put back
        // here, which also leaves one after the last word, hence the extra space in the comparison
        // below.
        joined += line.runs.front().text + " ";
    }
    EXPECT_EQ(joined, text + " ");
    EXPECT_FLOAT_EQ(layout.height, layout.lineHeight * layout.lines.size());
}

TEST_F(FontLibraryTest, BreaksLinesAtNewlinesAndLongWordsBetweenCharacters) {
    const TextLayout lines = fonts.Layout("one\n\nthree", Style());
    ASSERT_EQ(lines.lines.size(), 3u);
    // The empty line between the two newlines is kept, with no width.
    EXPECT_EQ(lines.lines[1].width, 0);
    // Room for exactly three letters, so nine without a space must break into three lines.
    const float narrow = fonts.Measure("WWW", Style()).x;
    const TextLayout word = fonts.Layout("WWWWWWWWW", Style(), narrow);
    EXPECT_EQ(word.lines.size(), 3u);
    for (const auto& line : word.lines) EXPECT_LE(line.width, narrow + 0.5f);
}

TEST_F(FontLibraryTest, RenderMatchesMeasureAndBakesRunColours) {
    const TextStyle style = Style(40);
    const std::string text = "<color=#ff0000>RR</color>GG";
    const Vector2 size = fonts.Measure(text, style);
    auto texture = fonts.Render(text, style);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), static_cast<int>(std::ceil(size.x)));
    EXPECT_EQ(texture->height(), static_cast<int>(std::ceil(size.y)));
    int red = 0, white = 0;
    const auto& px = texture->pixels();
    for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x) {
            // Rows are stored one after another: in a texture 100 wide, x = 3, y = 2 starts at
            // byte (2 * 100 + 3) * 4 = 812.
            const size_t i = (static_cast<size_t>(y) * texture->width() + x) * 4;
            // Leaves out the background and the faint pixels at glyph edges, so only solid ink is
            // counted.
            if (px[i + 3] < 200) continue;
            const bool left = x < texture->width() / 2;
            // Adding the flag counts red only in the left half, under the tagged letters; white
            // counts only in the right half.
            if (px[i] > 200 && px[i + 1] < 60) red += left;
            if (px[i] > 200 && px[i + 1] > 200) white += !left;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
    EXPECT_EQ(fonts.Render("", style), nullptr);
}

TEST_F(FontLibraryTest, RenderCacheIsBoundedAndKeepsRecentTexts) {
    auto first = fonts.Render("cached", Style());
    EXPECT_EQ(fonts.Render("cached", Style()), first);
    TextStyle other = Style();
    other.color = Color{1, 0, 0, 1};
    EXPECT_NE(fonts.Render("cached", other), first);  // colour is part of the key
    // These texts alone outnumber the cache's capacity by 20, so both "cached" entries, last used
    // before the loop, are pushed out. A small size keeps the many renders cheap.
    for (size_t i = 0; i < FontLibrary::kTextCacheCapacity + 20; ++i) fonts.Render("t" + std::to_string(i), Style(12));
    EXPECT_EQ(fonts.cachedTextCount(), FontLibrary::kTextCacheCapacity);
    EXPECT_NE(fonts.Render("cached", Style()), first);  // evicted, drawn again
}

// Uses plain TEST, not the fixture, so it also runs where no font is installed. Layout code can
// still rely on sizes above zero, but callers of Render must expect null.
TEST(FontLibraryWithoutFonts, EstimatesSizesAndDrawsNothing) {
    FontLibrary fonts(FontFiles{});
    EXPECT_FALSE(fonts.available());
    TextStyle style;
    const Vector2 size = fonts.Measure("hello", style);
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    EXPECT_EQ(fonts.Render("hello", style), nullptr);
}
