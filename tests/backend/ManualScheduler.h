#pragma once
// The battle functions' clock and timers, moved only by the test: Advance runs
// every timer due by then in time order, each at its own time.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "backend/battle/BattleFunctions.h"

namespace backend_test {

class ManualScheduler : public backend::battle::Scheduler {
public:
    double Now() const override { return m_now; }
    double Wall() const override { return 1.7e9 + m_now; }  // the same moving clock
    uint64_t After(double seconds, std::function<void()> task) override {
        m_tasks.emplace(m_now + seconds, std::make_pair(++m_next, std::move(task)));
        return m_next;
    }
    void Cancel(uint64_t id) override {
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
            if (it->second.first == id) return void(m_tasks.erase(it));
    }
    void Advance(double seconds) {
        const double until = m_now + seconds;
        while (!m_tasks.empty() && m_tasks.begin()->first <= until) {
            m_now = m_tasks.begin()->first;
            auto task = std::move(m_tasks.begin()->second.second);
            m_tasks.erase(m_tasks.begin());
            task();
        }
        m_now = until;
    }

private:
    double m_now = 100;
    uint64_t m_next = 0;
    std::multimap<double, std::pair<uint64_t, std::function<void()>>> m_tasks;
};

}  // namespace backend_test
