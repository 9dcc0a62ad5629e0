// The database client over lumo-server: reads and writes as REST requests,
// subscriptions as event streams whose "put" and "patch" events are merged
// into a copy of the node, which is delivered whole when it changed.

#include <algorithm>
#include <cctype>

#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/DatabaseClientRemote.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/RemoteLink.h"

namespace platform::cloud {

namespace {

// The byte is taken as unsigned char because isalnum needs a non-negative value and the shift must
// give an index from 0 to 15. A space (0x20) gives hex[2] and hex[0], so "%20". A dot or slash
// inside a key is encoded too, so it can't be taken for the ".json" suffix or a path separator.
std::string EncodeKey(std::string_view key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The keys "rooms" and "a b" give "/rooms/a%20b.json"; no keys, the root, give "/.json".
std::string UrlPath(const PathKeys& keys) {
    std::string path;
    for (const auto& key : keys) path += "/" + EncodeKey(key);
    return (path.empty() ? "/" : path) + ".json";
}

// Applies one stream event to the follower's copy of its node.
bool Merge(nlohmann::json& copy, const std::string& event, const nlohmann::json& data) {
    // Text that did not parse arrives here as a discarded value, which is not an object, so it is
    // turned down by the same test.
    if (!data.is_object() || !data.contains("path") || !data["path"].is_string()) return false;
    const auto keys = ParsePath(data["path"].get<std::string>());
    if (!keys) return false;
    // An event without "data" counts as null, which clears the node. The const reference keeps the
    // temporary alive until the function ends.
    const nlohmann::json& value = data.contains("data") ? data["data"] : nlohmann::json();
    auto assign = [&copy](const PathKeys& at, nlohmann::json v) {
        if (at.empty()) {
            copy = tree::Normalised(std::move(v));
            return;
        }
        // A copy holding null or a plain value has no children, so it becomes an object before a
        // child is assigned.
        if (!copy.is_object() && !copy.is_array()) copy = nlohmann::json::object();
        tree::Assign(copy, at, std::move(v));
        // A container emptied by a removal turns into null, so that "no data" has one form when
        // RemoteEvent compares values.
        if ((copy.is_object() || copy.is_array()) && copy.empty()) copy = nullptr;
    };
    if (event == "put") {
        assign(*keys, value);
        return true;
    }
    // Member names are paths relative to the event's own: path "/a" with {"b/c": 1} sets a/b/c and
    // leaves the other children of a alone. A name that is not a valid path is skipped while the
    // rest still apply.
    if (event == "patch" && value.is_object()) {
        for (const auto& [relative, child] : value.items()) {
            const auto rel = ParsePath(relative);
            if (!rel) continue;
            PathKeys at = *keys;
            at.insert(at.end(), rel->begin(), rel->end());
            assign(at, child);
        }
        return true;
    }
    return false;
}

}  // namespace

void DatabaseClient::RemoteGet(PathKeys keys, ReadCallback done) {
    const std::string path = JoinPath(keys);
    // The callback captures the path and `done` but not the client, so an answer that comes late
    // touches no member.
    m_remote->link.Request("GET", UrlPath(keys), {}, [done, path](const RemoteLink::Response& response) {
        if (Error error = ErrorFromResponse(response)) return done({error, {}});
        nlohmann::json value = nlohmann::json::parse(response.body, nullptr, false);
        if (value.is_discarded()) return done({MakeError(ErrorCode::Internal, "the answer is not JSON"), {}});
        done({{}, DataSnapshot(path, std::move(value))});
    });
}

void DatabaseClient::RemoteWrite(PathKeys keys, nlohmann::json value, WriteCallback done) {
    // A positive count drops by one per write, so 2 fails two writes; a negative one is never
    // lowered and goes on failing. No request is sent, and the answer goes through Later so that
    // `done` does not run inside the caller.
    if (m_writeFailures != 0) {
        if (m_writeFailures > 0) --m_writeFailures;
        Later([done, path = JoinPath(keys)] {
            if (done) done(MakeError(ErrorCode::WriteFailed, "write failed at " + path));
        });
        return;
    }
    const bool remove = value.is_null();
    // Null is sent as DELETE without a body. The replace handler swaps invalid UTF-8 for a
    // substitute character, where the default would throw.
    m_remote->link.Request(remove ? "DELETE" : "PUT", UrlPath(keys),
                           remove ? std::string() : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                           [done](const RemoteLink::Response& response) {
                               if (done) done(ErrorFromResponse(response));
                           });
}

void DatabaseClient::RemoteOpen(SubscriptionId id, double delaySeconds) {
    auto it = m_subscriptions.find(id);
    if (it == m_subscriptions.end() || it->second.connectionState) return;
    Remote::Follow& follow = m_remote->follows[id];
    m_remote->link.CloseStream(follow.stream);
    // Both callbacks carry this number. Reopening or closing raises it, so whatever a former
    // stream still reports no longer matches and is ignored.
    const uint64_t generation = ++follow.generation;
    follow.stream = m_remote->link.OpenStream(
        UrlPath(it->second.keys),
        [this, id, generation](const std::string& event, const std::string& data) {
            RemoteEvent(id, generation, event, data);
        },
        [this, id, generation](const Error& error) { RemoteEnd(id, generation, error); }, delaySeconds);
}

void DatabaseClient::RemoteForget(SubscriptionId id) { m_remote->follows.erase(id); }

// While the subscription exists its follow entry stays, with copy and generation, for the next
// RemoteOpen. Once the subscription is erased, as in Refuse, the entry goes too.
void DatabaseClient::RemoteClose(SubscriptionId id) {
    auto it = m_remote->follows.find(id);
    if (it == m_remote->follows.end()) return;
    m_remote->link.CloseStream(it->second.stream);
    it->second.stream = 0;
    ++it->second.generation;
    if (!m_subscriptions.count(id)) m_remote->follows.erase(it);
}

void DatabaseClient::Refuse(SubscriptionId id) {
    auto it = m_subscriptions.find(id);
    if (it == m_subscriptions.end()) return;
    // The handler is moved out and the subscription erased before RemoteClose, which then drops
    // the follow entry. Calling the handler last lets it subscribe again without meeting
    // half-removed state.
    ValueChangedHandler handler = std::move(it->second.handler);
    const std::string path = it->second.path;
    m_subscriptions.erase(it);
    RemoteClose(id);
    handler({MakeError(ErrorCode::PermissionDenied, "read refused at " + path), DataSnapshot(path, nullptr)});
}

void DatabaseClient::RemoteEvent(SubscriptionId id, uint64_t generation, const std::string& event,
                                 const std::string& data) {
    auto it = m_remote->follows.find(id);
    if (it == m_remote->follows.end() || it->second.generation != generation) return;
    Remote::Follow& follow = it->second;
    if (event == "cancel") return Refuse(id);
    if (event == "auth_revoked") return RemoteOpen(id, m_remote->link.options().minBackoffSeconds);
    if (event != "put" && event != "patch") return;  // keep-alive
    const nlohmann::json parsed = nlohmann::json::parse(data, nullptr, false);
    if (!Merge(follow.copy, event, parsed)) return;
    // Any event that merges proves the stream works, so the next failure starts again from the
    // shortest delay, even if the value is unchanged.
    follow.backoff = 0;
    auto sub = m_subscriptions.find(id);
    if (sub == m_subscriptions.end()) return;
    // A repeated event, or a reconnection to an unchanged node, is no change.
    if (sub->second.lastDelivered && *sub->second.lastDelivered == follow.copy) return;
    Deliver(id, follow.copy);
}

void DatabaseClient::RemoteEnd(SubscriptionId id, uint64_t generation, const Error& error) {
    auto it = m_remote->follows.find(id);
    if (it == m_remote->follows.end() || it->second.generation != generation) return;
    it->second.stream = 0;
    if (error.code == ErrorCode::PermissionDenied) return Refuse(id);
    if (!m_connection.IsConnected()) return;  // the reconnection opens it again
    const RemoteLink::Options& options = m_remote->link.options();
    Remote::Follow& follow = it->second;
    // The delay doubles within the limits. With limits of 1 and 30 seconds, for instance, it runs
    // 1, 2, 4, 8, 16, 30: the first 0 is raised to 1, and 32 is cut to 30.
    follow.backoff = std::clamp(follow.backoff * 2, options.minBackoffSeconds, options.maxBackoffSeconds);
    RemoteOpen(id, follow.backoff);
}

}  // namespace platform::cloud
