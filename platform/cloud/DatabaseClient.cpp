/*
 * Carries out reads, writes and subscriptions either against a Database in the same process or
 * through a RemoteLink; the constructor used decides which of m_server and m_remote is set, and
 * the methods branch on that. Requests are checked locally first, then travel as closures over the
 * connection's wire, and the rules are asked when they arrive. A subscription is registered as a
 * watch on the database, whose changes come back over the wire to Deliver. Deliver remembers the
 * last value, which lets a reconnection tell whether anything was missed. Closures in flight are
 * tied to m_alive, so they do nothing once the client is gone.
 */
#include "platform/cloud/DatabaseClient.h"

#include <vector>

#include "platform/cloud/Connection.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/JsonTree.h"
#include "platform/cloud/DatabaseClientRemote.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Dispatch.h"

namespace platform::cloud {
namespace {

const tree::Limits& Limits() {
    static const tree::Limits limits;
    return limits;
}

// `fn` made harmless once its owner is gone: calls already on their way
// (dispatch queue, wire) outlive a client that is destroyed.
std::function<void()> Guarded(const std::shared_ptr<int>& alive, std::function<void()> fn) {
    // Only a weak pointer is captured: a shared one would keep the token alive itself, and the
    // test could never fail.
    return [alive = std::weak_ptr<int>(alive), fn = std::move(fn)] {
        if (!alive.expired()) fn();
    };
}

bool IsConnectedPath(std::string_view path) {
    // One leading slash is dropped, so ".info/connected" and "/.info/connected" both match, but a
    // second slash does not.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path == DatabaseClient::kConnectedPath;
}

// Write callbacks are optional and default to empty, and calling an empty std::function throws.
void Complete(const WriteCallback& done, Error error) {
    if (done) done(error);
}

}  // namespace

DatabaseClient::DatabaseClient(Database& server, Connection& connection)
    : m_server(&server), m_connection(connection) {
    m_connectionListener = m_connection.AddListener([this](bool connected) { OnConnectionChanged(connected); });
}

DatabaseClient::DatabaseClient(RemoteLink& link)
    : m_remote(std::make_unique<Remote>(link)), m_connection(link.connection()) {
    m_connectionListener = m_connection.AddListener([this](bool connected) { OnConnectionChanged(connected); });
    m_remote->tokenListener = link.AddTokenListener([this] {
        // A new identity: every stream starts again with the new token.
        for (const auto& [id, sub] : m_subscriptions) {
            // Offline, nothing is opened here; OnConnectionChanged opens the streams when the
            // connection returns.
            if (!sub.connectionState && m_connection.IsConnected()) RemoteOpen(id);
        }
    });
}

DatabaseClient::~DatabaseClient() {
    // This must come first: it needs m_server or m_remote to take back watches and streams whose
    // callbacks hold `this`. The listeners are removed for the same reason.
    UnsubscribeAll();
    if (m_remote) m_remote->link.RemoveTokenListener(m_remote->tokenListener);
    m_connection.RemoveListener(m_connectionListener);
}

void DatabaseClient::Later(std::function<void()> fn) { Dispatch::Post(Guarded(m_alive, std::move(fn))); }

void DatabaseClient::GetValue(std::string_view path, ReadCallback done) {
    if (!done) return;
    if (IsConnectedPath(path)) {
        // The state is read now and captured, so the answer is the one at the time of the call
        // even if the connection changes before it is delivered.
        const bool connected = m_connection.IsConnected();
        Later([done, connected] { done({{}, DataSnapshot(std::string(kConnectedPath), connected)}); });
        return;
    }
    auto keys = ParsePath(path);
    if (!keys) {
        Later([done, path = std::string(path)] { done({MakeError(ErrorCode::InvalidPath, "invalid path: " + path), {}}); });
        return;
    }
    // The path is checked before the connection, so a bad path gives InvalidPath offline as well.
    if (!m_connection.IsConnected()) {
        Later([done] { done({MakeError(ErrorCode::Disconnected, "offline"), {}}); });
        return;
    }
    if (m_remote) return RemoteGet(std::move(*keys), std::move(done));
    // Rules, identity and value are all looked up on arrival, not at the time of the call, so the
    // read sees changes made while it was on the wire.
    auto arrive = [this, done, keys = std::move(*keys)] {
        if (!m_server->Allows(Access::Read, keys, m_connection.identity())) {
            done({MakeError(ErrorCode::PermissionDenied, "read refused at " + JoinPath(keys)), {}});
            return;
        }
        done({{}, DataSnapshot(JoinPath(keys), tree::ValueAt(m_server->root(), keys))});
    };
    auto dropped = [done] { done({MakeError(ErrorCode::Disconnected, "connection lost"), {}}); };
    m_connection.wire().Send(Guarded(m_alive, std::move(arrive)), Guarded(m_alive, std::move(dropped)));
}

void DatabaseClient::SetValue(std::string_view path, nlohmann::json value, WriteCallback done) {
    Write(path, std::move(value), std::move(done));
}

void DatabaseClient::SetRawJsonValue(std::string_view path, std::string_view jsonText, WriteCallback done) {
    // The length is tested before parsing, so that oversized text costs no parse. Write still
    // checks the parsed value against the limits.
    if (jsonText.size() > Limits().maxWriteBytes) {
        Later([done] { Complete(done, MakeError(ErrorCode::InvalidData, "the write is too large")); });
        return;
    }
    nlohmann::json value = nlohmann::json::parse(jsonText, nullptr, false);
    if (value.is_discarded()) {
        Later([done] { Complete(done, MakeError(ErrorCode::InvalidData, "the text is not JSON")); });
        return;
    }
    Write(path, std::move(value), std::move(done));
}

void DatabaseClient::RemoveValue(std::string_view path, WriteCallback done) {
    Write(path, nullptr, std::move(done));
}

void DatabaseClient::Write(std::string_view path, nlohmann::json value, WriteCallback done) {
    // `done` is held by reference here but copied into the posted closure, which runs after Write
    // has returned. The first failed check below decides the answer: an invalid path written
    // offline gives InvalidPath, not Disconnected.
    auto fail = [this, &done](ErrorCode code, std::string message) {
        Later([done, error = MakeError(code, std::move(message))] { Complete(done, error); });
    };
    if (IsConnectedPath(path)) return fail(ErrorCode::PermissionDenied, "the connection state is read-only");
    auto keys = ParsePath(path);
    if (!keys) return fail(ErrorCode::InvalidPath, "invalid path: " + std::string(path));
    if (const std::string refused = tree::CheckValue(value, Limits()); !refused.empty())
        return fail(ErrorCode::InvalidData, refused);
    if (!m_connection.IsConnected()) return fail(ErrorCode::Disconnected, "offline");
    if (m_remote) return RemoteWrite(std::move(*keys), std::move(value), std::move(done));

    // The lambda is mutable because it moves its keys and value into the change, so it can run
    // only once.
    auto arrive = [this, done, keys = std::move(*keys), value = std::move(value)]() mutable {
        // The rules come before the injected failures, so a refused write does not use one up, and
        // Apply is reached only by a write they allow.
        if (!m_server->AllowsWrite(keys, m_connection.identity(), value))
            return Complete(done, MakeError(ErrorCode::PermissionDenied, "write refused at " + JoinPath(keys)));
        if (m_writeFailures != 0) {
            if (m_writeFailures > 0) --m_writeFailures;
            return Complete(done, MakeError(ErrorCode::WriteFailed, "write failed at " + JoinPath(keys)));
        }
        std::vector<Database::Change> changes;
        changes.emplace_back(std::move(keys), std::move(value));
        Complete(done, m_server->Apply(std::move(changes)));
    };
    auto dropped = [done] { Complete(done, MakeError(ErrorCode::Disconnected, "connection lost")); };
    m_connection.wire().Send(Guarded(m_alive, std::move(arrive)), Guarded(m_alive, std::move(dropped)));
}

SubscriptionId DatabaseClient::Subscribe(std::string_view path, ValueChangedHandler handler) {
    // Ids start at 1, which leaves 0 free to mean that there is no subscription.
    if (!handler) return 0;
    if (IsConnectedPath(path)) {
        const SubscriptionId id = m_nextSubscription++;
        Subscription& sub = m_subscriptions[id];
        sub.path = std::string(kConnectedPath);
        sub.handler = std::move(handler);
        sub.connectionState = true;
        DeliverConnectionState(id, m_connection.IsConnected());
        return id;
    }
    auto keys = ParsePath(path);
    if (!keys) return 0;
    const SubscriptionId id = m_nextSubscription++;
    Subscription& sub = m_subscriptions[id];
    sub.path = JoinPath(*keys);
    sub.keys = std::move(*keys);
    sub.handler = std::move(handler);
    // Offline and in process, the entry is only stored; OnConnectionChanged sends its registration
    // later.
    if (m_remote) RemoteOpen(id);
    else if (m_connection.IsConnected()) SendRegistration(id);
    return id;
}

void DatabaseClient::Unsubscribe(SubscriptionId id) {
    auto it = m_subscriptions.find(id);
    if (it == m_subscriptions.end()) return;
    // RemoteClose runs while the entry still exists and so keeps the follow entry, which
    // RemoteForget then erases. In process, an unregistered subscription has no watch to remove;
    // if its registration is still on the wire, Register finds no entry and stops.
    if (m_remote) RemoteClose(id);
    else if (it->second.registered) m_server->Unwatch(it->second.watch);
    m_subscriptions.erase(it);
    if (m_remote) RemoteForget(id);
}

void DatabaseClient::UnsubscribeAll() {
    for (auto& [id, sub] : m_subscriptions) {
        if (m_remote) RemoteClose(id);
        else if (sub.registered) m_server->Unwatch(sub.watch);
    }
    m_subscriptions.clear();
    if (m_remote) m_remote->follows.clear();
}

void DatabaseClient::SendRegistration(SubscriptionId id) {
    // Not dropped on a lost connection: the reconnection sends it again.
    m_connection.wire().Send(Guarded(m_alive, [this, id] { Register(id); }));
}

void DatabaseClient::Register(SubscriptionId id) {
    auto it = m_subscriptions.find(id);
    // A registration can arrive twice, when the connection is lost and restored before the first
    // one gets through. The second must not add another watch, since only one watch id is kept to
    // undo.
    if (it == m_subscriptions.end() || it->second.registered) return;
    Subscription& sub = it->second;
    if (!m_server->Allows(Access::Read, sub.keys, m_connection.identity())) {
        ValueChangedHandler handler = std::move(sub.handler);
        const std::string path = sub.path;
        m_subscriptions.erase(it);
        handler({MakeError(ErrorCode::PermissionDenied, "read refused at " + path), DataSnapshot(path, nullptr)});
        return;
    }
    sub.watch = m_server->Watch(sub.keys, [this, alive = std::weak_ptr<int>(m_alive), id](const nlohmann::json& value) {
        if (!alive.expired()) OnServerChange(id, value);
    });
    // Set before Deliver, which may refuse or run a handler that unsubscribes; both remove the
    // watch only if this flag is set.
    sub.registered = true;
    Deliver(id, tree::ValueAt(m_server->root(), sub.keys));
}

void DatabaseClient::OnServerChange(SubscriptionId id, const nlohmann::json& value) {
    // Offline, changes do not reach the client; the reconnection catches up.
    if (!m_connection.IsConnected()) return;
    // The capture copies the value, as the reference is only lent for the call. Two quick changes
    // therefore arrive as two events, each with its own value.
    m_connection.wire().Send(Guarded(m_alive, [this, id, value] { Deliver(id, value); }));
}

void DatabaseClient::SendResync(SubscriptionId id) {
    m_connection.wire().Send(Guarded(m_alive, [this, id] {
        auto it = m_subscriptions.find(id);
        if (it == m_subscriptions.end()) return;
        // The value is read on arrival and compared with the last one delivered. A node that went
        // from 5 to 7 and back to 5 while offline gives no event; one that never had a delivery
        // gets its value in any case.
        nlohmann::json current = tree::ValueAt(m_server->root(), it->second.keys);
        if (it->second.lastDelivered && *it->second.lastDelivered == current) return;
        Deliver(id, std::move(current));
    }));
}

void DatabaseClient::Deliver(SubscriptionId id, nlohmann::json value) {
    auto it = m_subscriptions.find(id);
    if (it == m_subscriptions.end()) return;
    // The rules are asked again at every delivery: a player taken out of a
    // room, or a connection whose identity changed, stops hearing the node.
    if (m_server && !m_server->Allows(Access::Read, it->second.keys, m_connection.identity())) {
        ValueChangedHandler handler = std::move(it->second.handler);
        const std::string path = it->second.path;
        // The watch id lives in the entry, so the watch is removed before the entry is erased. The
        // handler runs last, when it can change the subscriptions freely.
        if (it->second.registered) m_server->Unwatch(it->second.watch);
        m_subscriptions.erase(it);
        handler({MakeError(ErrorCode::PermissionDenied, "read refused at " + path), DataSnapshot(path, nullptr)});
        return;
    }
    // Stored as a copy before the value is moved into the snapshot, and before the handler runs,
    // which may erase this entry.
    it->second.lastDelivered = value;
    // The handler may unsubscribe itself; call a copy.
    ValueChangedHandler handler = it->second.handler;
    handler({{}, DataSnapshot(it->second.path, std::move(value))});
}

void DatabaseClient::DeliverConnectionState(SubscriptionId id, bool connected) {
    Later([this, id, connected] {
        // Looked up again because the subscription may have ended between the posting and this
        // call.
        auto it = m_subscriptions.find(id);
        if (it == m_subscriptions.end()) return;
        ValueChangedHandler handler = it->second.handler;
        handler({{}, DataSnapshot(std::string(kConnectedPath), connected)});
    });
}

void DatabaseClient::OnConnectionChanged(bool connected) {
    // The ids are gathered first so that the calls below do not run while the map is being walked.
    std::vector<SubscriptionId> ids;
    for (const auto& [id, sub] : m_subscriptions) ids.push_back(id);
    for (SubscriptionId id : ids) {
        const Subscription& sub = m_subscriptions.at(id);
        if (sub.connectionState) {
            DeliverConnectionState(id, connected);
        } else if (m_remote) {
            if (connected) RemoteOpen(id);
            else RemoteClose(id);
        } else if (connected) {
            // A registered subscription keeps its watch while offline, and OnServerChange drops
            // what happens meanwhile, so it needs only a comparison. One whose registration never
            // arrived has to send it again.
            if (sub.registered) SendResync(id);
            else SendRegistration(id);
        }
    }
}

}  // namespace platform::cloud
