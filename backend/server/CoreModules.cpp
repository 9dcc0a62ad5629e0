/*
 * Answers the sign-in and cloud-function routes by handing each request to the context's loop and
 * replying from the callback that gets the result. Each handler arms a timeout reply before it
 * queues the work, and the reply given first wins. A function call then goes straight to
 * ctx.functions, or, when ctx.pg is set, through InvokeShared, which runs it inside a locked
 * transaction and holds an answer given there until the transaction has ended. The handlers keep a
 * plain pointer to the ServerContext, so it must outlive the routes.
 */
#include "backend/server/CoreModules.h"

#include <atomic>

#include "backend/server/BattleLedger.h"
#include "backend/server/PgStore.h"
#include "platform/cloud/DatabasePath.h"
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

// An empty body counts as {}, an object is returned as it is, and anything else gives null. The
// functions route turns null into an error; the sign-in routes go on, as Text finds no key in null
// and yields "".
json BodyObject(const http::Request& request) {
    if (request.body.empty()) return json::object();
    // With exceptions off, malformed text gives a discarded value, which is_object() rejects like
    // any other non-object.
    json body = json::parse(request.body, nullptr, false);
    // Checked before any copy: copies of a deeply nested value recurse.
    if (!body.is_object() || !platform::cloud::tree::CheckValue(body).empty()) return json();
    return body;
}

// A missing key and a value of another type look the same to callers: {"muid": 5} gives "", just
// as {} does.
std::string Text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Error RunLocked(ServerContext& ctx, const std::string& lock, const std::function<Error(const Reread&)>& work) {
    return ctx.pg->Transaction([&]() -> Error {
        // PostgreSQL frees this lock itself when the transaction commits or rolls back, so there
        // is no unlock. Two names with the same hash share a lock, which costs waiting but breaks
        // nothing.
        if (!ctx.pg->Exec("SELECT pg_advisory_xact_lock(1280658769, hashtext($1))", {lock}).ok())
            return MakeError(ErrorCode::WriteFailed, "the room could not be locked");
        return work([&](const std::string& path) -> bool {
            const auto keys = platform::cloud::ParsePath(path);
            // A path that does not parse has no row to fetch and counts as success; false is kept
            // for a failed read, on which the work should give up.
            if (!keys) return true;
            const auto value = ctx.pg->Read(*keys);
            if (!value) return false;
            ctx.database.Refresh(*keys, *value);
            return true;
        });
    });
}

namespace {

// With a database other servers share, a call on a room (one naming a
// "muid", or a Survival join, which picks a room) runs in one transaction
// that holds the room's lock and first reads the room again as stored: its
// reads and writes cannot interleave with a call on the same room on another
// server, and it is answered only once its writes are committed.
void InvokeShared(ServerContext& ctx, const std::string& name, const std::string& uid, const json& params,
                  const std::function<void(FunctionResult)>& done) {
    const bool dev = name.rfind(platform::cloud::Functions::kDevPrefix, 0) == 0;
    const std::string base = dev ? name.substr(platform::cloud::Functions::kDevPrefix.size()) : name;
    const std::string muid = Text(params, "muid");
    const bool join = base == "survival-callJoinRoom";
    // The muid becomes part of database paths and of the lock name below, so it must be a valid
    // key. A call without one runs with no lock and no transaction around it.
    if (!join && !platform::cloud::IsValidKey(muid)) {
        ctx.functions.Invoke(name, uid, params, [done](FunctionResult result) { done(std::move(result)); });
        return;
    }
    const std::string dir = dev ? "Dev/" : "";
    // Shared with the callback, which may run after this function has returned.
    struct Call {
        bool inside = true;  // the transaction is open: hold the answer
        std::optional<FunctionResult> answered;
    };
    auto call = std::make_shared<Call>();
    // Survival rooms share rows of the server's own state (the open rooms, the seats, the
    // heartbeats): its calls all take one lock, so that no two wait on each other's rows.
    const bool survival = base.rfind("survival-", 0) == 0;
    // A dev call on room "abc" locks "Dev/abc", and a dev survival call locks "Dev/survival", so
    // dev and live calls take differently named locks.
    const std::string lock = survival ? dir + "survival" : dir + muid;
    const Error stored = RunLocked(ctx, lock, [&](const Reread& reread) -> Error {
        std::vector<std::string> paths;
        if (join) {
            // The list of open rooms is refreshed before the others, because it names the rooms
            // whose rows have to be read next.
            if (!reread("_battle/" + dir + "survivalOpen")) return MakeError(ErrorCode::WriteFailed, "rooms not read");
            const json open = ctx.database.Get("_battle/" + dir + "survivalOpen");
            if (open.is_object())
                for (const auto& [id, unused] : open.items()) paths.push_back(dir + "survival/" + id);
            paths.push_back("_battle/" + dir + "survivalSeat/" + uid);
            if (const json seat = ctx.database.Get("_battle/" + dir + "survivalSeat/" + uid); seat.is_string())
                paths.push_back(dir + "survival/" + seat.get<std::string>());
        } else {
            // All three places are read again whichever function was called; the muid alone does
            // not pick one.
            paths = {dir + "pvpmatch/" + muid, dir + "survival/" + muid, "_battle/" + dir + "survival/" + muid};
        }
        paths.push_back(BattleDaysPath(uid));  // a join or a rematch counts a battle
        for (const auto& path : paths)
            if (!reread(path)) return MakeError(ErrorCode::WriteFailed, "the room could not be read");
        ctx.functions.Invoke(name, uid, params, [call, done](FunctionResult result) {
            if (call->inside) call->answered = std::move(result);
            else done(std::move(result));  // a later answer: its writes were transactions of their own
        });
        // Success even when the function answered with an error: only a failed lock or a failed
        // read makes the work itself fail. The function's own error travels in its result.
        return {};
    });
    // From here on an answer goes straight to done. One held from inside is passed on only if the
    // transaction succeeded; otherwise the caller gets the storage error in its place. With
    // nothing held, the callback answers later.
    call->inside = false;
    if (stored) return done({stored, {}});
    if (call->answered) done(std::move(*call->answered));
}

// Call n (from 1) is dropped when it takes the running count of dropped calls, n * share, past a whole number.
bool DropThisCall(double share) {
    if (share <= 0) return false;
    // Atomic because handlers run on several I/O threads that share this one count.
    static std::atomic<uint64_t> calls{0};
    const uint64_t n = ++calls;
    // With a share of 0.25, call 3 gives 0.75 and call 4 gives 1.0; the whole part goes from 0 to
    // 1, so call 4 is dropped, and then call 8. A share of 1 drops every call.
    return static_cast<uint64_t>(n * share) != static_cast<uint64_t>((n - 1) * share);
}

void Invoke(ServerContext& ctx, const std::string& name, const std::string& uid, const json& params,
            const std::function<void(FunctionResult)>& done) {
    if (ctx.pg) return InvokeShared(ctx, name, uid, params, done);
    ctx.functions.Invoke(name, uid, params, [done](FunctionResult result) { done(std::move(result)); });
}

}  // namespace

void AuthModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    const Error busy = MakeError(ErrorCode::Disconnected, "server busy");
    context.http.Post("/auth/install", [ctx, busy](const http::Request&, http::Reply reply) {
        ReplyErrorWithin(reply, kAskTimeout, busy);
        // Two levels of optional: the outer one is empty when the loop gave no result, the inner
        // one when NewInstall made none. Here both are answered as busy, while "/auth/token" tells
        // them apart.
        ctx->loop.Call<std::optional<Auth::Install>>(
            [ctx](auto done) { done(ctx->auth.NewInstall()); },
            [reply, busy](std::optional<std::optional<Auth::Install>> install) {
                if (!install || !*install) return ReplyError(reply, busy);
                ReplyJson(reply, {{"installId", (*install)->installId}, {"secret", (*install)->secret}});
            });
    });
    context.http.Post("/auth/token", [ctx, busy](const http::Request& request, http::Reply reply) {
        const json body = BodyObject(request);
        ReplyErrorWithin(reply, kAskTimeout, busy);
        ctx->loop.Call<std::optional<Token>>(
            [ctx, id = Text(body, "installId"), secret = Text(body, "secret")](auto done) {
                done(ctx->auth.TokenForInstall(id, secret));
            },
            [reply, busy](std::optional<std::optional<Token>> token) {
                if (!token) return ReplyError(reply, busy);
                if (!*token) return ReplyError(reply, MakeError(ErrorCode::Unauthenticated, "unknown install"));
                ReplyJson(reply, TokenAnswer(**token));
            });
    });
    context.http.Post("/auth/player", [ctx, busy](const http::Request& request, http::Reply reply) {
        const Caller caller = ctx->CallerOf(request);
        // The player token is issued for the identity the request was authenticated as, never for
        // one named in the body, so a caller without a deviceId has nothing to build on.
        if (caller.refused || caller.identity.deviceId.empty())
            return ReplyError(reply, MakeError(ErrorCode::Unauthenticated, "sign in first"));
        const json body = BodyObject(request);
        ReplyErrorWithin(reply, kAskTimeout, busy);
        ctx->loop.Call<Auth::PlayerToken>(
            [ctx, who = caller.identity, assertion = Text(body, "assertion")](auto done) {
                done(ctx->auth.TokenForPlayer(who, assertion));
            },
            [reply, busy](std::optional<Auth::PlayerToken> token) {
                if (!token) return ReplyError(reply, busy);
                if (!token->token) return ReplyError(reply, token->error);
                ReplyJson(reply, TokenAnswer(*token->token));
            });
    });
}

void FunctionsModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    context.http.Post(R"(/functions/([^/]+))", [ctx](const http::Request& request, http::Reply reply) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return ReplyError(reply, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        const json params = BodyObject(request);
        if (params.is_null()) return ReplyError(reply, MakeError(ErrorCode::InvalidArgument, "the body is not an object"));
        // Decided before the call is queued, so a dropped call never runs and leaves no writes
        // behind.
        if (DropThisCall(ctx->options.testDropCalls)) {
            // No status line at all: the caller sees its connection closed.
            http::Response lost;
            lost.drop = true;
            return reply.Send(std::move(lost));
        }
        const auto timeout = std::chrono::milliseconds(static_cast<int64_t>(ctx->options.callTimeoutSeconds * 1000));
        const auto delay = std::chrono::milliseconds(static_cast<int64_t>(ctx->options.testDelayCallsSeconds * 1000));
        const Error late = MakeError(ErrorCode::Internal, "the function did not answer in time");
        // Only the reply is bounded. A function that outlasts the timeout is not cancelled here,
        // and its writes may still happen after the caller was told it was late.
        ReplyErrorWithin(reply, timeout, late);
        ctx->loop.Call<FunctionResult>(
            [ctx, name = request.matches[1], uid = caller.identity.uid, params](auto done) {
                // The extra run comes first and its answer is thrown away; the caller sees the
                // second run's answer, as it would after sending the same call twice.
                if (ctx->options.testDuplicateCalls) Invoke(*ctx, name, uid, params, [](FunctionResult) {});
                Invoke(*ctx, name, uid, params, [done](FunctionResult result) { done(std::move(result)); });
            },
            [reply, late, delay](std::optional<FunctionResult> result) {
                http::Response response;
                if (!result) SendError(response, late);
                else if (result->error) SendError(response, result->error);
                else SendJson(response, {{"result", result->data}});
                // The delay starts after the function has answered. The reply is claimed at once,
                // so the timeout can no longer replace it while it waits to be written.
                reply.Send(std::move(response), delay);
            });
    });
}

}  // namespace backend
