#pragma once
// Whether anybody uses the server: the time of the last request and the
// number of event streams open. A game holds its link stream for as long as
// it runs, so a server with no stream and no request for a while has no game
// left (--exit-when-idle). Any thread.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace backend {

class Activity {
public:
    Activity() { Touch(); }

    void Touch() { m_lastMillis.store(NowMillis()); }
    void StreamOpened() {
        m_streams.fetch_add(1);
        Touch();
    }
    void StreamClosed() {
        m_streams.fetch_sub(1);
        Touch();
    }
    // 0 while a stream is open.
    double IdleSeconds() const {
        if (m_streams.load() > 0) return 0;
        return static_cast<double>(NowMillis() - m_lastMillis.load()) / 1000.0;
    }

private:
    static int64_t NowMillis() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::atomic<int64_t> m_lastMillis{0};
    std::atomic<int> m_streams{0};
};

}  // namespace backend
