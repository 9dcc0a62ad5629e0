#pragma once
// The server's one data thread. The database and the functions are main-thread
// objects; in the server this loop is their main thread: the HTTP front hands
// it work whose answer finishes the request (Call; blocking handlers may
// wait for it with Ask), and it runs timers and drains the dispatch
// queue (where the database schedules its saves).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace backend {

class ServerLoop {
public:
    using Task = std::function<void()>;

    // Any thread. Tasks posted after Stop are dropped. `ahead`, when given,
    // runs on the loop before any task of the round `task` runs in (a write
    // asks its store to start on its rooms, so that the round's writes wait
    // for their first round trips together).
    void Post(Task task, Task ahead = {});
    ServerLoop() = default;
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Runs `work` on the loop and waits for the value it hands to its
    // `done` (at once or later, from the loop). Nothing when the loop stops
    // or `timeout` passes first.
    template <class T>
    std::optional<T> Ask(std::function<void(std::function<void(T)> done)> work, std::chrono::milliseconds timeout) {
        auto promise = std::make_shared<std::promise<std::optional<T>>>();
        auto once = std::make_shared<std::once_flag>();
        std::future<std::optional<T>> future = promise->get_future();
        Post([this, work = std::move(work), promise, once] {
            work([this, promise, once](T value) {
                Answer([promise, once, value = std::make_shared<T>(std::move(value))](bool synced) {
                    std::call_once(*once, [&] {
                        promise->set_value(synced ? std::optional<T>(std::move(*value)) : std::nullopt);
                    });
                });
            });
        });
        if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
        return future.get();
    }

    // Runs `work` on the loop; `answer` is given the value `work` hands to
    // its `done` (at once or later), on the loop thread once the round's
    // writes are synced, or nothing when the sync failed. Nobody waits:
    // `answer` finishes the request itself. `ahead` as for Post.
    template <class T>
    void Call(std::function<void(std::function<void(T)> done)> work, std::function<void(std::optional<T>)> answer,
              Task ahead = {}) {
        auto once = std::make_shared<std::once_flag>();
        Post([this, work = std::move(work), answer = std::move(answer), once] {
            work([this, answer, once](T value) {
                Answer([answer, once, value = std::make_shared<T>(std::move(value))](bool synced) {
                    std::call_once(*once, [&] { answer(synced ? std::optional<T>(std::move(*value)) : std::nullopt); });
                });
            });
        }, std::move(ahead));
    }

    // Or, before Run, a store whose rounds become durable while the next
    // rounds run: after each round `seal` names the flush its answers wait
    // for (a ticket; nothing when a write of the round failed, and those
    // answers answer nothing), and `settle` hands back the flushes done
    // since (waiting for all in flight when asked to), in the order sent,
    // each with whether it succeeded. A round is answered when its ticket
    // is; looked for at each round's end, and waited for when no work is:
    // `socket`, when given, names the descriptor the next flush's outcome
    // comes on (-1 for none), which the idle loop then waits on, with its
    // own wake-up, instead of looking again every 100 µs.
    using Flushed = std::vector<std::pair<uint64_t, bool>>;
    void SetSealedSync(std::function<std::optional<uint64_t>()> seal, std::function<void(bool wait, Flushed&)> settle,
                       std::function<int()> socket = {});

    // Before Run: a store that groups its commits. `sync` runs after each
    // round of work (tasks, timers, the dispatch queue) and the answers Ask
    // was given in the round wait for it, so that no write is answered
    // before it is durable; when it fails, those Asks answer nothing.
    void SetSync(std::function<bool()> sync) { m_sync = std::move(sync); }

    // Loop thread only: `task` runs once `seconds` have passed.
    uint64_t After(double seconds, Task task);
    void Cancel(uint64_t id);
    // Seconds since the loop was made (steady).
    double Now() const;

    // Runs until Stop; the calling thread becomes the loop thread.
    void Run();
    void Stop();
    bool Stopping() const;

private:
    using Clock = std::chrono::steady_clock;
    // Loop thread: gives an answer now, or after the round's sync.
    void Answer(std::function<void(bool synced)> answer);
    void SyncRound();
    void Settle(bool wait);
    void WaitForFlushes(std::unique_lock<std::mutex>& lock);
    void WakePoll();
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::vector<Task> m_ahead;
    bool m_stop = false;
    std::multimap<Clock::time_point, std::pair<uint64_t, Task>> m_timers;  // loop thread only
    uint64_t m_nextTimer = 1;
    Clock::time_point m_start = Clock::now();
    std::function<bool()> m_sync;
    std::vector<std::function<void(bool)>> m_held;  // loop thread only
    std::function<std::optional<uint64_t>()> m_seal;
    std::function<void(bool, Flushed&)> m_settle;
    std::function<int()> m_socket;
    int m_wakeFd = -1;       // an eventfd Post writes to while the loop waits in poll
    bool m_polling = false;  // under m_mutex
    // Sealed rounds waiting for their flushes (ticket, answers), in order,
    // and the last ticket settled.
    std::deque<std::pair<uint64_t, std::vector<std::function<void(bool)>>>> m_sealed;
    uint64_t m_settledTicket = 0;
};

}  // namespace backend
