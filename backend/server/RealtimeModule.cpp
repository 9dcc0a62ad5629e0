#include "backend/server/RealtimeModule.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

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

constexpr std::chrono::milliseconds kAskTimeout{10000};

std::string EventText(std::string_view name, const json& data) {
    return "event: " + std::string(name) + "\ndata: " + data.dump(-1, ' ', false, json::error_handler_t::replace) +
           "\n\n";
}

// The events on their way to one stream's worker thread.
struct Channel {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> out;
    bool closed = false;

    void Push(std::string text, bool close = false) {
        {
            std::lock_guard lock(mutex);
            if (closed) return;
            out.push_back(std::move(text));
            closed = close;
        }
        wake.notify_one();
    }
};

// Loop-thread state of one followed node.
struct Follow {
    PathKeys keys;
    platform::cloud::Identity who;
    int64_t expiresAt = 0;
    std::shared_ptr<Channel> channel;
    json last;
    uint64_t watch = 0;
};

void DiffInto(const std::string& path, const json& before, const json& after, json& out) {
    if (before == after) return;
    if (before.is_object() && after.is_object()) {
        std::vector<std::string> changed;
        for (const auto& [key, value] : after.items()) {
            auto it = before.find(key);
            if (it == before.end() || *it != value) changed.push_back(key);
        }
        for (const auto& [key, value] : before.items()) {
            if (!after.contains(key)) changed.push_back(key);
        }
        const std::string base = path == "/" ? "" : path;
        if (changed.size() == 1) {
            const std::string& key = changed[0];
            DiffInto(base + "/" + key, before.value(key, json()), after.value(key, json()), out);
            return;
        }
        json children = json::object();
        for (const auto& key : changed) children[key] = after.value(key, json());
        out.push_back({{"event", "patch"}, {"path", path}, {"data", children}});
        return;
    }
    out.push_back({{"event", "put"}, {"path", path}, {"data", after}});
}

std::string PushKey() {
    // Time first, so keys sort in the order they were made.
    static const char alphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    uint64_t ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    std::string key(8, '-');
    for (int i = 7; i >= 0; --i) {
        key[i] = alphabet[ms % 64];
        ms /= 64;
    }
    const std::string random = RandomHex(6);
    return key + random;
}

std::optional<PathKeys> KeysOf(const httplib::Request& request) {
    return platform::cloud::ParsePath(request.matches[1].str());
}

bool WantsStream(const httplib::Request& request) {
    return request.get_header_value("Accept").find("text/event-stream") != std::string::npos;
}

}  // namespace

json StreamDiff(const json& before, const json& after) {
    json out = json::array();
    DiffInto("/", before, after, out);
    return out;
}

struct RealtimeModule::Streams {
    std::mutex mutex;
    std::set<std::shared_ptr<Channel>> open;
    std::atomic<bool> stopping{false};
    // Loop thread only.
    std::map<Channel*, std::shared_ptr<Follow>> follows;

    void StopAll() {
        stopping = true;
        std::lock_guard lock(mutex);
        for (const auto& channel : open) channel->wake.notify_all();
    }
};

RealtimeModule::RealtimeModule() : m_streams(std::make_shared<Streams>()) {}
RealtimeModule::~RealtimeModule() { m_streams->StopAll(); }
void RealtimeModule::Stop() { m_streams->StopAll(); }

namespace {

// Sends the channel's events until it closes, the client goes or the server stops.
void ServeChannel(httplib::Response& response, std::shared_ptr<Channel> channel,
                  std::shared_ptr<RealtimeModule::Streams> streams, double keepAliveSeconds, Activity* activity,
                  std::function<void()> release) {
    {
        std::lock_guard lock(streams->mutex);
        streams->open.insert(channel);
    }
    if (activity) activity->StreamOpened();
    const auto keepAlive = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(keepAliveSeconds));
    response.set_header("Cache-Control", "no-cache");
    response.set_chunked_content_provider(
        "text/event-stream",
        [channel, streams, keepAlive](size_t, httplib::DataSink& sink) {
            std::deque<std::string> items;
            bool closed = false;
            {
                std::unique_lock lock(channel->mutex);
                channel->wake.wait_for(lock, keepAlive, [&] {
                    return !channel->out.empty() || channel->closed || streams->stopping.load();
                });
                if (streams->stopping) return false;
                items.swap(channel->out);
                closed = channel->closed;
            }
            if (items.empty() && !closed) items.push_back(EventText("keep-alive", nullptr));
            for (const auto& item : items) {
                if (!sink.write(item.data(), item.size())) return false;
            }
            if (closed) sink.done();
            return true;
        },
        [channel, streams, activity, release](bool) {
            {
                std::lock_guard lock(streams->mutex);
                streams->open.erase(channel);
            }
            if (activity) activity->StreamClosed();
            release();
        });
}

}  // namespace

void RealtimeModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    std::shared_ptr<Streams> streams = m_streams;

    context.http.Get(R"(/\.lumo/link)", [ctx, streams](const httplib::Request&, httplib::Response& response) {
        auto channel = std::make_shared<Channel>();
        channel->Push(EventText("hello", {{"keepAlive", ctx->options.keepAliveSeconds}}));
        ServeChannel(response, channel, streams, ctx->options.keepAliveSeconds, ctx->activity, [] {});
    });

    context.http.Get(R"(/(.*)\.json)", [ctx, streams](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return SendError(response, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        auto keys = KeysOf(request);
        if (!keys) return SendError(response, MakeError(ErrorCode::InvalidPath, "invalid path"));

        if (!WantsStream(request)) {
            auto read = ctx->loop.Ask<std::optional<json>>(
                [ctx, keys = *keys, who = caller.identity](auto done) {
                    // On a shared database the node is read as stored: a write another server
                    // answered reaches this one's cache only a moment later.
                    if (ctx->pg)
                        if (auto stored = ctx->pg->Read(keys)) ctx->database.Refresh(keys, std::move(*stored));
                    if (!ctx->database.Allows(Access::Read, keys, who)) return done(std::nullopt);
                    done(platform::cloud::tree::ValueAt(ctx->database.root(), keys));
                },
                kAskTimeout);
            if (!read) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
            if (!*read) return SendError(response, MakeError(ErrorCode::PermissionDenied, "read refused"));
            return SendJson(response, **read);
        }

        auto channel = std::make_shared<Channel>();
        auto follow = std::make_shared<Follow>();
        follow->keys = *keys;
        follow->who = caller.identity;
        follow->expiresAt = caller.expiresAt;
        follow->channel = channel;
        auto started = ctx->loop.Ask<bool>(
            [ctx, streams, follow](auto done) {
                Database& db = ctx->database;
                if (!db.Allows(Access::Read, follow->keys, follow->who)) return done(false);
                follow->last = platform::cloud::tree::ValueAt(db.root(), follow->keys);
                follow->channel->Push(EventText("put", {{"path", "/"}, {"data", follow->last}}));
                std::weak_ptr<Follow> weak = follow;
                follow->watch = db.Watch(follow->keys, [ctx, weak](const json& after) {
                    auto f = weak.lock();
                    if (!f || !f->watch) return;
                    auto end = [&](std::string_view event, const char* why) {
                        f->channel->Push(EventText(event, why), true);
                        ctx->database.Unwatch(f->watch);
                        f->watch = 0;
                    };
                    if (!f->who.uid.empty() && f->expiresAt <= Auth::UnixNow())
                        return end("auth_revoked", "token expired");
                    if (!ctx->database.Allows(Access::Read, f->keys, f->who)) return end("cancel", "permission denied");
                    for (const auto& step : StreamDiff(f->last, after))
                        f->channel->Push(EventText(step["event"].get<std::string>(),
                                                   {{"path", step["path"]}, {"data", step["data"]}}));
                    f->last = after;
                });
                streams->follows[follow->channel.get()] = follow;
                done(true);
            },
            kAskTimeout);
        if (!started) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
        if (!*started) return SendError(response, MakeError(ErrorCode::PermissionDenied, "read refused"));
        ServerLoop* loop = &ctx->loop;
        ServeChannel(response, channel, streams, ctx->options.keepAliveSeconds, ctx->activity, [ctx, loop, streams, channel] {
            loop->Post([ctx, streams, channel] {
                auto it = streams->follows.find(channel.get());
                if (it == streams->follows.end()) return;
                if (it->second->watch) ctx->database.Unwatch(it->second->watch);
                streams->follows.erase(it);
            });
        });
    });

    // Writes: the rules with the token's identity, then the change, as one
    // step on the data thread (and, with a shared store, one transaction).
    auto write = [ctx](const httplib::Request& request, httplib::Response& response, std::string_view method) {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused) return SendError(response, MakeError(ErrorCode::Unauthenticated, "token not valid"));
        auto keys = KeysOf(request);
        if (!keys) return SendError(response, MakeError(ErrorCode::InvalidPath, "invalid path"));
        json body;
        if (method != "DELETE") {
            body = json::parse(request.body, nullptr, false);
            if (body.is_discarded()) return SendError(response, MakeError(ErrorCode::InvalidData, "the body is not JSON"));
            // Before any copy of the value: copies and comparisons recurse.
            if (const std::string refused = platform::cloud::tree::CheckValue(body); !refused.empty())
                return SendError(response, MakeError(ErrorCode::InvalidData, refused));
        }
        std::vector<Database::Change> changes;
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
            if (!body.is_object()) return SendError(response, MakeError(ErrorCode::InvalidData, "a patch needs an object"));
            for (const auto& [relative, value] : body.items()) {
                const auto rel = platform::cloud::ParsePath(relative);
                if (!rel || rel->empty())
                    return SendError(response, MakeError(ErrorCode::InvalidPath, "invalid child path"));
                PathKeys full = *keys;
                full.insert(full.end(), rel->begin(), rel->end());
                for (const auto& [earlier, unused] : changes) {
                    if (platform::cloud::IsPrefixOf(earlier, full) || platform::cloud::IsPrefixOf(full, earlier))
                        return SendError(response, MakeError(ErrorCode::InvalidPath, "overlapping child paths"));
                }
                changes.emplace_back(std::move(full), value);
            }
            answer = body;
        }
        auto result = ctx->loop.Ask<Error>(
            [ctx, who = caller.identity, changes = std::move(changes)](auto done) mutable {
                done(ctx->database.ApplyAs(std::move(changes), who));
            },
            kAskTimeout);
        if (!result) return SendError(response, MakeError(ErrorCode::Disconnected, "server busy"));
        if (*result) return SendError(response, *result);
        SendJson(response, answer);
    };
    context.http.Put(R"(/(.*)\.json)", [write](const auto& rq, auto& rs) { write(rq, rs, "PUT"); });
    context.http.Patch(R"(/(.*)\.json)", [write](const auto& rq, auto& rs) { write(rq, rs, "PATCH"); });
    context.http.Post(R"(/(.*)\.json)", [write](const auto& rq, auto& rs) { write(rq, rs, "POST"); });
    context.http.Delete(R"(/(.*)\.json)", [write](const auto& rq, auto& rs) { write(rq, rs, "DELETE"); });
}

}  // namespace backend
