#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/FontLibrary.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPainter.h"

namespace platform {

struct Text::CachedLayout {
    std::string text;
    int pixels = 0;
    int weight = 0;
    bool rich = true;
    float wrap = 0;
    render::TextLayout layout;
};

namespace {

constexpr size_t kCachedLayouts = 4;

// A text of printable ASCII with no space and no markup: one that can be
// drawn a character at a time (a space alone has no picture).
bool IsPlainLine(std::string_view text) {
    for (char c : text)
        if (c <= ' ' || c > '~' || c == '<') return false;
    return !text.empty();
}

// A line of runs back into text the font library reads the same way.
std::string LineText(const render::TextLine& line, Color base, bool rich) {
    std::string out;
    for (const render::ColoredRun& run : line.runs) {
        if (!rich || run.color == base) {
            out += run.text;
            continue;
        }
        auto byte = [](float c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
        char tag[32];
        std::snprintf(tag, sizeof tag, "<color=#%02x%02x%02x%02x>", byte(run.color.r), byte(run.color.g),
                      byte(run.color.b), byte(run.color.a));
        out += tag;
        out += run.text;
        out += "</color>";
    }
    return out;
}

}  // namespace

Text::Text() { SetColor({0.196f, 0.196f, 0.196f, 1.0f}); }

float Text::pixelsPerUnit() const {
    const Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

render::TextStyle Text::StyleAt(int size) const {
    render::TextStyle style;
    style.size = std::max(1, static_cast<int>(std::lround(size * pixelsPerUnit())));
    style.weight = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic ? render::FontWeight::Bold
                                                                                           : render::FontWeight::Regular;
    const Color c = color();
    style.color = {c.r, c.g, c.b, 1.0f};
    style.richText = supportRichText;
    return style;
}

const render::TextLayout& Text::LayoutAt(std::string_view text, int size, float wrapPixels) const {
    const render::TextStyle style = StyleAt(size);
    for (size_t i = 0; i < cache_.size(); ++i) {
        const CachedLayout& c = *cache_[i];
        if (c.pixels == style.size && c.weight == static_cast<int>(style.weight) && c.rich == style.richText &&
            c.wrap == wrapPixels && c.text == text) {
            if (i != 0) std::rotate(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(i),
                                    cache_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return cache_.front()->layout;
        }
    }
    auto entry = std::make_shared<CachedLayout>();
    entry->text = std::string(text);
    entry->pixels = style.size;
    entry->weight = static_cast<int>(style.weight);
    entry->rich = style.richText;
    entry->wrap = wrapPixels;
    entry->layout = render::FontLibrary::Instance().Layout(text, style, wrapPixels);
    cache_.insert(cache_.begin(), std::move(entry));
    if (cache_.size() > kCachedLayouts) cache_.pop_back();
    return cache_.front()->layout;
}

float Text::BlockHeight(const render::TextLayout& layout, int lines) const {
    if (lines <= 0) return 0;
    return layout.lineHeight * (1.0f + (lines - 1) * lineSpacing);
}

int Text::FittingLines(const render::TextLayout& layout, float heightPixels) const {
    int lines = static_cast<int>(layout.lines.size());
    if (verticalOverflow == VerticalWrapMode::Overflow) return lines;
    constexpr float kSlack = 0.5f;  // a pixel rounding never drops a line
    while (lines > 0 && BlockHeight(layout, lines) > heightPixels + kSlack) --lines;
    return lines;
}

float Text::WrapPixels() const {
    if (horizontalOverflow != HorizontalWrapMode::Wrap) return 0;
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return 0;
    return std::max(1.0f, rect->rect().width * pixelsPerUnit());
}

Vector2 Text::Measure(std::string_view text, int size, float wrapWidth) const {
    if (text.empty()) return {0, 0};
    const float scale = pixelsPerUnit();
    const render::TextLayout& layout = LayoutAt(text, size, wrapWidth > 0 ? wrapWidth * scale : 0);
    return {layout.width / scale, BlockHeight(layout, static_cast<int>(layout.lines.size())) / scale};
}

float Text::preferredWidth() const { return Measure(text_, fontSize, 0).x; }

float Text::preferredHeight() const {
    const float wrap = WrapPixels();
    return Measure(text_, fontSize, wrap / pixelsPerUnit()).y;
}

Vector2 Text::MeasureSingleLine() const { return Measure(text_, fontSize, 0); }

const std::string& Text::MeasuredText() const {
    if (!drawCharactersApart || !IsPlainLine(text_)) return text_;
    shape_.assign(text_);
    for (char& c : shape_)
        if (c >= '0' && c <= '9') c = '0';
    return shape_;
}

int Text::fontSizeUsedForBestFit() const {
    if (!resizeTextForBestFit || text_.empty()) return fontSize;
    const std::string& text = MeasuredText();
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return fontSize;
    const Rect area = rect->rect();
    const float scale = pixelsPerUnit();
    const float wrap = &text == &shape_ ? 0 : WrapPixels();
    auto fits = [&](int size) {
        const render::TextLayout& layout = LayoutAt(text, size, wrap);
        return layout.width <= area.width * scale + 0.5f &&
               BlockHeight(layout, static_cast<int>(layout.lines.size())) <= area.height * scale + 0.5f;
    };
    const render::TextStyle style = StyleAt(fontSize);
    const BestFitKey key{area.width, area.height, scale, wrap, lineSpacing, resizeTextMinSize,
                         resizeTextMaxSize, static_cast<int>(style.weight), style.richText};
    if (key == bestFitKey_ && bestFitText_ == text) return bestFitSize_;
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    int hi = std::max(lo, resizeTextMaxSize);
    if (fits(lo)) {
        while (lo < hi) {  // lo always fits
            const int mid = lo + (hi - lo + 1) / 2;
            if (fits(mid)) lo = mid;
            else hi = mid - 1;
        }
    }
    bestFitKey_ = key;
    bestFitText_ = text;
    bestFitSize_ = lo;
    return lo;
}

int Text::visibleLineCount() const {
    const RectTransform* rect = rectTransform();
    if (text_.empty() || rect == nullptr) return 0;
    const render::TextLayout& layout = LayoutAt(text_, fontSizeUsedForBestFit(), WrapPixels());
    return FittingLines(layout, rect->rect().height * pixelsPerUnit());
}

void Text::Draw(UiPainter& painter, float groupAlpha) const {
    const RectTransform* rect = rectTransform();
    if (rect == nullptr || text_.empty()) return;
    const Color drawn = DrawColor(groupAlpha);
    if (drawn.a <= 0) return;
    const Color tint = transitionTint();
    const Color textTint{tint.r, tint.g, tint.b, drawn.a};

    // Apart, the size and the line box are those of the text with every digit
    // a nought: a clock's size stays put as its digits change.
    const std::string& measured = MeasuredText();
    const bool apart = &measured == &shape_;
    const float scale = pixelsPerUnit();
    const float wrap = apart ? 0 : WrapPixels();
    const Rect area = rect->rect();
    const int size = fontSizeUsedForBestFit();
    const render::TextStyle style = StyleAt(size);
    LayoutAt(measured, size, wrap);
    // Held, not copied: rendering may evict it from the cache.
    const std::shared_ptr<const CachedLayout> held = cache_.front();
    const render::TextLayout& layout = held->layout;
    const int lines = FittingLines(layout, area.height * scale);
    if (lines <= 0) return;

    const float hAlign = HorizontalAlignment(alignment), vAlign = VerticalAlignment(alignment);
    const render::TextAlign align = hAlign == 0 ? render::TextAlign::Left
                                    : hAlign < 1 ? render::TextAlign::Center
                                                 : render::TextAlign::Right;
    const float unit = 1.0f / scale;
    auto& fonts = render::FontLibrary::Instance();
    const bool aligned = painter.IsPixelAligned(*rect, scale);
    // A piece of the text `dx` pixels right of the block's left and `offsetY`
    // below its top.
    auto drawPiece = [&](const render::Texture& texture, float left, float top, float dx, float offsetY) {
        const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
        const float x = left + dx * unit;
        const float y = top - offsetY * unit;
        if (aligned) {
            const Vector2 p = painter.ToOutput(*rect, {x, y});
            painter.renderer().DrawText(texture, {std::round(p.x), std::round(p.y)}, textTint);
        } else {
            painter.renderer().DrawTexture(texture, painter.QuadOf(*rect, {x, y - h * unit, w * unit, h * unit}),
                                           textTint);
        }
    };

    if (apart) {
        // Each character is a texture of its own, kept by the font library:
        // a text that changes every frame (a clock) draws from the same few.
        float blockWidth = 0;
        for (size_t i = 0; i < text_.size(); ++i)
            if (auto glyph = fonts.Render(std::string_view(text_).substr(i, 1), style))
                blockWidth += static_cast<float>(glyph->width());
        const float blockHeight = BlockHeight(layout, 1);
        const float left = area.x + (area.width - blockWidth * unit) * hAlign;
        const float top = area.y + area.height - (area.height - blockHeight * unit) * vAlign;
        float dx = 0;
        for (size_t i = 0; i < text_.size(); ++i) {
            auto glyph = fonts.Render(std::string_view(text_).substr(i, 1), style);
            if (!glyph) continue;
            drawPiece(*glyph, left, top, dx, 0);
            dx += static_cast<float>(glyph->width());
        }
        return;
    }

    const float blockWidth = layout.width, blockHeight = BlockHeight(layout, lines);
    const float left = area.x + (area.width - blockWidth * unit) * hAlign;
    const float top = area.y + area.height - (area.height - blockHeight * unit) * vAlign;
    auto drawLine = [&](const std::shared_ptr<render::Texture>& texture, float offsetY) {
        if (!texture) return;
        const float w = static_cast<float>(texture->width());
        drawPiece(*texture, left, top, (blockWidth - w) * hAlign, offsetY);
    };
    if (lines == static_cast<int>(layout.lines.size()) && lineSpacing == 1.0f) {
        drawLine(fonts.Render(text_, style, wrap, align), 0);
    } else {
        for (int i = 0; i < lines; ++i) {
            const std::string line = LineText(layout.lines[static_cast<size_t>(i)], style.color, style.richText);
            drawLine(fonts.Render(line, style, 0, render::TextAlign::Left), i * layout.lineHeight * lineSpacing);
        }
    }
}

}  // namespace platform
