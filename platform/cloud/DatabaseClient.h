#pragma once
// A game instance's handle on the realtime database: read a node once, write
// or remove a node, and follow a node with value-changed subscriptions. The
// server checks every operation against the identity of the connection.
//
// Every completion and every event runs on the main thread through the
// dispatch queue, in a later frame than the call that caused it, never inside
// it. Offline, reads and writes fail with Disconnected; a subscription keeps
// its place and, on reconnection, hears the node's value again when it
// changed meanwhile. ".info/connected" is a boolean node of this client that
// can be read and followed offline too.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/cloud/DataSnapshot.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/Error.h"

namespace platform::cloud {

class Connection;
class Database;
class RemoteLink;

struct ReadResult {
    Error error;
    DataSnapshot snapshot;  // does not exist when the node has no data
};

struct ValueChangedEvent {
    Error error;  // set once when the subscription is refused; no events follow
    DataSnapshot snapshot;
};

using ReadCallback = std::function<void(const ReadResult&)>;
using WriteCallback = std::function<void(const Error&)>;
using ValueChangedHandler = std::function<void(const ValueChangedEvent&)>;
using SubscriptionId = uint64_t;

class DatabaseClient {
public:
    static constexpr std::string_view kConnectedPath = ".info/connected";

    // Both must outlive the client.
    DatabaseClient(Database& server, Connection& connection);
    // The same database served by lumo-server; the link must outlive the client.
    explicit DatabaseClient(RemoteLink& link);
    ~DatabaseClient();
    DatabaseClient(const DatabaseClient&) = delete;
    DatabaseClient& operator=(const DatabaseClient&) = delete;

    void GetValue(std::string_view path, ReadCallback done);
    // Replaces the node at `path`; a null value removes it.
    void SetValue(std::string_view path, nlohmann::json value, WriteCallback done = {});
    // The same with JSON text; text that does not parse fails with InvalidData.
    void SetRawJsonValue(std::string_view path, std::string_view jsonText, WriteCallback done = {});
    void RemoveValue(std::string_view path, WriteCallback done = {});

    // The handler hears the node's current value first, then its value after
    // every change at or below it. Answers 0, and never calls the handler,
    // when the path is not valid. A subscription the rules refuse hears one
    // event with PermissionDenied and ends.
    SubscriptionId Subscribe(std::string_view path, ValueChangedHandler handler);
    // No event reaches the handler after this returns.
    void Unsubscribe(SubscriptionId id);
    void UnsubscribeAll();

    // Test faults: the next `count` writes that reach the server fail with
    // WriteFailed and change nothing; -1 fails every write until set to 0.
    void InjectWriteFailures(int count) { m_writeFailures = count; }

    Connection& connection() { return m_connection; }

    struct Remote;

private:
    struct Subscription {
        PathKeys keys;
        std::string path;
        ValueChangedHandler handler;
        bool connectionState = false;  // follows ".info/connected"
        bool registered = false;       // known to the server
        uint64_t watch = 0;
        std::optional<nlohmann::json> lastDelivered;
    };

    void Later(std::function<void()> fn);
    void Write(std::string_view path, nlohmann::json value, WriteCallback done);
    void SendRegistration(SubscriptionId id);
    void Register(SubscriptionId id);
    void SendResync(SubscriptionId id);
    void OnServerChange(SubscriptionId id, const nlohmann::json& value);
    void Deliver(SubscriptionId id, nlohmann::json value);
    void OnConnectionChanged(bool connected);
    void DeliverConnectionState(SubscriptionId id, bool connected);
    void RemoteGet(PathKeys keys, ReadCallback done);
    void RemoteWrite(PathKeys keys, nlohmann::json value, WriteCallback done);
    void RemoteOpen(SubscriptionId id, double delaySeconds = 0);
    void RemoteClose(SubscriptionId id);
    void RemoteForget(SubscriptionId id);
    void RemoteEvent(SubscriptionId id, uint64_t generation, const std::string& event, const std::string& data);
    void RemoteEnd(SubscriptionId id, uint64_t generation, const Error& error);
    void Refuse(SubscriptionId id);

    Database* m_server = nullptr;  // in-process
    std::unique_ptr<Remote> m_remote;  // over the network
    Connection& m_connection;
    uint64_t m_connectionListener = 0;
    std::map<SubscriptionId, Subscription> m_subscriptions;
    SubscriptionId m_nextSubscription = 1;
    int m_writeFailures = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace platform::cloud
