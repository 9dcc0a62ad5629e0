/*
 * Issues and checks signed statements about a player, written as payload, dot, signature, with
 * Ed25519 from OpenSSL. SignAssertion encodes the claims as JSON in base64url and signs that text;
 * VerifyAssertion goes the other way and parses the payload only once the signature holds.
 * NewKeyPair makes the hex keys that both expect. Malformed keys and OpenSSL failures come back as
 * an empty optional.
 */
#include "platform/gamesvc/Assertion.h"

#include <openssl/evp.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Base64Url.h"
#include "platform/core/Hex.h"

namespace platform::gamesvc {
namespace {

// Ed25519's fixed sizes: a raw key has 32 bytes, so 64 hex digits, and a signature has 64 bytes.
constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kMostAssertionChars = 4096;

std::optional<std::string> KeyBytes(std::string_view hex) {
    if (hex.size() != kKeyBytes * 2) return std::nullopt;
    return FromHex(hex);
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Null stands both for bad key text and for a refusal by OpenSSL, so callers need a single test.
Key RawKey(std::string_view hex, bool isPrivate) {
    const auto bytes = KeyBytes(hex);
    if (!bytes) return nullptr;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes->data());
    return Key(isPrivate ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw, bytes->size())
                         : EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, bytes->size()));
}

}  // namespace

// Tests the form only: private and public keys look alike here.
bool IsKeyText(std::string_view key) { return KeyBytes(key).has_value(); }

std::optional<KeyPair> NewKeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                       &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        return std::nullopt;
    // Takes ownership of the generated key at once, so the returns below release it.
    const Key key(made);
    unsigned char privateKey[kKeyBytes], publicKey[kKeyBytes];
    // The lengths go in as buffer sizes and come back as bytes written, hence the comparison
    // afterwards.
    size_t privateLength = sizeof privateKey, publicLength = sizeof publicKey;
    if (EVP_PKEY_get_raw_private_key(key.get(), privateKey, &privateLength) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(), publicKey, &publicLength) != 1 || privateLength != kKeyBytes ||
        publicLength != kKeyBytes)
        return std::nullopt;
    return KeyPair{Hex(privateKey, kKeyBytes), Hex(publicKey, kKeyBytes)};
}

std::optional<std::string> SignAssertion(std::string_view privateKey, const AssertionClaims& claims) {
    const Key key = RawKey(privateKey, true);
    const Context context(EVP_MD_CTX_new());
    if (!key || !context) return std::nullopt;
    const nlohmann::json body = {{"sub", claims.playerId},
                                 {"did", claims.installId},
                                 {"aud", claims.audience},
                                 {"exp", claims.expiresAt}};
    // The encoded text is what gets signed, so the verifier checks the bytes it received and never
    // has to rebuild the same JSON.
    const std::string payload = Base64Url(body.dump());
    unsigned char signature[kSignatureBytes];
    size_t length = sizeof signature;
    // Ed25519 hashes internally, so no digest is named and the message is passed in one call
    // instead of in pieces.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size()) != 1)
        return std::nullopt;
    return payload + "." + Base64Url(std::string_view(reinterpret_cast<const char*>(signature), length));
}

std::optional<AssertionClaims> VerifyAssertion(std::string_view publicKey, std::string_view assertion,
                                               std::string_view audience, int64_t now) {
    const size_t dot = assertion.find('.');
    // The length limit bounds the work spent on decoding untested input.
    if (dot == std::string_view::npos || assertion.size() > kMostAssertionChars) return std::nullopt;
    const std::string_view payload = assertion.substr(0, dot);
    const auto signature = FromBase64Url(assertion.substr(dot + 1));
    const Key key = RawKey(publicKey, false);
    const Context context(EVP_MD_CTX_new());
    if (!signature || signature->size() != kSignatureBytes || !key || !context) return std::nullopt;
    // OpenSSL answers 0 for a mismatch and may answer negative for an error, so only exactly 1
    // passes.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(payload.data()), payload.size()) != 1)
        return std::nullopt;
    const auto text = FromBase64Url(payload);
    if (!text) return std::nullopt;
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and so
    // fails the next test.
    const nlohmann::json body = nlohmann::json::parse(*text, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    // A missing or non-string claim becomes "", which the test for empty ids below turns into a
    // refusal.
    auto textOf = [&](const char* name) {
        auto it = body.find(name);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto exp = body.find("exp");
    if (exp == body.end() || !exp->is_number_integer()) return std::nullopt;
    AssertionClaims claims{textOf("sub"), textOf("did"), textOf("aud"), exp->get<int64_t>()};
    // The expiry second itself is too late: with an expiry of 1000, `now` 999 passes and 1000 is
    // refused. Both must use the same unit.
    if (claims.playerId.empty() || claims.installId.empty() || claims.audience != audience || claims.expiresAt <= now)
        return std::nullopt;
    return claims;
}

}  // namespace platform::gamesvc
