/*
 * Holds sent callbacks and runs them in sending order once their trip is over. Send appends an
 * item and starts a Hop, which reposts itself through Dispatch until the frames and the time have
 * passed, then marks the item due and lets DeliverDue run what is ready at the front. Hops hold
 * the shared State weakly, so they end quietly once the queue is gone.
 */
#include "platform/cloud/DeliveryQueue.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"

namespace platform::cloud {

struct DeliveryQueue::State {
    struct Item {
        uint64_t id = 0;
        std::function<void()> arrive;
        std::function<void()> dropped;
        bool due = false;
    };
    std::deque<Item> items;
    uint64_t nextId = 1;
    int latencyFrames = 1;
    double latencySeconds = 0;
    bool alive = true;
};

namespace {

using State = DeliveryQueue::State;

// Runs the arrived items at the front, in order; an item that is due behind
// one that is not waits for it, so order survives a change of latency.
void DeliverDue(const std::shared_ptr<State>& state) {
    // Tested afresh each round, because the callback just run may have dropped the items or
    // destroyed the queue.
    while (state->alive && !state->items.empty() && state->items.front().due) {
        // Taken out before it runs, so the callback may send or drop items without touching its
        // own entry.
        auto arrive = std::move(state->items.front().arrive);
        state->items.pop_front();
        if (arrive) arrive();
    }
}

// One hop per frame: each dispatch drain counts one frame of an item's trip.
void Hop(std::weak_ptr<State> weak, uint64_t id, int framesLeft, double dueAt) {
    Dispatch::Post([weak = std::move(weak), id, framesLeft, dueAt]() mutable {
        auto state = weak.lock();
        if (!state || !state->alive) return;
        // With a latency of 3 frames the hops carry 3, 2 and 1, and the third one delivers. While
        // only time is missing the count stays at 1.
        if (framesLeft > 1 || Time::realtimeSinceStartup() < dueAt) {
            Hop(std::move(weak), id, std::max(framesLeft - 1, 1), dueAt);
            return;
        }
        auto it = std::find_if(state->items.begin(), state->items.end(),
                               [id](const State::Item& item) { return item.id == id; });
        if (it == state->items.end()) return;  // dropped on the way
        it->due = true;
        DeliverDue(state);
    });
}

}  // namespace

DeliveryQueue::DeliveryQueue() : m_state(std::make_shared<State>()) {}

DeliveryQueue::~DeliveryQueue() {
    // Stops a DeliverDue loop that is running further up the stack. The items go without their
    // dropped callbacks being called.
    m_state->alive = false;
    m_state->items.clear();
}

void DeliveryQueue::SetLatencyFrames(int frames) { m_state->latencyFrames = std::max(frames, 1); }

void DeliveryQueue::SetLatencySeconds(double seconds) { m_state->latencySeconds = std::max(seconds, 0.0); }

void DeliveryQueue::Send(std::function<void()> arrive, std::function<void()> dropped) {
    const uint64_t id = m_state->nextId++;
    m_state->items.push_back(State::Item{id, std::move(arrive), std::move(dropped), false});
    const double dueAt = m_state->latencySeconds > 0
                             ? static_cast<double>(Time::realtimeSinceStartup()) + m_state->latencySeconds
                             : 0.0;
    Hop(m_state, id, m_state->latencyFrames, dueAt);
}

void DeliveryQueue::DropAll() {
    // The swap empties the queue first, so hops still under way find no item with their id.
    std::deque<State::Item> items;
    items.swap(m_state->items);
    for (auto& item : items) {
        if (item.dropped) Dispatch::Post(std::move(item.dropped));
    }
}

size_t DeliveryQueue::InFlight() const { return m_state->items.size(); }

}  // namespace platform::cloud
