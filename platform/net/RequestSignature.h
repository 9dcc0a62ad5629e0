#pragma once
// The leaderboard service's request signature, shared by the game's client
// and lumo-server so that both compute it the same way.
//
// A request carries three headers, in this order: "x-timestamp" (Unix time
// in milliseconds, decimal), "x-client-key" (the client key, as is) and
// "x-signature": standard Base64 (padded) of HMAC-SHA256 keyed with the
// client secret over  timestamp + "." + METHOD + "." + path,  where METHOD is
// "GET", "POST" or "DELETE" and path starts at "/oxmire-app-leaderboard/"
// (no scheme, host or query). The secret is never sent.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::net {

inline constexpr std::string_view kLeaderboardPathPrefix = "/oxmire-app-leaderboard/";
inline constexpr std::string_view kTimestampHeader = "x-timestamp";
inline constexpr std::string_view kClientKeyHeader = "x-client-key";
inline constexpr std::string_view kSignatureHeader = "x-signature";

// The 32-byte HMAC-SHA256 of `data` keyed with `key`.
std::string HmacSha256(std::string_view key, std::string_view data);
// Standard Base64 with padding.
std::string Base64Encode(std::string_view bytes);

// The signature text of one request. `method`: "GET", "POST" or "DELETE".
std::string SignRequest(std::string_view secret, std::string_view timestamp, std::string_view method,
                        std::string_view path);

// The signed part of a URL or request target: from the first '/' after the
// host (or the start when there is no scheme) up to the query.
std::string_view SignedPath(std::string_view urlOrTarget);

// The current UTC time in Unix milliseconds as decimal text.
std::string TimestampNow();

// Equality whose time does not depend on where the texts first differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace platform::net
