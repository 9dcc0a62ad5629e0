#pragma once
// Lower-case hex text of bytes, and back: keys, digests and random ids are
// carried as hex in settings files and records.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Hex(std::string_view bytes);
// The value of one hex digit, either case; -1 for any other character.
int HexDigitValue(char c);
inline std::string Hex(const unsigned char* bytes, size_t count) {
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes), count));
}
// Either case; nothing for an odd length or a character that is not a digit.
std::optional<std::string> FromHex(std::string_view text);

}  // namespace platform
