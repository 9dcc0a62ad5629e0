/*
 * Reads the caller out of a request's bearer token and turns results and errors into JSON answers.
 * Errors get their HTTP status from one mapping and their body from one writer, so they look the
 * same whether written into a response directly or sent through a reply, at once or after a
 * timeout.
 */
#include "backend/server/Module.h"


namespace backend {

Caller ServerContext::CallerOf(const http::Request& request) const {
    Caller caller;
    // No header is no refusal: the caller stays anonymous, with expiresAt 0.
    if (!request.HasHeader("Authorization")) return caller;
    const std::string header = request.Header("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // Case-sensitive; a header shorter than the prefix compares unequal rather than throwing, so
    // the substr below stays in range.
    if (header.compare(0, kBearer.size(), kBearer) != 0) {
        caller.refused = true;
        return caller;
    }
    const auto token = auth.Decode(std::string_view(header).substr(kBearer.size()));
    // A token whose expiresAt equals the current time already counts as expired.
    if (!token || token->expiresAt <= Auth::UnixNow()) {
        caller.refused = true;
        return caller;
    }
    caller.identity = token->identity;
    caller.expiresAt = token->expiresAt;
    return caller;
}

int StatusOf(platform::cloud::ErrorCode code) {
    using platform::cloud::ErrorCode;
    switch (code) {
        case ErrorCode::None: return 200;
        case ErrorCode::PermissionDenied: return 403;
        case ErrorCode::Unauthenticated: return 401;
        case ErrorCode::InvalidPath:
        case ErrorCode::InvalidData:
        case ErrorCode::InvalidArgument: return 400;
        case ErrorCode::NotFound: return 404;
        case ErrorCode::Disconnected: return 503;
        case ErrorCode::WriteFailed: return 507;
        case ErrorCode::Internal: return 500;
    }
    // Reached when the code matches no case above.
    return 500;
}

void SendJson(http::Response& response, const nlohmann::json& body, int status) {
    response.status = status;
    // With `replace`, invalid UTF-8 in a string becomes U+FFFD; the default handler would throw.
    response.SetContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void SendError(http::Response& response, const platform::cloud::Error& error) {
    SendJson(response,
             {{"error", std::string(platform::cloud::ErrorCodeName(error.code))}, {"message", error.message}},
             StatusOf(error.code));
}

void ReplyJson(const http::Reply& reply, const nlohmann::json& body, int status) {
    http::Response response;
    SendJson(response, body, status);
    reply.Send(std::move(response));
}

void ReplyError(const http::Reply& reply, const platform::cloud::Error& error) {
    http::Response response;
    SendError(response, error);
    reply.Send(std::move(response));
}

void ReplyErrorWithin(const http::Reply& reply, std::chrono::milliseconds timeout, const platform::cloud::Error& error) {
    http::Response response;
    SendError(response, error);
    reply.Within(timeout, std::move(response));
}

}  // namespace backend
