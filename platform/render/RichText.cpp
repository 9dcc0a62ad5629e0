/*
 * Splits text with colour tags into runs of one colour each. ParseRichText scans for '<', keeps a
 * stack of open colours and flushes the pending literal text through Append whenever a tag is
 * accepted. Tags it cannot accept stay in the text as ordinary characters.
 */
#include "platform/render/RichText.h"

namespace platform::render {

namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the text is lowered to ASCII lower case, so the prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

void Append(std::vector<ColoredRun>& runs, std::string_view text, Color color) {
    if (text.empty()) return;
    // Joins neighbours of equal colour, so a tag that repeats the current colour does not split
    // the run.
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), color});
}

}  // namespace

bool ParseTagColor(std::string_view value, Color& out) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"green", {0, 128 / 255.0f, 0, 1}},
    };
    for (const Named& n : kNames)
        if (value.size() == n.name.size() && StartsWithNoCase(value, n.name)) {
            out = n.color;
            return true;
        }
    if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return false;
    float channels[4] = {0, 0, 0, 1};
    // Two digits per channel: "#ff0080" gives 1, 0 and 128/255. Alpha stays 1 unless a fourth pair
    // is given.
    for (size_t i = 1, c = 0; i < value.size(); i += 2, ++c) {
        const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = (hi * 16 + lo) / 255.0f;
    }
    // Written only on success, so a failed parse leaves the caller's colour alone.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

std::vector<ColoredRun> ParseRichText(std::string_view text, Color baseColor) {
    std::vector<ColoredRun> runs;
    std::vector<Color> stack{baseColor};
    size_t literalStart = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        // The base colour at the bottom is never popped; a closing tag with nothing open remains
        // as text.
        if (StartsWithNoCase(rest, kClose) && stack.size() > 1) {
            Append(runs, text.substr(literalStart, i - literalStart), stack.back());
            stack.pop_back();
            i += kClose.size();
            literalStart = i;
            continue;
        }
        if (StartsWithNoCase(rest, kOpen)) {
            const size_t end = rest.find('>');
            std::string_view value = end == std::string_view::npos ? std::string_view{} : rest.substr(kOpen.size(), end - kOpen.size());
            // Strips one pair of matching quotes; the size check keeps a lone quote from counting
            // as both ends.
            if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            Color color;
            if (end != std::string_view::npos && ParseTagColor(value, color)) {
                Append(runs, text.substr(literalStart, i - literalStart), stack.back());
                stack.push_back(color);
                i += end + 1;
                literalStart = i;
                continue;
            }
        }
        ++i;
    }
    // Flushes the tail; a tag left open colours the text to the end.
    Append(runs, text.substr(literalStart), stack.back());
    return runs;
}

}  // namespace platform::render
