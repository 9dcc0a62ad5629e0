#pragma once
// Proof of a games-service sign-in for a game server: the service signs
// (Ed25519) a short-lived statement naming the player, the install it was
// given to and the server it is meant for (the audience); the server checks
// it with the service's public key and so cannot make one itself. Keys are
// the 32 raw bytes written as 64 hex digits. An assertion is
// base64url(claims JSON) "." base64url(signature of the first part).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::gamesvc {

struct AssertionClaims {
    std::string playerId;
    std::string installId;
    std::string audience;
    int64_t expiresAt = 0;  // Unix seconds
};

struct KeyPair {
    std::string privateKey;  // hex; keep like a password
    std::string publicKey;   // hex
};

// Nothing when the system has no random bytes.
std::optional<KeyPair> NewKeyPair();
// True for 64 hex digits.
bool IsKeyText(std::string_view key);

// Nothing when the key is not a private key.
std::optional<std::string> SignAssertion(std::string_view privateKey, const AssertionClaims& claims);
// The claims when the signature holds under `publicKey`, they name
// `audience`, a player and an install, and they have not expired at `now`.
std::optional<AssertionClaims> VerifyAssertion(std::string_view publicKey, std::string_view assertion,
                                               std::string_view audience, int64_t now);

}  // namespace platform::gamesvc
