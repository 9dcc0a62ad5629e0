/*
 * Serves the tree to HTTP clients as plain reads, writes and event streams. A handler checks the
 * token, the path and the body first, then queues the rest on the loop, which asks the rules,
 * reads or changes the database and owns the map of follows, so that none of this needs a lock. A
 * follow remembers the value its client holds; each change of the node is diffed against it, and
 * the difference is pushed as events. When a stream closes, its end is posted back to the loop,
 * which removes the watch and the follow.
 */
#include "backend/server/RealtimeModule.h"

#include <map>

#include "backend/server/Activity.h"
#include "backend/server/PgStore.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"

namespace backend {

using nlohmann::json;
using platform::cloud::Access;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;
using platform::cloud::PathKeys;

namespace {

// How long a queued read, stream or write may wait before its client is told "server busy". The
// deadline is handed only the reply, so it takes back nothing already queued.
constexpr std::chrono::milliseconds kAskTimeout{10000};

// The blank line ends the event, so the data must stay on one line: the dump has no indentation,
// and newlines inside strings are escaped. Invalid UTF-8 is replaced, where the default handler
// would throw.
std::string EventText(std::string_view name, const json& data) {
    return "event: " + std::string(name) + "\ndata: " + data.dump(-1, ' ', false, json::error_handler_t::replace) +
           "\n\n";
}

// Loop-thread state of one followed node.
struct Follow {
    PathKeys keys;
    platform::cloud::Identity who;
    // Unix seconds, as compared with Auth::UnixNow(); looked at only when `who` has a uid.
    int64_t expiresAt = 0;
    std::shared_ptr<http::EventStream> stream;
    // What the client holds once every event pushed so far is applied: the base of the next diff.
    json last;
    // 0 while there is no watch: before Watch has returned, and after the follow was ended.
    uint64_t watch = 0;
};

// Appends at most one event. While exactly one child differs it goes a level down, so
// {"a":{"b":1,"c":2}} becoming {"a":{"b":5,"c":2}} gives a "put" of 5 at "/a/b"; had "c" changed
// too, it would stop at "/a" with a "patch" of both.
void DiffInto(const std::string& path, const json& before, const json& after, json& out) {
    if (before == after) return;
    if (before.is_object() && after.is_object()) {
        std::vector<std::string> changed;
        for (const auto& [key, value] : after.items()) {
            auto it = before.find(key);
            if (it == before.end() || *it != value) changed.push_back(key);
        }
        // The loop above cannot see removed children. This one adds only keys `after` lacks, so no
        // key is listed twice.
        for (const auto& [key, value] : before.items()) {
            if (!after.contains(key)) changed.push_back(key);
        }
        // The root is written "/", and its children must become "/a", not "//a".
        const std::string base = path == "/" ? "" : path;
        if (changed.size() == 1) {
            const std::string& key = changed[0];
            // A child missing on one side counts as null, so an added child is put whole and a
            // removed one is put as null.
            DiffInto(base + "/" + key, before.value(key, json()), after.value(key, json()), out);
            return;
        }
        json children = json::object();
        for (const auto& key : changed) children[key] = after.value(key, json());
        out.push_back({{"event", "patch"}, {"path", path}, {"data", children}});
        return;
    }
    // At least one side is not an object, so there are no children to compare and the value is
    // replaced whole.
    out.push_back({{"event", "put"}, {"path", path}, {"data", after}});
}

// The alphabet is in ascending ASCII order, which makes comparing two keys as text the same as
// comparing their times. Keys of the same millisecond are ordered by their random tails instead.
std::string PushKey() {
    // Time first, so keys sort in the order they were made.
    static const char alphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    uint64_t ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    std::string key(8, '-');
    // Base 64 digits from the right, padded with '-', the zero digit: 65 ms would give "------00".
    // The fixed width matters, since keys of different lengths would not sort by time.
    for (int i = 7; i >= 0; --i) {
        key[i] = alphabet[ms % 64];
        ms /= 64;
    }
    const std::string random = RandomHex(6);
    return key + random;
}

std::optional<PathKeys> KeysOf(const http::Request& request) { return platform::cloud::ParsePath(request.matches[1]); }

bool WantsStream(const http::Request& request) {
    return request.Header("Accept").find("text/event-stream") != std::string::npos;
}

}  // namespace

// Paths are relative to the followed node, which is "/" itself. Equal values give an empty array,
// so nothing is pushed.
json StreamDiff(const json& before, const json& after) {
    json out = json::array();
    DiffInto("/", before, after, out);
    return out;
}

// Shared with the handlers' lambdas, so a stream's end that reaches the loop late still finds the
// map.
struct RealtimeModule::Streams {
    // Loop thread only: the follows by their stream.
    std::map<http::EventStream*, std::shared_ptr<Follow>> follows;
};

RealtimeModule::RealtimeModule() : m_streams(std::make_shared<Streams>()) {}
RealtimeModule::~RealtimeModule() = default;

namespace {

// Answers `reply` with an event stream whose events are `first` and then what
// is pushed; `closed` runs (on an I/O thread) when it ends.
std::shared_ptr<http::EventStream> OpenStream(const http::Reply& reply, const ServerContext& ctx, std::string first,
                                              std::function<void()> closed) {
    http::StreamHead head;
    head.headers.emplace("Cache-Control", "no-cache");
    head.keepAlivePeriod = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(ctx.options.keepAliveSeconds));
    head.keepAlive = EventText("keep-alive", nullptr);
    Activity* activity = ctx.activity;
    head.closed = [activity, closed = std::move(closed)] {
        if (activity) activity->StreamClosed();
        closed();
    };
    // Counted before the stream exists, because its end may be reported from an I/O thread from
    // then on, and a close could be counted ahead of its open. If no stream was opened, the count
    // is taken back here.
    if (activity) activity->StreamOpened();
    auto stream = reply.OpenStream(std::move(head));
    if (!stream) {
        if (activity) activity->StreamClosed();
        return nullptr;
    }
    stream->Push(std::move(first));
    return stream;
}

}  // namespace

void RealtimeModule::Install(ServerContext& context) {
    // The handlers keep this pointer, so the context must outlive every request and stream.
    ServerContext* ctx = &context;
    std::shared_ptr<Streams> streams = m_streams;
    const Error busy = MakeError(ErrorCode::Disconnected, "server busy");

    context.http.Get(R"(/\.lumo/link)", [ctx](const http::Request&, http::Reply reply) {
        OpenStream(reply, *ctx, EventText("hello", {{"keepAlive", ctx->options.keepAliveSeconds}}), [] {});
    });

    context.http.Get(R"(/(.*)\.json)", [ctx, streams, busy](const http::Request& request, http::Reply reply) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return ReplyError(reply, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        auto keys = KeysOf(request);
        if (!keys) return ReplyError(reply, MakeError(ErrorCode::InvalidPath, "invalid path"));
        ReplyErrorWithin(reply, kAskTimeout, busy);

        if (!WantsStream(request)) {
            ctx->loop.Call<std::optional<json>>(
                [ctx, keys = *keys, who = caller.identity](auto done) {
                    // On a shared database the node is read as stored: a write another server
                    // answered reaches this one's cache only a moment later.
                    if (ctx->pg)
                        if (auto stored = ctx->pg->Read(keys)) ctx->database.Refresh(keys, std::move(*stored));
                    // Asked after the refresh, so the rules and the value below both see what was
                    // just read. If the read failed, the cache is used as it stands; an absent
                    // node is read as null and does refresh it.
                    if (!ctx->database.Allows(Access::Read, keys, who)) return done(std::nullopt);
                    done(platform::cloud::tree::ValueAt(ctx->database.root(), keys));
                },
                [reply, busy](std::optional<std::optional<json>> read) {
                    // Two levels: the outer one is empty when the loop gave no answer, the inner
                    // one when the rules refused. A node that does not exist passes both and is
                    // answered as null.
                    if (!read) return ReplyError(reply, busy);
                    if (!*read) return ReplyError(reply, MakeError(ErrorCode::PermissionDenied, "read refused"));
                    ReplyJson(reply, **read);
                });
            return;
        }

        // The rules and the node's first value on the data thread; the stream
        // opens there, so that no change falls between the two.
        auto follow = std::make_shared<Follow>();
        // Filled in before Post; after that only the loop touches the follow.
        follow->keys = *keys;
        follow->who = caller.identity;
        follow->expiresAt = caller.expiresAt;
        ctx->loop.Post([ctx, streams, follow, reply] {
            Database& db = ctx->database;
            if (!db.Allows(Access::Read, follow->keys, follow->who))
                return ReplyError(reply, MakeError(ErrorCode::PermissionDenied, "read refused"));
            // Sent as the first "put" and kept as the base of the first diff, so client and server
            // start from the same value.
            follow->last = platform::cloud::tree::ValueAt(db.root(), follow->keys);
            ServerLoop* loop = &ctx->loop;
            // The closing callback is made before the stream's address is known, so it reads the
            // address from here. It only posts to the loop, so its work runs after this task has
            // set the address and filled the map.
            auto forget = std::make_shared<http::EventStream*>(nullptr);
            follow->stream = OpenStream(reply, *ctx, EventText("put", {{"path", "/"}, {"data", follow->last}}),
                                        [ctx, loop, streams, forget] {
                                            loop->Post([ctx, streams, forget] {
                                                auto it = streams->follows.find(*forget);
                                                if (it == streams->follows.end()) return;
                                                // Skipped when the watch callback has already ended
                                                // the follow and unwatched it.
                                                if (it->second->watch) ctx->database.Unwatch(it->second->watch);
                                                streams->follows.erase(it);
                                            });
                                        });
            if (!follow->stream) return;
            *forget = follow->stream.get();
            // Weak, so that the map alone keeps the follow once this task is done, and erasing it
            // there frees it.
            std::weak_ptr<Follow> weak = follow;
            follow->watch = db.Watch(follow->keys, [ctx, weak](const json& after) {
                auto f = weak.lock();
                if (!f || !f->watch) return;
                // Ends the follow from inside its own callback. Zeroing `watch` stops further
                // events and a second Unwatch; the map entry stays until the stream closes.
                auto end = [&](std::string_view event, const char* why) {
                    f->stream->Push(EventText(event, why), true);
                    ctx->database.Unwatch(f->watch);
                    f->watch = 0;
                };
                // Checked when a change arrives, before any of the new value is sent. The second
                // of expiry already counts as expired.
                if (!f->who.uid.empty() && f->expiresAt <= Auth::UnixNow()) return end("auth_revoked", "token expired");
                if (!ctx->database.Allows(Access::Read, f->keys, f->who)) return end("cancel", "permission denied");
                for (const auto& step : StreamDiff(f->last, after))
                    f->stream->Push(EventText(step["event"].get<std::string>(),
                                              {{"path", step["path"]}, {"data", step["data"]}}));
                // Moved on only after the pushes; a stale base would make the next diff repeat
                // these changes.
                f->last = after;
            });
            streams->follows[follow->stream.get()] = follow;
        });
    });

    // Writes: the rules with the token's identity, then the change, as one
    // step on the data thread (and, with a shared store, one transaction).
    auto write = [ctx, busy](const http::Request& request, const http::Reply& reply, std::string_view method) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return ReplyError(reply, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        auto keys = KeysOf(request);
        if (!keys) return ReplyError(reply, MakeError(ErrorCode::InvalidPath, "invalid path"));
        json body;
        if (method != "DELETE") {
            // With exceptions off, a body that does not parse comes back as a discarded value.
            body = json::parse(request.body, nullptr, false);
            if (body.is_discarded()) return ReplyError(reply, MakeError(ErrorCode::InvalidData, "the body is not JSON"));
            // Before any copy of the value: copies and comparisons recurse.
            if (const std::string refused = platform::cloud::tree::CheckValue(body); !refused.empty())
                return ReplyError(reply, MakeError(ErrorCode::InvalidData, refused));
        }
        std::vector<Database::Change> changes;
        // Made before the write but sent only if it succeeds; it stays null for DELETE.
        json answer;
        if (method == "PUT") {
            changes.emplace_back(*keys, body);
            answer = body;
        } else if (method == "DELETE") {
            changes.emplace_back(*keys, nullptr);
        } else if (method == "POST") {
            const std::string key = PushKey();
            PathKeys child = *keys;
            child.push_back(key);
            changes.emplace_back(std::move(child), body);
            answer = {{"name", key}};
        } else {  // PATCH
            if (!body.is_object()) return ReplyError(reply, MakeError(ErrorCode::InvalidData, "a patch needs an object"));
            for (const auto& [relative, value] : body.items()) {
                const auto rel = platform::cloud::ParsePath(relative);
                // An empty child path would name the patched node itself.
                if (!rel || rel->empty()) return ReplyError(reply, MakeError(ErrorCode::InvalidPath, "invalid child path"));
                PathKeys full = *keys;
                full.insert(full.end(), rel->begin(), rel->end());
                // With {"a":1,"a/b":2} the result would depend on which change ran first, so a
                // path at, above or below an earlier one is refused and no part of the patch is
                // written.
                for (const auto& [earlier, unused] : changes) {
                    if (platform::cloud::IsPrefixOf(earlier, full) || platform::cloud::IsPrefixOf(full, earlier))
                        return ReplyError(reply, MakeError(ErrorCode::InvalidPath, "overlapping child paths"));
                }
                changes.emplace_back(std::move(full), value);
            }
            answer = body;
        }
        ReplyErrorWithin(reply, kAskTimeout, busy);
        // On a shared database the write's rooms are locked and read while the
        // round's other writes are too.
        ServerLoop::Task ahead;
        // The paths are copied because `changes` itself is moved into the loop task below.
        if (ctx->pg) {
            std::vector<PathKeys> paths;
            for (const auto& [path, unused] : changes) paths.push_back(path);
            ahead = [ctx, paths = std::move(paths)] { ctx->pg->Ahead(paths); };
        }
        ctx->loop.Call<Error>(
            [ctx, who = caller.identity, changes = std::move(changes)](auto done) mutable {
                done(ctx->database.ApplyAs(std::move(changes), who));
            },
            [reply, busy, answer = std::move(answer)](std::optional<Error> result) {
                if (!result) return ReplyError(reply, busy);
                if (*result) return ReplyError(reply, *result);
                ReplyJson(reply, answer);
            },
            std::move(ahead));
    };
    // The method text selects the branch in `write`; whatever is not PUT, DELETE or POST is
    // handled as a patch.
    context.http.Put(R"(/(.*)\.json)", [write](const auto& rq, auto rs) { write(rq, rs, "PUT"); });
    context.http.Patch(R"(/(.*)\.json)", [write](const auto& rq, auto rs) { write(rq, rs, "PATCH"); });
    context.http.Post(R"(/(.*)\.json)", [write](const auto& rq, auto rs) { write(rq, rs, "POST"); });
    context.http.Delete(R"(/(.*)\.json)", [write](const auto& rq, auto rs) { write(rq, rs, "DELETE"); });
}

}  // namespace backend
