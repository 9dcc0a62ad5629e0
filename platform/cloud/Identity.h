#pragma once
// Who a client is, as the server knows it from the client's sign-in, never
// from what the client puts in a path or a parameter.

#include <string>

namespace platform::cloud {

struct Identity {
    // The authenticated user id: the games-service player id once signed in,
    // else the install's anonymous device id. Empty: not authenticated.
    std::string uid;
    // The install's anonymous device id, which stays its own after sign-in
    // (its consent record is filed under it).
    std::string deviceId;
};

}  // namespace platform::cloud
