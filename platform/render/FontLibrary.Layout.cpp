// Line breaking and measuring of texts.
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/render/FontLibrary.h"
#include "platform/render/Utf8.h"

namespace platform::render {

namespace {

// The smallest piece the breaker moves: a word (or part of one in one
// colour), a run of spaces, one CJK character, or a line break.
struct Token {
    std::string text;
    Color color;
    bool space = false;
    bool newline = false;
    bool breakBefore = false;  // a line may start with this token
    float width = 0;
};

std::vector<Token> Tokenize(const std::vector<ColoredRun>& runs) {
    std::vector<Token> tokens;
    bool breakNext = false;
    auto push = [&](std::string_view piece, Color color, bool space, bool newline, bool breakAnywhere) {
        const bool breakBefore = breakNext || breakAnywhere || newline;
        Token* last = tokens.empty() ? nullptr : &tokens.back();
        const bool joins = last && !newline && !last->newline && last->space == space && !breakBefore &&
                           last->color == color && !breakAnywhere;
        if (joins) {
            last->text.append(piece);
        } else {
            tokens.push_back({std::string(piece), color, space, newline, breakBefore, 0});
        }
        breakNext = space || newline || breakAnywhere;
    };
    for (const ColoredRun& run : runs) {
        const std::string_view text = run.text;
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            const char32_t cp = DecodeUtf8(text, i);
            const std::string_view piece = text.substr(start, i - start);
            if (cp == U'\r') continue;
            if (cp == U'\n') {
                push({}, run.color, false, true, false);
            } else {
                push(piece, run.color, cp == U' ' || cp == U'\t', false, IsBreakAnywhere(cp));
            }
        }
    }
    return tokens;
}

// Splits a token into one token per character (for words wider than a line).
std::vector<Token> SplitChars(const Token& token) {
    std::vector<Token> out;
    const std::string_view text = token.text;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        DecodeUtf8(text, i);
        out.push_back({std::string(text.substr(start, i - start)), token.color, false, false, true, 0});
    }
    return out;
}

}  // namespace

TextLayout FontLibrary::Layout(std::string_view text, const TextStyle& style, float maxWidth) {
    ++m_layoutCount;
    std::vector<ColoredRun> runs =
        style.richText ? ParseRichText(text, style.color) : std::vector<ColoredRun>{{std::string(text), style.color}};
    std::string plain;
    for (const auto& run : runs) plain += run.text;

    TextLayout layout;
    TTF_Font* font = FontFor(plain, style.weight, style.size, &layout.cjk);
    // Without a font, sizes are estimated so layouts still behave.
    auto width = [&](std::string_view piece) {
        if (font) return RunWidth(font, piece);
        size_t count = 0;
        for (size_t i = 0; i < piece.size();) DecodeUtf8(piece, i), ++count;
        return count * style.size * 0.55f;
    };
    layout.lineHeight = font ? static_cast<float>(TTF_FontLineSkip(font)) : style.size * 1.2f;
    if (plain.empty()) return layout;

    std::vector<Token> tokens = Tokenize(runs);
    for (Token& t : tokens) t.width = t.newline ? 0 : width(t.text);

    std::vector<std::vector<Token>> lines(1);
    std::string lineText;  // the current line as placed, measured whole: kerning
                           // across tokens makes a line wider than its tokens' sum
    bool wrapped = false;  // the current line was started by wrapping
    auto newLine = [&](bool byWrap) {
        lines.emplace_back();
        lineText.clear();
        wrapped = byWrap;
    };
    auto place = [&](const Token& t) {
        if (lines.back().empty() && t.space && wrapped) return;  // a wrapped line starts with no spaces
        lines.back().push_back(t);
        lineText += t.text;
    };
    auto fitsAfter = [&](const std::string& ink) { return maxWidth <= 0 || width(lineText + ink) <= maxWidth + 0.01f; };
    // Greedy filling, one breakable group (a token that may start a line plus
    // the tokens glued to it) at a time.
    for (size_t i = 0; i < tokens.size();) {
        if (tokens[i].newline) {
            newLine(false);
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < tokens.size() && !tokens[end].breakBefore) ++end;
        // The group's text up to its last non-space token: trailing spaces never wrap a line.
        std::string groupText, groupInk;
        for (size_t k = i; k < end; ++k) {
            groupText += tokens[k].text;
            if (!tokens[k].space) groupInk = groupText;
        }
        if (!fitsAfter(groupInk) && !lines.back().empty()) newLine(true);
        if (maxWidth > 0 && width(groupInk) > maxWidth + 0.01f) {
            for (size_t k = i; k < end; ++k) {
                for (const Token& c : tokens[k].space ? std::vector<Token>{tokens[k]} : SplitChars(tokens[k])) {
                    Token sized = c;
                    sized.width = c.space ? tokens[k].width : width(c.text);
                    if (!sized.space && !fitsAfter(sized.text) && !lines.back().empty()) newLine(true);
                    place(sized);
                }
            }
        } else {
            for (size_t k = i; k < end; ++k) place(tokens[k]);
        }
        i = end;
    }

    for (auto& tokensOfLine : lines) {
        // Trailing spaces do not count towards a line's width.
        while (!tokensOfLine.empty() && tokensOfLine.back().space) tokensOfLine.pop_back();
        TextLine line;
        for (const Token& t : tokensOfLine) {
            if (!line.runs.empty() && line.runs.back().color == t.color) {
                line.runs.back().text += t.text;
            } else {
                line.runs.push_back({t.text, t.color});
            }
        }
        for (const ColoredRun& run : line.runs) line.width += width(run.text);
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
    }
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

}  // namespace platform::render
