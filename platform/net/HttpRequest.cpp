/*
 * Builds ready-to-send requests for the common cases, setting only what differs from the struct's
 * defaults, so headers and the time-out can still be changed before sending.
 */
#include "platform/net/HttpRequest.h"

namespace platform::net {

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, Fields form) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.form = std::move(form);
    return request;
}

HttpRequest HttpRequest::PostJson(std::string url, std::string json) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.body = std::move(json);
    // Also marks the body as raw, so an empty JSON text is not sent as a form.
    request.bodyType = "application/json";
    return request;
}

HttpRequest HttpRequest::Delete(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Delete;
    return request;
}

}  // namespace platform::net
