#include "platform/cloud/Connection.h"

#include <vector>

namespace platform::cloud {

void Connection::SetConnected(bool connected) {
    if (connected == m_connected) return;
    m_connected = connected;
    // Listeners first, so that a client hears ".info/connected" turn false
    // before the failures of what was on the wire.
    // A listener may add or remove listeners; tell those present now.
    std::vector<uint64_t> ids;
    for (const auto& [id, listener] : m_listeners) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end()) continue;
        Listener listener = it->second;
        listener(connected);
    }
    if (!connected) m_wire.DropAll();
}

uint64_t Connection::AddListener(Listener listener) {
    const uint64_t id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Connection::RemoveListener(uint64_t id) { m_listeners.erase(id); }

}  // namespace platform::cloud
