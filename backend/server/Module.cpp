#include "backend/server/Module.h"

#include <httplib.h>

namespace backend {

Caller ServerContext::CallerOf(const httplib::Request& request) const {
    Caller caller;
    if (!request.has_header("Authorization")) return caller;
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (header.compare(0, kBearer.size(), kBearer) != 0) {
        caller.refused = true;
        return caller;
    }
    const auto token = auth.Decode(std::string_view(header).substr(kBearer.size()));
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
    return 500;
}

void SendJson(httplib::Response& response, const nlohmann::json& body, int status) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& response, const platform::cloud::Error& error) {
    SendJson(response,
             {{"error", std::string(platform::cloud::ErrorCodeName(error.code))}, {"message", error.message}},
             StatusOf(error.code));
}

}  // namespace backend
