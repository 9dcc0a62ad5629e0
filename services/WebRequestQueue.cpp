#include "services/WebRequestQueue.h"

#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"

namespace Vexa {

namespace {

// Frame steps such as 1/60 s add up to 30 s only within float error.
constexpr double kTimeEpsilon = 1e-4;

bool HasScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

NetRequestUrlData::NetRequestUrlData(std::string tag, std::optional<HeaderData> headerData,
                                     std::optional<FormData> sendData, NetCallback callBack)
    : tag(std::move(tag)), headerData(std::move(headerData)), sendData(std::move(sendData)),
      callBack(std::move(callBack)) {}

NetRequestUrlData::NetRequestUrlData(std::string tag, std::optional<FormData> sendData, NetCallback callBack)
    : NetRequestUrlData(std::move(tag), std::nullopt, std::move(sendData), std::move(callBack)) {}

WebRequestQueue::WebRequestQueue() : WebRequestQueue(Options{}) {}

WebRequestQueue::WebRequestQueue(Options options)
    : m_options(options),
      m_http(std::make_unique<platform::net::HttpClient>(
          platform::net::HttpClient::Options{
              .httpsOnly = options.httpsOnly, .allowLoopbackHttp = true, .caFile = options.caFile})) {}

WebRequestQueue::~WebRequestQueue() { ReleaseFlight(); }

void WebRequestQueue::NetRequestUrl(std::string url, std::optional<FormData> sendData, NetCallback callBack) {
    Append(NetRequestUrlData(std::move(url), std::move(sendData), std::move(callBack)));
}

void WebRequestQueue::NetRequestUrl(std::string url, std::optional<HeaderData> headerData,
                                    std::optional<FormData> sendData, NetCallback callBack) {
    Append(NetRequestUrlData(std::move(url), std::move(headerData), std::move(sendData), std::move(callBack)));
}

void WebRequestQueue::NetRequestUrl(NetRequestUrlData data) { Append(std::move(data)); }

void WebRequestQueue::Append(NetRequestUrlData data) { m_queue.push_back(Entry{m_nextEntry++, std::move(data)}); }

void WebRequestQueue::NetRequestRetry(bool allow) {
    // Processing runs whenever entries wait, so there is never a second
    // sender to start; dropping must also let go of the request in flight.
    if (allow) return;
    m_queue.clear();
    ReleaseFlight();
}

std::string WebRequestQueue::AddressOf(const std::string& tag) const {
    if (HasScheme(tag)) return tag;
    return (m_options.httpsOnly ? "https://" : "http://") + tag;
}

std::string WebRequestQueue::FormText(const FormValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
    return platform::Format("{0}", std::get<double>(value));
}

bool WebRequestQueue::StartHead() {
    while (!m_queue.empty() && m_queue.front().data.tag.empty()) m_queue.pop_front();
    if (m_queue.empty()) return false;
    const Entry& head = m_queue.front();

    platform::net::HttpRequest request;
    request.url = AddressOf(head.data.tag);
    if (head.data.method == NetMethod::Delete) {
        request.method = platform::net::HttpRequest::Method::Delete;
    } else if (head.data.sendData) {
        request.method = platform::net::HttpRequest::Method::Post;
        for (const auto& [name, value] : *head.data.sendData) request.form.emplace_back(name, FormText(value));
    }
    if (head.data.headerData)
        for (const auto& header : *head.data.headerData) request.headers.push_back(header);
    // The queue's own counter is the time-out; the client's limit only stops
    // a request that a stalled game would never abandon.
    request.timeoutSeconds = 2 * m_timeOut;

    Flight flight;
    flight.entryId = head.id;
    flight.reply = std::make_shared<std::optional<platform::net::HttpResponse>>();
    auto reply = flight.reply;
    flight.requestId = m_http->Send(std::move(request), [reply](const platform::net::HttpResponse& r) { *reply = r; });
    m_inFlight = std::move(flight);
    return true;
}

void WebRequestQueue::Update(float unscaledDelta) {
    if (m_callingBack) return;
    // A request sent now is first tested after one frame's wait.
    if (!m_inFlight) {
        StartHead();
        return;
    }
    Flight& flight = *m_inFlight;
    flight.elapsed += unscaledDelta;
    const bool answered = flight.reply->has_value();
    const bool timedOut = !answered && flight.elapsed + kTimeEpsilon >= m_timeOut;
    if (!answered && !timedOut) return;

    if (answered && (*flight.reply)->ok()) {
        // A body that is not JSON is still a success, with no value.
        nlohmann::json value = nlohmann::json::parse((*flight.reply)->body, nullptr, false);
        if (value.is_discarded()) value = nullptr;
        Finish(true, value);
    } else {
        std::string error;
        if (answered) {
            error = (*flight.reply)->error;
            if (error.empty()) error = platform::Format("HTTP {0}", (*flight.reply)->status);
        }
        platform::log::Write(platform::log::Level::Error,
                             platform::Format("NetRequestUrl Err {0} : {1}", m_queue.front().data.tag, error));
        Finish(false, nlohmann::json(error.empty() ? std::string(kTimeOutError) : error));
    }
    // Back to the head of the queue in the same frame.
    if (!m_inFlight) StartHead();
}

void WebRequestQueue::Finish(bool success, const nlohmann::json& value) {
    const uint64_t entryId = m_inFlight->entryId;
    NetCallback callBack = m_queue.front().data.callBack;
    if (callBack) {
        m_callingBack = true;
        callBack(success, value);
        m_callingBack = false;
    }
    // The callback may have emptied the queue or queued more: remove this
    // entry only if it is still there, and no other.
    RemoveEntry(entryId);
    ReleaseFlight();
}

void WebRequestQueue::RemoveEntry(uint64_t id) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id == id) {
            m_queue.erase(it);
            return;
        }
    }
}

void WebRequestQueue::ReleaseFlight() {
    if (!m_inFlight) return;
    if (!m_inFlight->reply->has_value()) m_http->Abort(m_inFlight->requestId);
    m_inFlight.reset();
}

}  // namespace Vexa
