#pragma once
// The https-only rule for callers that must not send over plain HTTP.

#include <string_view>

namespace platform::net {

// True when the URL's scheme is "https" (any case).
bool IsHttpsUrl(std::string_view url);

// True when the URL is plain "http" to this machine: a host of 127.x.x.x,
// "localhost" or "[::1]", with no user part (which could hide another host).
bool IsLoopbackHttpUrl(std::string_view url);

}  // namespace platform::net
