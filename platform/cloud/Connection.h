#pragma once
// One game instance's link to the cloud: its identity, whether it is online,
// and the wire (latency) its database operations and function calls travel.
// The database client and the functions client of one instance share it.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/cloud/DeliveryQueue.h"
#include "platform/cloud/Identity.h"

namespace platform::cloud {

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Set by the game on start-up and again on sign-in; what the server
    // checks every later operation against.
    void SetIdentity(Identity identity) { m_identity = std::move(identity); }
    const Identity& identity() const { return m_identity; }

    bool IsConnected() const { return m_connected; }
    // Listeners hear every change. Going offline then drops everything on
    // the wire: operations not yet at the server fail with Disconnected.
    void SetConnected(bool connected);

    void SetLatencyFrames(int frames) { m_wire.SetLatencyFrames(frames); }
    void SetLatencySeconds(double seconds) { m_wire.SetLatencySeconds(seconds); }

    DeliveryQueue& wire() { return m_wire; }

    using Listener = std::function<void(bool connected)>;
    uint64_t AddListener(Listener listener);
    void RemoveListener(uint64_t id);

private:
    Identity m_identity;
    bool m_connected = true;
    DeliveryQueue m_wire;
    std::map<uint64_t, Listener> m_listeners;
    uint64_t m_nextListener = 1;
};

}  // namespace platform::cloud
