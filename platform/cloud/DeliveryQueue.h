#pragma once
// The wire between one client and the server, reduced to its timing: what is
// sent arrives in sending order, through the main-thread dispatch queue, never
// inside the call that sent it and never before the latency has passed.
// Latency counts frames (dispatch drains) and, on top, seconds of
// Time::realtimeSinceStartup(). Main thread only.

#include <cstddef>
#include <functional>
#include <memory>

namespace platform::cloud {

class DeliveryQueue {
public:
    DeliveryQueue();
    ~DeliveryQueue();
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;

    // Frames from sending to arrival; 1 (the next frame) at least and by default.
    void SetLatencyFrames(int frames);
    // Seconds from sending to arrival, counted once the frames have passed; 0 by default.
    void SetLatencySeconds(double seconds);

    // `arrive` runs when the item arrives. `dropped` (may be empty) runs, in
    // a later frame, instead when the item is dropped on the way.
    void Send(std::function<void()> arrive, std::function<void()> dropped = {});

    // Drops everything on the way (a lost connection).
    void DropAll();

    size_t InFlight() const;

    struct State;  // shared with the hops on their way through the dispatch queue

private:
    std::shared_ptr<State> m_state;
};

}  // namespace platform::cloud
