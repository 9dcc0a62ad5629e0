/*
 * Runs posted tasks, due timers and the dispatch queue in rounds on one thread, and with a store
 * hook set holds a round's answers back until the outcome of its writes is known. Other threads
 * enter through Post and Stop, which share the task queues and two flags with the loop under
 * m_mutex; timers, held answers and sealed rounds belong to the loop thread and take no lock. With
 * a plain sync, SyncRound answers at the end of the same round. With a seal, the answers queue up
 * by ticket and Settle gives them out as flushes finish, while later rounds already run.
 */
#include "backend/server/ServerLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

namespace backend {
namespace {

// How often an idle loop looks whether the flushes of its sealed rounds are done.
constexpr auto kFlushLook = std::chrono::microseconds(100);

// A task's exception is logged, never the end of the loop.
void RunLogged(const ServerLoop::Task& task, const char* failed) {
    try {
        task();
    } catch (const std::exception& e) {
        LUMO_LOG_ERROR(failed + std::string(e.what()));
    }
}

}  // namespace

ServerLoop::~ServerLoop() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void ServerLoop::SetSealedSync(std::function<std::optional<uint64_t>()> seal,
                               std::function<void(bool wait, Flushed&)> settle, std::function<int()> socket) {
    m_seal = std::move(seal);
    m_settle = std::move(settle);
    if (socket && m_wakeFd < 0) m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Post could not wake a poll without the eventfd, so when making it fails the socket is not
    // kept and WaitForFlushes looks every 100 µs instead.
    if (m_wakeFd >= 0) m_socket = std::move(socket);
}

void ServerLoop::Post(Task task, Task ahead) {
    bool polling = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_tasks.push_back(std::move(task));
        if (ahead) m_ahead.push_back(std::move(ahead));
        // WaitForFlushes sets this flag under the same lock, so either the loop sees the new task
        // before it polls, or the flag is seen here. The condition variable alone cannot wake a
        // thread that sits in poll.
        polling = m_polling;
    }
    if (polling) WakePoll();
    m_wake.notify_one();
}

void ServerLoop::WakePoll() {
    const uint64_t one = 1;
    [[maybe_unused]] const auto wrote = ::write(m_wakeFd, &one, sizeof one);
}

uint64_t ServerLoop::After(double seconds, Task task) {
    const uint64_t id = m_nextTimer++;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    m_timers.emplace(due, std::make_pair(id, std::move(task)));
    return id;
}

// Scans the timers one by one, as they are sorted by due time and not by id. An id that has
// already fired or was never given changes nothing.
void ServerLoop::Cancel(uint64_t id) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.first == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void ServerLoop::Answer(std::function<void(bool synced)> answer) {
    if (m_sync || m_seal) m_held.push_back(std::move(answer));
    else answer(true);
}

void ServerLoop::SyncRound() {
    if (m_seal) {
        // Brings m_settledTicket up to date before the new ticket is compared with it.
        Settle(false);
        const auto ticket = m_seal();
        std::vector<std::function<void(bool)>> held;
        held.swap(m_held);
        // With 7 settled, ticket 8 queues the answers, while ticket 7 has no flush left to wait
        // for.
        if (ticket && *ticket > m_settledTicket) {
            m_sealed.emplace_back(*ticket, std::move(held));
            return;
        }
        // Failed, or resting only on flushes already done.
        for (auto& answer : held) answer(ticket.has_value());
        return;
    }
    if (!m_sync) return;
    const bool synced = m_sync();
    std::vector<std::function<void(bool)>> held;
    held.swap(m_held);
    for (auto& answer : held) answer(synced);
}

void ServerLoop::Settle(bool wait) {
    if (!m_seal || m_sealed.empty()) return;
    Flushed flushed;
    m_settle(wait, flushed);
    for (const auto& [ticket, ok] : flushed) {
        m_settledTicket = std::max(m_settledTicket, ticket);
        while (!m_sealed.empty() && m_sealed.front().first <= ticket) {
            auto answers = std::move(m_sealed.front().second);
            // With rounds 4 and 5 waiting and only (5, true) reported, round 4 is answered false,
            // as no outcome came for its own ticket, and round 5 true.
            const bool durable = ok && m_sealed.front().first == ticket;
            m_sealed.pop_front();
            for (auto& answer : answers) answer(durable);
        }
    }
}

double ServerLoop::Now() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

bool ServerLoop::Stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void ServerLoop::Stop() {
    bool polling = false;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        polling = m_polling;
    }
    if (polling) WakePoll();
    m_wake.notify_all();
}

void ServerLoop::WaitForFlushes(std::unique_lock<std::mutex>& lock) {
    // Called with m_mutex held, so the callback must not post to this loop or stop it.
    const int socket = m_socket ? m_socket() : -1;
    if (socket < 0) {
        m_wake.wait_for(lock, kFlushLook, [this] { return m_stop || !m_tasks.empty(); });
        return;
    }
    // Until the flush's outcome comes, a task is posted, or the next timer is due.
    int timeout = 50;
    if (!m_timers.empty()) {
        // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of 0. An
        // overdue timer gives 0, and one 200 ms away is cut to 50.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_timers.begin()->first - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, timeout));
    }
    m_polling = true;
    lock.unlock();
    pollfd fds[2] = {{socket, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    ::poll(fds, 2, timeout);
    uint64_t count = 0;
    // Sets the counter back to zero, or the next poll would return at once. The descriptor is
    // non-blocking, so this does not hang when the socket or the timeout ended the wait.
    [[maybe_unused]] const auto got = ::read(m_wakeFd, &count, sizeof count);
    lock.lock();
    m_polling = false;
}

void ServerLoop::Run() {
    for (;;) {
        std::deque<Task> tasks;
        std::vector<Task> ahead;
        {
            std::unique_lock lock(m_mutex);
            // While sealed rounds wait for their flushes, the loop looks for
            // them often, and for the next task between looks.
            while (!m_sealed.empty() && m_tasks.empty() && !m_stop) {
                lock.unlock();
                // Runs unlocked because the answers it gives may call Post, which takes m_mutex;
                // the conditions are therefore checked again afterwards.
                Settle(false);
                lock.lock();
                if (m_sealed.empty() || !m_tasks.empty() || m_stop) break;
                if (!m_timers.empty() && m_timers.begin()->first <= Clock::now()) break;
                WaitForFlushes(lock);
            }
            // The dispatch queue has no wake-up of its own: look at it often
            // while it holds work.
            auto until = Clock::now() + std::chrono::milliseconds(platform::Dispatch::Pending() ? 1 : 50);
            if (!m_timers.empty() && m_timers.begin()->first < until) until = m_timers.begin()->first;
            m_wake.wait_until(lock, until, [this] { return m_stop || !m_tasks.empty(); });
            if (m_stop) break;
            tasks.swap(m_tasks);
            ahead.swap(m_ahead);
        }
        for (Task& task : ahead) RunLogged(task, "server task failed: ");
        for (Task& task : tasks) RunLogged(task, "server task failed: ");
        // Taken once for the round, so a timer that sets itself again with a delay waits for a
        // later round and cannot keep this loop going.
        const auto now = Clock::now();
        while (!m_timers.empty() && m_timers.begin()->first <= now) {
            Task task = std::move(m_timers.begin()->second.second);
            m_timers.erase(m_timers.begin());
            RunLogged(task, "server timer failed: ");
        }
        // Comes before SyncRound so that saves scheduled during the round are part of what it
        // commits or seals.
        platform::Dispatch::Drain();
        SyncRound();
    }
    // Tasks still queued at the stop are not run, but saves already dispatched are, and the last
    // step waits for the flushes in flight so that their rounds are answered.
    platform::Dispatch::Drain();
    SyncRound();
    Settle(true);
}

}  // namespace backend
