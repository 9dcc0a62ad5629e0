/*
 * Keeps one mutex-guarded queue of callables that Post fills and Drain empties a batch at a time.
 * Both the callables and the wake hook run with the mutex released, so they can call Dispatch
 * again without deadlock.
 */
#include "platform/core/Dispatch.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::deque<std::function<void()>> g_queue;
std::atomic<void (*)()> g_wake{nullptr};
}  // namespace

void Dispatch::Post(std::function<void()> fn) {
    // An empty function would throw when Drain called it.
    if (!fn) return;
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(std::move(fn));
    }
    // Loaded once, so a hook cleared between the test and the call cannot lead to a null call.
    if (auto wake = g_wake.load()) wake();
}

void Dispatch::SetWakeHook(void (*wake)()) { g_wake.store(wake); }

size_t Dispatch::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        if (g_queue.empty()) return 0;  // the common frame: nothing queued, nothing allocated
        batch.swap(g_queue);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            LUMO_LOG_ERROR(std::string("dispatched call failed: ") + e.what());
        } catch (...) {
            LUMO_LOG_ERROR("dispatched call failed");
        }
    }
    return batch.size();
}

size_t Dispatch::Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

void Dispatch::Clear() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(g_mutex);
        // The callables are destroyed after the lock is released, so a destructor that posts does
        // not deadlock.
        dropped.swap(g_queue);
    }
}

}  // namespace platform
