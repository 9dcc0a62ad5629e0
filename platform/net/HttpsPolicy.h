#pragma once
// The https-only rule for callers that must not send over plain HTTP.

#include <string_view>

namespace platform::net {

// True when the URL's scheme is "https" (any case).
bool IsHttpsUrl(std::string_view url);

}  // namespace platform::net
