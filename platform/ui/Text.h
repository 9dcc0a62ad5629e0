#pragma once
// A text drawn in the rectangle: font size in canvas units (rendered at that
// size times the canvas scale, so it stays crisp), nine-way alignment, lines
// wrapped at the rectangle's width or running past it, lines that do not fit
// the height dropped or kept, best fit (the largest size between the minimum
// and the maximum at which the text fits the rectangle), line spacing, and
// "<color=#rrggbb>...</color>" tags (also #rrggbbaa, quoted values and a few
// colour names) when rich text is on.
//
// Measurements are in canvas units: preferredWidth is the widest line with no
// wrapping; preferredHeight the height of the lines wrapped at the current
// width (when wrapping) at the font size, best fit not applied.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/TextAnchor.h"

namespace platform {

namespace render {
struct TextLayout;
struct TextStyle;
}  // namespace render

class Text : public Graphic, public ILayoutElement {
public:
    enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
    enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

    Text();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Kept for the screens that name one; the face is chosen by the style and
    // by the script of the text (Latin or Korean).
    std::string font = "DejaVu Sans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    // A one-line text of plain ASCII drawn a character at a time, each from
    // its own cached picture, sized and placed as if every digit were a
    // nought: for a value that changes every frame (a clock), which then
    // makes no new picture and redraws only the digits that changed. Kerning
    // between its characters is not applied.
    bool drawCharactersApart = false;

    // Output pixels per canvas unit (the canvas's scale factor).
    float pixelsPerUnit() const;
    float preferredWidth() const;
    float preferredHeight() const;
    // The text on one line at the font size: preferred width and height.
    Vector2 MeasureSingleLine() const;
    // Any text with this text's settings at a size, wrapped at wrapWidth
    // canvas units (0: no wrapping).
    Vector2 Measure(std::string_view text, int size, float wrapWidth) const;
    // The size drawn: fontSize, or the best fit's choice.
    int fontSizeUsedForBestFit() const;
    // Lines drawn at the current size and width (after truncation).
    int visibleLineCount() const;

    float preferredSize(int axis) const override { return axis == 0 ? preferredWidth() : preferredHeight(); }
    float minSize(int axis) const override { (void)axis; return 0; }

    void Draw(UiPainter& painter, float groupAlpha) const override;

private:
    render::TextStyle StyleAt(int size) const;
    // Layout in output pixels of the text at a size (canvas units), cached.
    const render::TextLayout& LayoutAt(std::string_view text, int size, float wrapPixels) const;
    float BlockHeight(const render::TextLayout& layout, int lines) const;
    int FittingLines(const render::TextLayout& layout, float heightPixels) const;
    float WrapPixels() const;
    // The text that is measured and laid out: the text itself, or when it is
    // drawn apart, the text with every digit a nought.
    const std::string& MeasuredText() const;

    std::string text_;
    struct CachedLayout;
    mutable std::vector<std::shared_ptr<CachedLayout>> cache_;  // most recent first
    // The last best-fit answer and what it was found for: a search lays the
    // text out at several sizes, more than the layout cache keeps.
    struct BestFitKey {
        float width = -1, height = -1, pixelsPerUnit = 0, wrap = 0, lineSpacing = 0;
        int minSize = 0, maxSize = 0, weight = 0;
        bool rich = false;
        bool operator==(const BestFitKey&) const = default;
    };
    mutable BestFitKey bestFitKey_;
    mutable std::string bestFitText_;
    mutable int bestFitSize_ = 0;
    mutable std::string shape_;  // MeasuredText's kept buffer
};

}  // namespace platform
