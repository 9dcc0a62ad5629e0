#pragma once
// One HTTP request: a GET, a DELETE, a POST of form fields or a POST of a
// JSON text, with headers in the order given.

#include <string>
#include <utility>
#include <vector>

namespace platform::net {

// Name-value pairs that keep the order they were added in.
using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { Get, Post, Delete };

    std::string url;
    Method method = Method::Get;
    Fields headers;
    // A POST sends these as "application/x-www-form-urlencoded", in order.
    Fields form;
    // A POST with a raw body sends it as is (`form` unused); empty: a form POST.
    std::string body;
    std::string bodyType;  // its Content-Type, unless a header names one
    // Limit on the whole request, seconds; 0: none.
    double timeoutSeconds = 30;

    static HttpRequest Get(std::string url);
    static HttpRequest PostForm(std::string url, Fields form);
    static HttpRequest PostJson(std::string url, std::string json);
    static HttpRequest Delete(std::string url);
};

}  // namespace platform::net
