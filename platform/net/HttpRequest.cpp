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

}  // namespace platform::net
