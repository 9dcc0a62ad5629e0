#pragma once
// The HTTP client: requests run on a worker thread (never blocking the frame)
// and each result reaches its callback on the main thread through the
// dispatch queue. Certificates and host names of https are verified, against
// the system's store and an optional file of certificates trusted besides it;
// a new connection resumes the TLS session of an earlier one to its server.
// Send and Abort are called on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform::net {

class HttpClient {
public:
    struct Options {
        // Refuse every URL (and redirect) that is not https.
        bool httpsOnly = false;
        // A longer body fails the request.
        size_t maxBodyBytes = 32u << 20;
        // With httpsOnly: plain http is still allowed to this machine (no
        // redirect leaves https, though).
        bool allowLoopbackHttp = false;
        // A PEM file of certificates trusted besides the system's store (a
        // self-hosted server's). When it cannot be read every request fails
        // with the reason.
        std::string caFile{};
    };
    using Callback = std::function<void(const HttpResponse& response)>;
    using RequestId = uint64_t;

    HttpClient();
    explicit HttpClient(Options options);
    // Stops what is in flight; those callbacks never run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The callback runs once, in a later frame: with the answer (any status),
    // or with an error text (no connection, time-out, refused by the policy,
    // a header with a line break).
    RequestId Send(HttpRequest request, Callback done);
    // Stops the request; its callback never runs. Unknown ids are ignored.
    void Abort(RequestId id);
    // Requests whose callback has not run yet.
    size_t InFlight() const;
    // Why every request fails (the certificate file cannot be read); empty
    // when requests may be sent.
    const std::string& refusal() const { return m_refusal; }

    struct Waiting;  // the callbacks, shared with results on their way to the main thread

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
    std::shared_ptr<Waiting> m_waiting;
    Options m_options;
    std::string m_refusal;
    RequestId m_nextId = 1;
};

}  // namespace platform::net
