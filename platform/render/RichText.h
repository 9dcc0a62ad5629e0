#pragma once
// Colour tags in texts: "<color=#rrggbb>...</color>", also with #rrggbbaa, with
// the value in single or double quotes, and the names red, white, yellow and
// green. Tags nest. A tag that is not one of these, and a closing tag with
// nothing open, stay in the text as written.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::render {

struct ColoredRun {
    std::string text;  // UTF-8
    Color color;
    constexpr bool operator==(const ColoredRun&) const = default;
};

// Runs in order; neighbouring runs of one colour are merged, empty runs dropped.
std::vector<ColoredRun> ParseRichText(std::string_view text, Color baseColor);

// "#rrggbb", "#rrggbbaa" or one of the names above.
bool ParseTagColor(std::string_view value, Color& out);

}  // namespace platform::render
