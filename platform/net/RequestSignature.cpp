/*
 * Turns a request's parts into the text that shows its sender holds the client secret. SignRequest
 * joins the parts with dots, HmacSha256 digests them and Base64Encode makes the raw digest
 * printable; SignedPath and TimestampNow supply two of the parts. No state is kept between calls,
 * so two sides agree only when their inputs match byte for byte.
 */
#include "platform/net/RequestSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>

namespace platform::net {

std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    // The digest can hold zero bytes, so its length is passed; without it the string would end at
    // the first zero.
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string Base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // Bytes missing from the last group count as zero and '=' fills it to four characters. "M"
    // (0x4D) gives n = 0x4D0000, indices 19 and 16, so "TQ==".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (rest == 2) n |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string SignRequest(std::string_view secret, std::string_view timestamp, std::string_view method,
                        std::string_view path) {
    std::string data;
    data.reserve(timestamp.size() + method.size() + path.size() + 2);
    data.append(timestamp).append(".").append(method).append(".").append(path);
    return Base64Encode(HmacSha256(secret, data));
}

std::string_view SignedPath(std::string_view urlOrTarget) {
    std::string_view rest = urlOrTarget;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest = rest.substr(scheme + 3);
        const size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (const size_t query = rest.find_first_of("?#"); query != std::string_view::npos) rest = rest.substr(0, query);
    return rest;
}

std::string TimestampNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads a.size() bytes from both sides, so unequal lengths must leave here.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace platform::net
