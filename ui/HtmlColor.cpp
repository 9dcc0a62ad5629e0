/*
 * Turns a colour written as text into channels between 0 and 1. ParseHtmlColor chooses the path by
 * the first character: after a '#' the rest goes to ParseHex, anything else is lowercased and
 * looked up in kNames. Both paths answer nullopt for text they cannot read, so a caller must check
 * before using the colour.
 */
#include "ui/HtmlColor.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/Hex.h"

namespace {

std::optional<platform::Color> ParseHex(std::string_view digits) {
    const size_t n = digits.size();
    // The digit count decides the form: 3 or 4 digits are one per channel, 6 or 8 are two. A lone
    // "#" arrives with zero digits and is turned away here.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int values[8] = {};
    for (size_t i = 0; i < n; ++i) {
        values[i] = platform::HexDigitValue(digits[i]);
        if (values[i] < 0) return std::nullopt;
    }
    // Alpha starts at 1, so the forms without an alpha part come out opaque.
    float channels[4] = {1, 1, 1, 1};
    const bool shortForm = n <= 4;
    const size_t count = shortForm ? n : n / 2;
    for (size_t c = 0; c < count; ++c) {
        // Times 17 doubles the digit: "f" gives 15 * 17 = 255, the same as "ff", and "8" gives
        // 136, the same as "88".
        const int byte = shortForm ? values[c] * 17 : values[2 * c] * 16 + values[2 * c + 1];
        channels[c] = static_cast<float>(byte) / 255.0f;
    }
    return platform::Color{channels[0], channels[1], channels[2], channels[3]};
}

struct NamedColor {
    std::string_view name;
    platform::Color color;
};

constexpr NamedColor kNames[] = {
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 160 / 255.0f, 1}},
    {"lightblue", {173 / 255.0f, 216 / 255.0f, 230 / 255.0f, 1}},
    {"purple", {128 / 255.0f, 0, 128 / 255.0f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1}},
    {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 165 / 255.0f, 0, 1}},
    {"brown", {165 / 255.0f, 42 / 255.0f, 42 / 255.0f, 1}},
    {"maroon", {128 / 255.0f, 0, 0, 1}},
    {"green", {0, 128 / 255.0f, 0, 1}},
    {"olive", {128 / 255.0f, 128 / 255.0f, 0, 1}},
    {"navy", {0, 0, 128 / 255.0f, 1}},
    {"teal", {0, 128 / 255.0f, 128 / 255.0f, 1}},
    {"aqua", {0, 1, 1, 1}},
};

}  // namespace

std::optional<platform::Color> ParseHtmlColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') return ParseHex(text.substr(1));
    std::string lower(text);
    // The table holds lowercase names, so "Red" has to become "red" to match. The unsigned char
    // parameter matters, as tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& named : kNames)
        if (named.name == lower) return named.color;
    return std::nullopt;
}
