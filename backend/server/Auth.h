#pragma once
// Sign-in: the server mints an install id and a secret (kept by the client;
// the server keeps only a hash of the secret), and trades them for a token:
// an expiring, HMAC-signed statement of the caller's `uid` and `deviceId`.
// A games-service sign-in re-issues the token for that player id, bound to
// the first install that claims it, only on an assertion of the games
// service (platform/gamesvc/Assertion.h) naming the player and that install,
// checked with the service's public key. An install's id is never a player
// id of another install. The token is the only source of a caller's
// identity; it travels in the Authorization header only.
//
// Install and player records live in the database under "_auth", which the
// rules never let a client read or write. Loop thread only, except
// Verify, which any thread may call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/Database.h"
#include "platform/cloud/Identity.h"

namespace backend {

struct Token {
    std::string text;
    platform::cloud::Identity identity;
    int64_t expiresAt = 0;  // Unix seconds
};

class Auth {
public:
    // `key`: the signing key (at least 32 bytes); `ttlSeconds`: token life;
    // `gamesvcKey`: the games service's public key (empty: no player
    // sign-in) and `audience`, the name its assertions must give this server.
    Auth(platform::cloud::Database& database, std::string key, int64_t ttlSeconds, std::string gamesvcKey = {},
         std::string audience = {});

    struct Install {
        std::string installId;
        std::string secret;
    };
    // Nothing when the install cannot be stored (an install the server
    // forgets would fail its first sign-in).
    std::optional<Install> NewInstall();
    // Nothing when the id is unknown or the secret is wrong.
    std::optional<Token> TokenForInstall(std::string_view installId, std::string_view secret);
    // A token for the player `assertion` names, on the install of `current`.
    // Unauthenticated without a key or a valid assertion for this install;
    // PermissionDenied when the id cannot be a key, is another install's id
    // or another install holds it.
    struct PlayerToken {
        std::optional<Token> token;
        platform::cloud::Error error;
    };
    PlayerToken TokenForPlayer(const platform::cloud::Identity& current, std::string_view assertion);
    bool PlayerSignInOn() const { return !m_gamesvcKey.empty(); }

    // The identity a token states, when its signature holds and it has not
    // expired at `now` (Unix seconds).
    std::optional<platform::cloud::Identity> Verify(std::string_view token, int64_t now) const;
    // The same with its expiry.
    std::optional<Token> Decode(std::string_view token) const;

    static int64_t UnixNow();
    // Reads the key file, or makes one (owner-only) with a fresh random key.
    static std::optional<std::string> LoadOrCreateKey(const std::string& file);

private:
    Token Issue(platform::cloud::Identity identity);

    platform::cloud::Database& m_database;
    std::string m_key;
    int64_t m_ttl;
    std::string m_gamesvcKey;
    std::string m_audience;
};

// Hex of random bytes from the system's generator.
std::string RandomHex(size_t bytes);
std::string Sha256Hex(std::string_view text);

}  // namespace backend
