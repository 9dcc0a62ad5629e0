#pragma once
// The one queue of plain web requests: one request in flight at a time, in
// the order of the calls, each given at most 30 s of unscaled frame time. A
// successful reply is parsed as JSON (whole numbers stay 64-bit integers,
// others doubles) and handed to the entry's callback with a success flag.
// Only https is sent, and plain http to this machine (a local server); a URL
// without a scheme gets "https://". An entry without form data is a GET, one
// with form data a POST; an entry may ask for DELETE instead.
//
// Update() is the processing step, called once per frame on the main thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/HttpResponse.h"

namespace platform::net {
class HttpClient;
}

namespace Vexa {

// A form value: written as its text form (bools "True"/"False").
using FormValue = std::variant<std::string, int64_t, double, bool>;
// Entries keep the order they were added in.
using FormData = std::vector<std::pair<std::string, FormValue>>;
using HeaderData = std::vector<std::pair<std::string, std::string>>;
// (true, the reply as JSON, null when it is not JSON) or (false, the error text).
using NetCallback = std::function<void(bool success, const nlohmann::json& value)>;

enum class NetMethod { Auto, Delete };

struct NetRequestUrlData {
    std::string tag;  // the URL
    std::optional<HeaderData> headerData;
    std::optional<FormData> sendData;  // present: a POST of these fields
    NetCallback callBack;
    NetMethod method = NetMethod::Auto;

    NetRequestUrlData(std::string tag, std::optional<HeaderData> headerData, std::optional<FormData> sendData,
                      NetCallback callBack);
    NetRequestUrlData(std::string tag, std::optional<FormData> sendData, NetCallback callBack);
};

class WebRequestQueue {
public:
    static constexpr float kTimeOutSeconds = 30.0f;
    static constexpr const char* kTimeOutError = "NETWORK_TIMEOUT";

    struct Options {
        // On: https, and plain http only to this machine. Off: any http.
        bool httpsOnly = true;
        // A PEM file of certificates trusted besides the system's store (a
        // self-hosted lumo-server's); unreadable, every request fails saying so.
        std::string caFile{};
    };

    WebRequestQueue();
    explicit WebRequestQueue(Options options);
    ~WebRequestQueue();
    WebRequestQueue(const WebRequestQueue&) = delete;
    WebRequestQueue& operator=(const WebRequestQueue&) = delete;

    void NetRequestUrl(std::string url, std::optional<FormData> sendData, NetCallback callBack);
    void NetRequestUrl(std::string url, std::optional<HeaderData> headerData, std::optional<FormData> sendData,
                       NetCallback callBack);
    void NetRequestUrl(NetRequestUrlData data);
    // true: go on sending what is queued; false: drop every waiting entry
    // (and the one in flight) without calling them back.
    void NetRequestRetry(bool allow);

    // One processing step; `unscaledDelta` is this frame's real time, so a
    // paused or slowed game does not stretch the time-out.
    void Update(float unscaledDelta);

    size_t Count() const { return m_queue.size(); }
    bool InFlight() const { return m_inFlight.has_value(); }
    float timeOut() const { return m_timeOut; }
    void SetTimeOut(float seconds) { m_timeOut = seconds; }

    // The address a tag is sent to; empty when the policy refuses it.
    std::string AddressOf(const std::string& tag) const;
    static std::string FormText(const FormValue& value);

private:
    struct Entry {
        uint64_t id = 0;
        NetRequestUrlData data;
    };
    struct Flight {
        uint64_t entryId = 0;
        uint64_t requestId = 0;
        double elapsed = 0;  // seconds of unscaled frame time
        std::shared_ptr<std::optional<platform::net::HttpResponse>> reply;
    };

    void Append(NetRequestUrlData data);
    bool StartHead();
    void Finish(bool success, const nlohmann::json& value);
    void RemoveEntry(uint64_t id);
    void ReleaseFlight();

    Options m_options;
    std::unique_ptr<platform::net::HttpClient> m_http;
    std::deque<Entry> m_queue;
    std::optional<Flight> m_inFlight;
    uint64_t m_nextEntry = 1;
    float m_timeOut = kTimeOutSeconds;
    bool m_callingBack = false;
};

}  // namespace Vexa
