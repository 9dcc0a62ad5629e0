#pragma once
// One HTTP request: a GET, or a POST of form fields, with headers in the
// order given.

#include <string>
#include <utility>
#include <vector>

namespace platform::net {

// Name-value pairs that keep the order they were added in.
using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { Get, Post };

    std::string url;
    Method method = Method::Get;
    Fields headers;
    // A POST sends these as "application/x-www-form-urlencoded", in order.
    Fields form;
    // Limit on the whole request, seconds; 0: none.
    double timeoutSeconds = 30;

    static HttpRequest Get(std::string url);
    static HttpRequest PostForm(std::string url, Fields form);
};

}  // namespace platform::net
