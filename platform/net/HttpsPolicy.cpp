/*
 * Judges by the text of a URL alone, without resolving names, whether it is https or plain http to
 * this machine.
 */
#include "platform/net/HttpsPolicy.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::net {

namespace {

// `prefix` must be lower case, as only the text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsLoopbackIpv4(std::string_view host) {
    // Four decimal parts of 0..255, the first 127.
    int parts = 0;
    size_t at = 0;
    // `<=` gives a trailing dot an empty last part, so "127.0.0.1." is refused.
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view part = host.substr(at, dot - at);
        // Three digits at most also keep `value` from overflowing.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

bool IsHttpsUrl(std::string_view url) { return StartsWithNoCase(url, "https://"); }

bool IsLoopbackHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!StartsWithNoCase(url, kScheme)) return false;
    std::string_view authority = url.substr(kScheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (host.rfind("[::1]", 0) == 0) {
        host = host.substr(5);
        // After the 5 characters of "[::1]" only a port or nothing may follow.
        return host.empty() || host.front() == ':';
    }
    host = host.substr(0, host.find(':'));
    std::string lower;
    for (char c : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "localhost" || IsLoopbackIpv4(lower);
}

}  // namespace platform::net
