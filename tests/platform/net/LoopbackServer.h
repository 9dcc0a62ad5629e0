#pragma once
// An HTTP server, or an https one with a given key and certificate, on
// 127.0.0.1 (a free port) for the clients' tests, and the helpers to wait for
// results on the main thread.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Dispatch.h"

namespace net_test {

template <class Server>
class BasicLoopbackServer {
public:
    // The arguments of the server (an https server's certificate and key).
    template <class... Args>
    explicit BasicLoopbackServer(Args&&... args)
        : server(std::forward<Args>(args)...), m_port(server.bind_to_any_port("127.0.0.1")) {}
    ~BasicLoopbackServer() { Stop(); }
    BasicLoopbackServer(const BasicLoopbackServer&) = delete;
    BasicLoopbackServer& operator=(const BasicLoopbackServer&) = delete;

    // Starts serving the handlers registered on `server`.
    // Returns once the server accepts: a stop() that came before its accept
    // loop began would be missed, and the join in Stop() would wait for ever.
    void Start() {
        m_thread = std::thread([this] { server.listen_after_bind(); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!m_thread.joinable()) return;
        server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string Url(const std::string& path) const {
        constexpr bool tls = !std::is_same_v<Server, httplib::Server>;
        return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

    Server server;

private:
    int m_port;
    std::thread m_thread;
};

using LoopbackServer = BasicLoopbackServer<httplib::Server>;
using TlsLoopbackServer = BasicLoopbackServer<httplib::SSLServer>;

// What a TLS server's handlers saw of the connections their requests came
// on: for each request, in the order answered, its path and whether its
// connection resumed an earlier TLS session rather than making a full
// handshake. `Answer` also closes the connection, so that each request of a
// client comes on a new one.
class SessionLog {
public:
    void Answer(const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({req.path, req.ssl != nullptr && SSL_session_reused(req.ssl) == 1});
        }
        res.set_header("Connection", "close");
    }
    struct Seen {
        std::string path;
        bool resumed = false;
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& seen, std::ostream* out) {
            *out << seen.path << (seen.resumed ? " resumed" : " full handshake");
        }
    };
    std::vector<Seen> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// A loopback port that was free a moment ago and that nothing listens on.
inline int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Holds server handlers until the test opens it.
class Gate {
public:
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // False when the gate stayed shut for 10 s (a test that forgot it).
    bool Wait() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Drains the dispatch queue as frames do until `done` holds; gives up after
// 10 s so a broken client fails the test instead of hanging it.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        platform::Dispatch::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drains for a little while (to show that nothing more arrives).
inline void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        platform::Dispatch::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace net_test
