#pragma once
// Writes from many request threads shared out over few commits: a thread
// whose write finds no commit under way (or fewer than `leaders`) takes every
// write waiting, its own among them, and commits them together; the others
// wait for the commit that carried theirs. A commit costs one sync of the
// log however many writes it holds, so a busy board pays one sync for all
// the uploads that came in during the last one.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace backend::leaderboard {

// `Write` is what the store needs to make one write's statements.
template <class Write>
class WriteGroups {
public:
    // Commits `writes` in one transaction; sets each one's `ok`.
    struct Pending {
        Write write;
        bool ok = false;
        bool done = false;
    };
    using Commit = std::function<void(std::vector<Pending*>& writes)>;

    WriteGroups(int leaders, Commit commit) : m_leaders(leaders), m_commit(std::move(commit)) {}

    // True once `write` is committed (durable); false when it or its commit failed.
    bool Run(Write write) {
        Pending mine{std::move(write)};
        std::unique_lock lock(m_mutex);
        m_waiting.push_back(&mine);
        while (!mine.done) {
            if (m_running < m_leaders && !m_waiting.empty()) {
                std::vector<Pending*> group;
                group.swap(m_waiting);
                ++m_running;
                lock.unlock();
                m_commit(group);
                lock.lock();
                --m_running;
                for (Pending* pending : group) pending->done = true;
                m_done.notify_all();
            } else {
                m_done.wait(lock);
            }
        }
        return mine.ok;
    }

private:
    const int m_leaders;
    const Commit m_commit;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<Pending*> m_waiting;
    int m_running = 0;
};

}  // namespace backend::leaderboard
