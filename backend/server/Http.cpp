/*
 * Implements the socket-free part of the HTTP layer: header access, URL and query decoding, the
 * reply handle and route lookup. Decoding is lenient, keeping malformed escapes as plain text
 * instead of failing. A Reply passes answers to its Exchange, whose one-time claim decides which
 * of several competing answers is used. The Router tries its routes in the order added and stores
 * the pattern's groups in the request for the handler.
 */
#include "backend/server/Http.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/Hex.h"

namespace backend::http {

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    // The characters are taken as unsigned because std::tolower is undefined for negative values,
    // which a plain char above 0x7F can be.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

std::string Request::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void Response::SetContent(std::string text, const std::string& contentType) {
    body = std::move(text);
    SetHeader("Content-Type", contentType);
}

void Response::SetHeader(const std::string& name, std::string value) {
    // Headers is a multimap, so emplace alone would add a second value beside the old one.
    headers.erase(name);
    headers.emplace(name, std::move(value));
}

namespace {

// The value of `digits` hex digits at `text[at]`, or -1.
long HexAt(std::string_view text, size_t at, size_t digits) {
    // Too few characters left is a failure, not a shorter number. Callers ask for at most 4
    // digits, so the value stays within 0xFFFF.
    if (at + digits > text.size()) return -1;
    long value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int digit = platform::HexDigitValue(text[at + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bytes are enough for codes up to 0xFFFF, the largest a %uXXXX gives. 0x20AC
        // becomes E2 82 AC: 2 from the top four bits, then 0x02 and 0x2C from the next two groups
        // of six.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == 'u') {
            if (const long code = HexAt(text, i + 2, 4); code >= 0) {
                AppendUtf8(out, static_cast<unsigned long>(code));
                // Five here and one from the loop skip the six characters of "%uXXXX". If the
                // digits are bad, nothing is skipped and the '%' is copied as it stands.
                i += 5;
                continue;
            }
        } else if (c == '%') {
            if (const long byte = HexAt(text, i + 1, 2); byte >= 0) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out;
}

void ParseQuery(std::string_view text, Params& params) {
    // Compares pairs as sent, before decoding: "a=1&a=1" is kept once, while "a=1&a=%31" gives two
    // equal entries. The views point into the caller's text, which outlives the set.
    std::set<std::string_view> seen;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view pair = Trim(text.substr(0, amp));
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty() || !seen.insert(pair).second) continue;
        // Only the first '=' splits: "a=b=c" gives "a" and "b=c", "a" alone gets an empty value,
        // and "=1" is skipped for want of a key.
        const size_t eq = pair.find('=');
        const std::string_view key = Trim(pair.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(pair.substr(eq + 1));
        if (key.empty()) continue;
        params.emplace(DecodeUrl(key, true), DecodeUrl(value, true));
    }
}

void Reply::Send(Response response, std::chrono::milliseconds delay) const {
    if (m_exchange->Claim()) m_exchange->Deliver(std::move(response), delay);
}

void Reply::Within(std::chrono::milliseconds after, Response response) const {
    // Nothing is claimed yet, so a Send made before the time is up still wins.
    m_exchange->DeliverWithin(after, std::move(response));
}

std::shared_ptr<EventStream> Reply::OpenStream(StreamHead head) const {
    if (!m_exchange->Claim()) return nullptr;
    return m_exchange->DeliverStream(std::move(head));
}

void Router::Add(std::string method, const std::string& pattern, Handler handler) {
    // The pattern is compiled here, so a malformed one throws std::regex_error when the route is
    // added, not when a request arrives.
    m_routes.push_back({std::move(method), std::regex(pattern), std::move(handler), {}});
}

void Router::AddBlocking(std::string method, const std::string& pattern, BlockingHandler handler) {
    m_routes.push_back({std::move(method), std::regex(pattern), {}, std::move(handler)});
}

const Router::Route* Router::Find(Request& request) const {
    // A HEAD is answered as its GET would be, without the body.
    const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
    for (const Route& route : m_routes) {
        if (route.method != method) continue;
        std::smatch match;
        if (!std::regex_match(request.path, match, route.pattern)) continue;
        request.matches.clear();
        // A group that took no part in the match is stored as "", which keeps the indexes equal to
        // the group numbers.
        for (const auto& group : match) request.matches.push_back(group.str());
        // Points into m_routes, so a later Add may leave it dangling: add every route before
        // requests are served.
        return &route;
    }
    return nullptr;
}

}  // namespace backend::http
