#pragma once
// The main-thread dispatch queue: the only way results of other threads
// (HTTP, database, functions, ads) enter the game. Any thread posts; the frame
// loop drains at the start of each frame, on the main thread.

#include <cstddef>
#include <functional>

namespace platform {

class Dispatch {
public:
    // Queues `fn` to run at the next drain. Safe from any thread.
    static void Post(std::function<void()> fn);

    // Runs, in posting order, what was queued before the call; calls posted
    // while draining wait for the next frame. A call that throws is logged
    // at error level and the rest still run. Returns how many ran.
    static size_t Drain();

    static size_t Pending();
    // Drops everything queued (tests).
    static void Clear();
    // Called (on the posting thread, after the call is queued) by every Post,
    // so a frame loop asleep in its event wait wakes for the result. Null
    // for none.
    static void SetWakeHook(void (*wake)());
};

}  // namespace platform
