#pragma once
// Colours written as in the data tables: "#RGB", "#RRGGBB", "#RGBA",
// "#RRGGBBAA", or one of the usual colour names ("red", "white", "grey" ...).

#include <optional>
#include <string_view>

#include "platform/core/Math.h"

// None when the text is no colour.
std::optional<platform::Color> ParseHtmlColor(std::string_view text);
