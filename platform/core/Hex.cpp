/*
 * Converts bytes to lower-case hex text and back, accepting either case when reading.
 */
#include "platform/core/Hex.h"

namespace platform {

// Returns -1 for anything but a hex digit, which FromHex relies on to detect bad input.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Read as unsigned, since a negative char would give a negative table index.
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view text) {
    // Each byte needs two digits; empty text passes and gives an empty string, not nullopt.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "7f" gives 7 * 16 + 15 = 127.
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

}  // namespace platform
