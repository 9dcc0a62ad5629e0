#pragma once
// Percent-encoding for form bodies and query strings.

#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"

namespace platform::net {

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX (upper-case hex).
std::string UrlEncode(std::string_view text);

// "name=value&name=value" in the fields' order, each side URL-encoded.
std::string EncodeForm(const Fields& fields);

}  // namespace platform::net
