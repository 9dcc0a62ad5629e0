#pragma once
// lumo-server's HTTP front: an event-driven server (Asio) on a few I/O
// threads, each running an io_context of its own. A connection costs memory,
// not a thread: accepted, it is given to the threads in turn, and that one
// thread runs its completion handlers for its life; a handler's answer (often
// given later, from the data thread) is posted to that thread and written
// there, and an event stream is a queue its writer drains. Handlers that
// block run on a small worker pool. Plain HTTP, or TLS with a certificate and
// key file.

#include <functional>
#include <memory>
#include <string>

#include "backend/server/Http.h"

namespace backend {

struct FrontOptions {
    std::string host = "127.0.0.1";
    int port = 0;          // 0: any free port
    int threads = 0;       // I/O threads (an io_context each); 0: the machine's cores, at most 8
    int workers = 32;      // threads for blocking handlers
    int backlog = 1024;    // connections waiting to be accepted
    double requestSeconds = 10;  // a whole request (head and body), from its first wait
    size_t maxBodyBytes = 1u << 20;
    size_t maxHeaders = 100;
    size_t maxHeaderBytes = 64 * 1024;
    int maxConnectionsPerPeer = 0;  // 0: no cap
    // Both set: TLS.
    std::string certFile;
    std::string keyFile;
};

class HttpFront {
public:
    // `touched` runs (on an I/O thread) at every request that arrives.
    HttpFront(const http::Router& router, FrontOptions options, std::function<void()> touched);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds, listens and starts the threads; false (with `error`) when the
    // address, the port or the TLS files cannot be had.
    bool Start(std::string* error);
    int port() const;
    // Stops accepting and ends every connection; handlers of the worker
    // pool still running are waited for.
    void Stop();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace backend
