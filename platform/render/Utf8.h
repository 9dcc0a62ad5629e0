#pragma once
// UTF-8 stepping for text layout.

#include <string_view>

namespace platform::render {

// The code point at `i`, advancing `i` past it; a malformed byte reads as
// U+FFFD and is skipped alone.
char32_t DecodeUtf8(std::string_view text, size_t& i);

// Characters a line may break before or after without a space (CJK
// ideographs, kana, full-width forms).
bool IsBreakAnywhere(char32_t cp);

}  // namespace platform::render
