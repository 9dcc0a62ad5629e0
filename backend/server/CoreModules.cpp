#include "backend/server/CoreModules.h"

#include <thread>

#include <httplib.h>

#include "platform/cloud/JsonTree.h"

namespace backend {

using nlohmann::json;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::FunctionResult;
using platform::cloud::MakeError;

namespace {

constexpr std::chrono::milliseconds kAskTimeout{10000};

json TokenAnswer(const Token& token) {
    return {{"token", token.text},
            {"uid", token.identity.uid},
            {"deviceId", token.identity.deviceId},
            {"expiresAt", token.expiresAt}};
}

json BodyObject(const httplib::Request& request) {
    if (request.body.empty()) return json::object();
    json body = json::parse(request.body, nullptr, false);
    // Checked before any copy: copies of a deeply nested value recurse.
    if (!body.is_object() || !platform::cloud::tree::CheckValue(body).empty()) return json();
    return body;
}

std::string Text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void AuthModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    context.http.Post("/auth/install", [ctx](const httplib::Request&, httplib::Response& response) {
        auto install = ctx->loop.Ask<std::optional<Auth::Install>>(
            [ctx](auto done) { done(ctx->auth.NewInstall()); }, kAskTimeout);
        if (!install || !*install) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
        SendJson(response, {{"installId", (*install)->installId}, {"secret", (*install)->secret}});
    });
    context.http.Post("/auth/token", [ctx](const httplib::Request& request, httplib::Response& response) {
        const json body = BodyObject(request);
        auto token = ctx->loop.Ask<std::optional<Token>>(
            [ctx, id = Text(body, "installId"), secret = Text(body, "secret")](auto done) {
                done(ctx->auth.TokenForInstall(id, secret));
            },
            kAskTimeout);
        if (!token) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
        if (!*token) return SendError(response, MakeError(ErrorCode::Unauthenticated, "unknown install"));
        SendJson(response, TokenAnswer(**token));
    });
    context.http.Post("/auth/player", [ctx](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused || caller.identity.deviceId.empty())
            return SendError(response, MakeError(ErrorCode::Unauthenticated, "sign in first"));
        const json body = BodyObject(request);
        auto token = ctx->loop.Ask<std::optional<Token>>(
            [ctx, who = caller.identity, player = Text(body, "playerId")](auto done) {
                done(ctx->auth.TokenForPlayer(who, player));
            },
            kAskTimeout);
        if (!token) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
        if (!*token) return SendError(response, MakeError(ErrorCode::PermissionDenied, "player id not available"));
        SendJson(response, TokenAnswer(**token));
    });
}

void FunctionsModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    context.http.Post(R"(/functions/([^/]+))", [ctx](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return SendError(response, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        const json params = BodyObject(request);
        if (params.is_null()) return SendError(response, MakeError(ErrorCode::InvalidArgument, "the body is not an object"));
        const auto timeout = std::chrono::milliseconds(static_cast<int64_t>(ctx->options.callTimeoutSeconds * 1000));
        auto result = ctx->loop.Ask<FunctionResult>(
            [ctx, name = request.matches[1].str(), uid = caller.identity.uid, params](auto done) {
                if (ctx->options.testDuplicateCalls) ctx->functions.Invoke(name, uid, params, [](FunctionResult) {});
                ctx->functions.Invoke(name, uid, params, [done](FunctionResult result) { done(std::move(result)); });
            },
            timeout);
        if (ctx->options.testDelayCallsSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(ctx->options.testDelayCallsSeconds));
        if (!result) return SendError(response, MakeError(ErrorCode::Internal, "the function did not answer in time"));
        if (result->error) return SendError(response, result->error);
        SendJson(response, {{"result", result->data}});
    });
}

}  // namespace backend
