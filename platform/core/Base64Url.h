#pragma once
// URL-safe Base64 without padding ("-" and "_" for "+" and "/"), as signed
// tokens and assertions carry their parts. Decoding takes only what encoding
// writes: no padding, no other character, no bits left over.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Base64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);

}  // namespace platform
