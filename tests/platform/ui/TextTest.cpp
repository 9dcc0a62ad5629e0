/*
 * Checks the text widget's measuring, best-fit sizing, truncation and drawing against whatever
 * font is installed, so expectations are mostly ratios between measurements and not fixed sizes. A
 * test builds a canvas and one text on it, reads a baseline, then changes one input at a time and
 * reads again; later steps lean on that baseline, so their order matters. The sizes are asked for
 * directly without stepping a frame. The clock test alone draws, comparing pixels read back from
 * an offscreen renderer.
 */
#include <algorithm>
#include <vector>

#include "UiFixture.h"

#include "platform/render/FontLibrary.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

class TextTest : public UiFixture {
protected:
    // The rectangle is centred on the canvas and has its size before the text is set. The default
    // size of 32 is relied on elsewhere: tests pass 32 to Measure to get the height of a line of
    // this text, and expect 32 back once best fit is switched off.
    Text& MakeText(Canvas& canvas, const std::string& s, Vector2 size, int fontSize = 32) {
        RectTransform& rect = MakeRect(*canvas.rectTransform(), "Text", {0, 0}, size);
        auto& text = rect.gameObject().AddComponent<Text>();
        text.fontSize = fontSize;
        text.SetText(s);
        return text;
    }
    // A skip raised here keeps the test body from running. Without a font there are no glyphs to
    // measure, and the size checks would fail for a reason unrelated to the widget.
    void SetUp() override {
        if (!render::FontLibrary::Instance().available()) GTEST_SKIP() << "no font installed";
    }
};

TEST_F(TextTest, PreferredSizesMeasureTheText) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "Hello", {1000, 400});
    const float hello = text.preferredWidth();
    const float oneLine = text.preferredHeight();
    // Loose floors for five letters at size 32, since the exact width depends on the font.
    EXPECT_GT(hello, 40);
    EXPECT_GT(oneLine, 30);

    text.SetText("Hello, world");
    EXPECT_GT(text.preferredWidth(), hello * 1.5f);
    text.SetText("<color=#ff0000>Hello</color>");
    EXPECT_FLOAT_EQ(text.preferredWidth(), hello) << "colour tags take no room";
    text.SetText("Hello\nHello");
    EXPECT_FLOAT_EQ(text.preferredWidth(), hello);
    EXPECT_NEAR(text.preferredHeight(), 2 * oneLine, 1);
    // Spacing stretches the step from one line to the next and not the first line itself, so two
    // lines come to 1 + 1.5 = 2.5 line heights, not 3.
    text.lineSpacing = 1.5f;
    EXPECT_NEAR(text.preferredHeight(), 2.5f * oneLine, 1);
    // Put back so that the line counts below can again be compared with plain multiples of
    // oneLine.
    text.lineSpacing = 1;

    // Wrapping at the box width adds lines to the height, not to the width.
    RectOf(text).SetSizeDelta({hello * 1.2f, 400});
    // A box 1.2 words wide has room for one "Hello" but not two, so each of the three words gets
    // its own line.
    text.SetText("Hello Hello Hello");
    EXPECT_NEAR(text.preferredHeight(), 3 * oneLine, 1);
    // Overflow switches wrapping off, and the same string in the same narrow box is one line high
    // again.
    text.horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_NEAR(text.preferredHeight(), oneLine, 1);
}

TEST_F(TextTest, MeasuresAreInCanvasUnitsAtAnyScale) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "Scaled text", {1000, 400});
    const float atOne = text.preferredWidth();
    // The canvas has a 720 by 1280 reference, so doubling both sides of the screen gives 1440 /
    // 720 = 2 pixels per unit. The preferred width must stay in units: a result in pixels would be
    // about twice atOne, far outside the 5% allowed.
    Screen::SetSize(1440, 2560);  // scale 2
    // Brings the canvas up to date with the new screen size at once, as no frame is stepped here.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(text.pixelsPerUnit(), 2);
    EXPECT_NEAR(text.preferredWidth(), atOne, atOne * 0.05f);
}

TEST_F(TextTest, BestFitTakesTheLargestSizeThatFits) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "A sentence that needs room", {300, 60});
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = 8;
    text.resizeTextMaxSize = 60;
    // Kept on one line, the sentence is limited by the box's width of 300 as well as by its height
    // of 60.
    text.horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    const int best = text.fontSizeUsedForBestFit();
    // The result has to lie strictly between the limits. At 60 the maximum would have decided it
    // and one size up might well fit; at 8 the minimum might have been returned without fitting.
    ASSERT_GT(best, 8);
    ASSERT_LT(best, 60);
    // Measuring at the chosen size and at the next one brackets the answer: the first must fit
    // within half a unit, the second must break the width or the height.
    const Vector2 at = text.Measure(text.text(), best, 0);
    const Vector2 above = text.Measure(text.text(), best + 1, 0);
    EXPECT_LE(at.x, 300.5f);
    EXPECT_LE(at.y, 60.5f);
    EXPECT_TRUE(above.x > 300.5f || above.y > 60.5f) << "one size up still fits";

    text.SetText("Hi");
    EXPECT_GT(text.fontSizeUsedForBestFit(), best) << "a shorter text grows";
    const int shortText = text.fontSizeUsedForBestFit();
    RectOf(text).SetSizeDelta({150, 30});
    EXPECT_LT(text.fontSizeUsedForBestFit(), shortText) << "a smaller box shrinks the text it kept";
    RectOf(text).SetSizeDelta({300, 60});
    EXPECT_EQ(text.fontSizeUsedForBestFit(), shortText) << "and the box's old size gives the old answer";
    // Two hundred wide letters cannot fit 300 units even at size 8, so the minimum is returned
    // although the text overflows.
    text.SetText(std::string(200, 'W'));
    EXPECT_EQ(text.fontSizeUsedForBestFit(), 8) << "never below the minimum";
    // With best fit off the same call gives the plain fontSize, the 32 set by MakeText.
    text.resizeTextForBestFit = false;
    EXPECT_EQ(text.fontSizeUsedForBestFit(), 32);
}

// A best-fit text drawn again unchanged keeps its size without laying itself
// out anew (the search tries more sizes than the layout cache holds); any
// input of the fit asks again.
TEST_F(TextTest, BestFitIsSearchedOnceUntilSomethingItDependsOnChanges) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "A sentence that needs room", {300, 60});
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = 8;
    text.resizeTextMaxSize = 60;
    const int best = text.fontSizeUsedForBestFit();
    auto& fonts = render::FontLibrary::Instance();
    // Counted after the first search, so only layouts made by the repeated calls below can raise
    // it.
    const size_t layouts = fonts.layoutCount();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(text.fontSizeUsedForBestFit(), best);
        // Asks for the lines as well as the size, so that laying out again for either one shows in
        // the count.
        text.visibleLineCount();
    }
    EXPECT_EQ(fonts.layoutCount(), layouts) << "an unchanged text was laid out again";

    RectOf(text).SetSizeDelta({600, 120});
    EXPECT_GT(text.fontSizeUsedForBestFit(), best) << "a larger box fits a larger size";
    RectOf(text).SetSizeDelta({300, 60});
    EXPECT_EQ(text.fontSizeUsedForBestFit(), best);
    // The old best fits, so anything smaller does too and the lowered maximum becomes the answer.
    // A size remembered from before the change would still say best.
    text.resizeTextMaxSize = best - 2;
    EXPECT_EQ(text.fontSizeUsedForBestFit(), best - 2) << "a lower maximum is heard";
    // The maximum is restored first, leaving the style as the only difference from the state that
    // gave best.
    text.resizeTextMaxSize = 60;
    text.fontStyle = Text::FontStyle::Bold;
    // Equality is allowed because sizes are whole numbers, and slightly wider letters may still
    // fit at the same one.
    EXPECT_LE(text.fontSizeUsedForBestFit(), best) << "bold is wider";
    text.fontStyle = Text::FontStyle::Normal;
    text.SetText("Hi");
    EXPECT_GT(text.fontSizeUsedForBestFit(), best) << "a shorter text grows";
}

// A clock drawn a character at a time reads as the same text drawn whole:
// the same ink in the same place at its best fit, give or take the few
// pixels kerning moves its characters drawn whole; and as its last digit changes the other characters stay where they
// are, so only that digit's place changes on screen.
TEST_F(TextTest, AClockDrawnACharacterAtATimeShowsTheTextDrawnWhole) {
    auto renderer = render::SdlRenderer::CreateOffscreen(720, 1280);
    ASSERT_NE(renderer, nullptr);
    Canvas& canvas = MakeCanvas("Canvas");
    Text& clock = MakeText(canvas, "12.34", {200, 60}, 40);
    clock.SetColor(Color::white());
    clock.fontStyle = Text::FontStyle::Bold;
    clock.alignment = TextAnchor::MiddleCenter;
    clock.resizeTextForBestFit = true;
    clock.resizeTextMinSize = 20;
    clock.resizeTextMaxSize = 40;
    DrawPass pass(*renderer);
    // The inked columns and rows of the clock's box, and the picture.
    struct Ink {
        // The edges start outside the picture on the wrong sides, so the first inked pixel
        // replaces them all. With no ink, right stays at -1, below left, and the assertion after
        // the first draw fails.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        std::vector<std::uint8_t> pixels;
    };
    // Draws a frame and scans columns 240 to 479 and rows 600 to 679. The clock's 200 by 60 box,
    // centred at (360, 640), covers 260 to 460 and 610 to 670, which leaves a margin for ink that
    // strays outside it. Pixels are four bytes each in rows of 720, and the first byte is enough
    // to find white text.
    auto draw = [&] {
        pass.DrawFrame();
        Ink ink;
        ink.pixels = renderer->ReadPixels();
        for (int y = 600; y < 680; ++y)
            for (int x = 240; x < 480; ++x)
                if (ink.pixels[(static_cast<size_t>(y) * 720 + x) * 4] > 128) {
                    ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    };
    const Ink whole = draw();
    ASSERT_GT(whole.right, whole.left) << "the clock is drawn";
    // The one setting changed between the two pictures, so any difference in the ink comes from
    // it.
    clock.drawCharactersApart = true;
    const Ink apart = draw();
    EXPECT_NEAR(apart.left, whole.left, 3);
    EXPECT_NEAR(apart.right, whole.right, 3);
    EXPECT_NEAR(apart.top, whole.top, 3);
    EXPECT_NEAR(apart.bottom, whole.bottom, 3);
    EXPECT_EQ(clock.fontSizeUsedForBestFit(), 40);

    clock.SetText("12.39");
    const Ink ticked = draw();
    // Will hold the leftmost column that differs between "12.34" and "12.39", both drawn a
    // character at a time.
    int changedLeft = 1 << 20;
    for (int y = 600; y < 680; ++y)
        for (int x = 240; x < 480; ++x) {
            const size_t at = (static_cast<size_t>(y) * 720 + x) * 4;
            if (ticked.pixels[at] != apart.pixels[at]) changedLeft = std::min(changedLeft, x);
        }
    // With ink from column 300 to 420, for instance, the first change would have to lie right of
    // 300 + 120 * 3 / 4 = 390, in the last digit's place.
    EXPECT_GT(changedLeft, apart.left + (apart.right - apart.left) * 3 / 4) << "only the last digit's place changes";
}

TEST_F(TextTest, TruncateDropsLinesThatDoNotFit) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "one\ntwo\nthree", {400, 10});
    // The line height is measured first, so that the boxes below can be sized in lines whatever
    // the font.
    const float line = text.Measure("one", 32, 0).y;
    // Two and a half lines of room show two: a line that fits only in part is dropped whole. By
    // the same rule half a line of room shows none, not even the first.
    RectOf(text).SetSizeDelta({400, line * 2.5f});
    EXPECT_EQ(text.visibleLineCount(), 2);
    RectOf(text).SetSizeDelta({400, line * 0.5f});
    EXPECT_EQ(text.visibleLineCount(), 0);
    // The box is still half a line tall, but with vertical overflow its height no longer limits
    // the lines.
    text.verticalOverflow = Text::VerticalWrapMode::Overflow;
    EXPECT_EQ(text.visibleLineCount(), 3);
}

TEST_F(TextTest, SingleLineMeasureIgnoresTheBoxWidth) {
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeText(canvas, "Stage 12 cleared with a combo", {50, 50});
    const Vector2 line = text.MeasureSingleLine();
    // The box is 50 wide, so a width above 150 shows that the line was not wrapped to it; the
    // height must equal that of a single letter's line.
    EXPECT_GT(line.x, 50 * 3);
    EXPECT_NEAR(line.y, text.Measure("x", 32, 0).y, 0.01f);
}

}  // namespace
}  // namespace uitest
