/*
 * Turns proofs of identity into signed tokens and reads them back. A fresh install gets an id and
 * a secret, trades them for a guest token, and can then trade that token plus a games-service
 * assertion for a player token. Both trades end in the same signing step, which stores nothing: a
 * token is checked by recomputing its MAC with the server's key, so changing that key voids the
 * tokens already issued. The database holds only the install records and the binding from player
 * id to install.
 */
#include "backend/server/Auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabasePath.h"
#include "platform/core/Base64Url.h"
#include "platform/core/Hex.h"
#include "platform/gamesvc/Assertion.h"

namespace backend {
namespace {

using platform::Base64Url;
using platform::FromBase64Url;

std::string Hmac(std::string_view key, std::string_view data) {
    // The result is the raw MAC, 32 bytes for SHA-256, not hex; callers encode it themselves.
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    return std::string(reinterpret_cast<char*>(mac), length);
}

// CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not reveal
// how much of a guessed MAC or hash was right. It needs equal lengths, hence the size test first.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string RandomHex(size_t bytes) {
    // The text is twice as long as `bytes`: 16 random bytes give 32 hex characters.
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return platform::Hex(raw);
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return platform::Hex(digest, sizeof digest);
}

Auth::Auth(platform::cloud::Database& database, std::string key, int64_t ttlSeconds, std::string gamesvcKey,
           std::string audience)
    : m_database(database),
      m_key(std::move(key)),
      m_ttl(ttlSeconds),
      m_gamesvcKey(std::move(gamesvcKey)),
      m_audience(std::move(audience)) {}

int64_t Auth::UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::string> Auth::LoadOrCreateKey(const std::string& file) {
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A key file that is too short is an error and is left as it stands; a new key is made
            // only when the file cannot be opened. The content is used byte for byte, so even an
            // added newline changes the key.
            if (key.size() >= 32) return key;
            return std::nullopt;
        }
    }
    const std::string key = RandomHex(32);
    // The mask makes the new file readable by its owner alone from the moment it exists. It
    // belongs to the whole process, so it is put back right after.
    const mode_t old = umask(077);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << key;
    // Closing flushes the buffer, so a failed write shows in the stream's state before the test
    // below.
    out.close();
    umask(old);
    if (!out) return std::nullopt;
    return key;
}

std::optional<Auth::Install> Auth::NewInstall() {
    Install install{RandomHex(16), RandomHex(32)};
    // Never the id of a player: the install's token would name that player.
    while (!m_database.Get("_auth/players/" + install.installId).is_null()) install.installId = RandomHex(16);
    // Set returns an error that tests true on failure. Only the hash is stored, so this return
    // value is the one chance to hand out the secret.
    if (m_database.Set("_auth/installs/" + install.installId, {{"secretHash", Sha256Hex(install.secret)}}))
        return std::nullopt;
    return install;
}

Token Auth::Issue(platform::cloud::Identity identity) {
    Token token;
    token.expiresAt = UnixNow() + m_ttl;
    // With a life of 3600 s, a token issued at 1000 carries exp 4600. The MAC covers the encoded
    // payload rather than the JSON, so Decode can check the signature before parsing anything.
    const nlohmann::json claims = {{"uid", identity.uid}, {"did", identity.deviceId}, {"exp", token.expiresAt}};
    const std::string payload = Base64Url(claims.dump());
    token.text = payload + "." + Base64Url(Hmac(m_key, payload));
    token.identity = std::move(identity);
    return token;
}

std::optional<Token> Auth::TokenForInstall(std::string_view installId, std::string_view secret) {
    // The id comes from the caller and becomes part of a database path, so it has to be a single
    // valid key first.
    if (!platform::cloud::IsValidKey(installId)) return std::nullopt;
    const nlohmann::json record = m_database.Get("_auth/installs/" + std::string(installId));
    if (!record.is_object() || !record.contains("secretHash")) return std::nullopt;
    if (!SameText(record["secretHash"].get<std::string>(), Sha256Hex(secret))) return std::nullopt;
    // A guest's uid equals its device id; TokenForPlayer later replaces the uid and keeps the
    // device.
    return Issue({std::string(installId), std::string(installId)});
}

Auth::PlayerToken Auth::TokenForPlayer(const platform::cloud::Identity& current, std::string_view assertion) {
    using platform::cloud::ErrorCode;
    using platform::cloud::MakeError;
    if (m_gamesvcKey.empty()) return {{}, MakeError(ErrorCode::Unauthenticated, "player sign-in is off on this server")};
    const auto claims = platform::gamesvc::VerifyAssertion(m_gamesvcKey, assertion, m_audience, UnixNow());
    // The assertion must name the install that the current token was issued to; one made for
    // another install is refused even when its signature holds.
    if (current.deviceId.empty() || !claims || claims->installId != current.deviceId)
        return {{}, MakeError(ErrorCode::Unauthenticated, "the games-service sign-in is not proven")};
    const std::string& playerId = claims->playerId;
    if (playerId.size() > 128 || !platform::cloud::IsValidKey(playerId))
        return {{}, MakeError(ErrorCode::PermissionDenied, "player id not available")};
    // The first claim binds, even when two servers of one database hear
    // claims at once: the holder is read and written as one step.
    const std::string path = "_auth/players/" + playerId;
    auto keys = platform::cloud::ParsePath(path);
    if (!keys) return {{}, MakeError(ErrorCode::PermissionDenied, "player id not available")};
    std::vector<platform::cloud::Database::Change> claim;
    // The change writes the device id at the player's path, and ApplyIf stores it only if the
    // check below returns no error.
    claim.emplace_back(std::move(*keys), current.deviceId);
    // The check is kept by the store and may run again on the rows then stored.
    const platform::cloud::Error bound = m_database.ApplyIf(
        std::move(claim), [this, playerId, path, device = current.deviceId](const auto&) -> platform::cloud::Error {
            // Another install's id is that install's guest, never a player of this one.
            if (playerId != device && !m_database.Get("_auth/installs/" + playerId).is_null())
                return MakeError(ErrorCode::PermissionDenied, "an install's id");
            const nlohmann::json holder = m_database.Get(path);
            // No holder yet, or this same device, passes, so signing in again on the bound install
            // succeeds and rewrites the same value.
            if (holder.is_string() && holder.get<std::string>() != device)
                return MakeError(ErrorCode::PermissionDenied, "held by another install");
            return {};
        });
    if (bound) {
        // Both refusals of the check leave with one message, so the caller cannot tell an
        // install's id from a player id that is already held. Other store errors pass through
        // unchanged.
        if (bound.code == ErrorCode::PermissionDenied) return {{}, MakeError(ErrorCode::PermissionDenied, "player id not available")};
        return {{}, bound};
    }
    return {Issue({playerId, current.deviceId}), {}};
}

// Expiry is not tested here: an expired token with a good signature still decodes, and the caller
// must compare expiresAt itself, as Verify does.
std::optional<Token> Auth::Decode(std::string_view token) const {
    const size_t dot = token.find('.');
    if (dot == std::string_view::npos || token.size() > 2048) return std::nullopt;
    const std::string_view payload = token.substr(0, dot);
    const auto mac = FromBase64Url(token.substr(dot + 1));
    // The signature is checked before the payload is decoded, so only text signed with this key
    // reaches the JSON parser.
    if (!mac || !SameText(*mac, Hmac(m_key, payload))) return std::nullopt;
    const auto text = FromBase64Url(payload);
    if (!text) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which fails the object test
    // below.
    const nlohmann::json claims = nlohmann::json::parse(*text, nullptr, false);
    if (!claims.is_object() || !claims.value("uid", nlohmann::json()).is_string() ||
        !claims.value("did", nlohmann::json()).is_string() || !claims.value("exp", nlohmann::json()).is_number_integer())
        return std::nullopt;
    Token out;
    out.text = std::string(token);
    out.identity = {claims["uid"].get<std::string>(), claims["did"].get<std::string>()};
    out.expiresAt = claims["exp"].get<int64_t>();
    return out;
}

std::optional<platform::cloud::Identity> Auth::Verify(std::string_view token, int64_t now) const {
    auto decoded = Decode(token);
    // The expiry second itself is already too late: a token with exp 4600 holds at 4599 and fails
    // at 4600.
    if (!decoded || decoded->expiresAt <= now) return std::nullopt;
    return decoded->identity;
}

}  // namespace backend
