/*
 * Runs HTTP transfers through one curl multi handle on a worker thread and brings each result back
 * to the main thread. Send records the callback under a new id, checks the request against the
 * policy and queues a Transfer; the worker starts it, drives it and posts the response to the
 * dispatch queue. The callback map is touched on the main thread only and decides whether a result
 * is still wanted, so removing an entry is enough to silence a request. The two threads share just
 * the worker's queues and stop flag, under its mutex.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/net/HttpsPolicy.h"
#include "platform/net/TlsSessions.h"
#include "platform/net/TrustedCertificates.h"
#include "platform/net/UrlEncoding.h"

namespace platform::net {

// Main-thread side: the callbacks of requests whose result has not run yet.
struct HttpClient::Waiting {
    // Needs no lock, because the worker holds only a weak pointer to this struct and passes it on
    // without opening it.
    std::map<RequestId, Callback> callbacks;
};

namespace {

void InitCurlOnce() {
    // curl's global setup must come before other curl use and run once, however many clients are
    // created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Line breaks (and NULs) in a header would let its text start another header.
bool HasLineBreak(std::string_view text) {
    // The length 3 is spelled out because a view made from the bare literal would end at the NUL
    // and not search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A colon inside the name would shift the point where name and value are split.
bool ValidHeader(const std::pair<std::string, std::string>& header) {
    return !header.first.empty() && header.first.find(':') == std::string::npos && !HasLineBreak(header.first) &&
           !HasLineBreak(header.second);
}

bool SameName(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so "Content" does not match "Content-Type".
    // The unsigned char parameters matter because tolower is undefined for negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// One transfer on the worker thread; owns everything curl points into.
struct Transfer {
    HttpClient::RequestId id = 0;
    HttpRequest request;
    // curl keeps only a pointer to the POST data, so the encoded body has to live as long as the
    // transfer.
    std::string postBody;
    std::string body;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    curl_slist* headers = nullptr;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first, as it still refers to the header list. It must already have
        // been removed from the multi handle.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Called by curl with each piece of the body. A body of exactly maxBodyBytes passes; with a limit
// of 10 and 8 bytes held, a piece of 3 makes 11 and fails the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Hands curl pointers into `t`, so the Transfer must keep its address until the handle is cleaned
// up; moving the unique_ptr that owns it does not change that address.
void Configure(Transfer& t, bool httpsOnly, bool allowLoopbackHttp, const TrustedCertificates* trust,
               const TlsSessions& sessions) {
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
    // Keeps curl from using signals for its time-outs, which does not work well in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    VerifyPeer(easy, trust);
    sessions.Use(easy);
    // With httpsOnly and allowLoopbackHttp the first URL may be http, since Send has already
    // checked that it names this machine. Redirects do not pass through Send, so they stay limited
    // to https.
    const char* protocols = httpsOnly && !allowLoopbackHttp ? "https" : "http,https";
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // curl reads 0 as no limit, so a tiny time-out such as 0.0004 s, which truncates to 0 ms, is
    // raised to 1 ms. Zero or a negative value sets no limit.
    if (t.request.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(t.request.timeoutSeconds * 1000)));

    bool hasContentType = false;
    for (const auto& [name, value] : t.request.headers) {
        hasContentType = hasContentType || SameName(name, "Content-Type");
        // "Name;" is how curl is told to send a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // curl_slist_append copies the text, so the local string may go away.
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (t.request.method == HttpRequest::Method::Delete) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
    if (t.request.method == HttpRequest::Method::Post) {
        // A body type alone also counts as raw, so PostJson with an empty text sends an empty JSON
        // body and not a form.
        const bool raw = !t.request.body.empty() || !t.request.bodyType.empty();
        t.postBody = raw ? t.request.body : EncodeForm(t.request.form);
        // A Content-Type given among the headers wins over the one derived here.
        if (!hasContentType) {
            const std::string type = raw ? "Content-Type: " + (t.request.bodyType.empty() ? std::string("text/plain")
                                                                                         : t.request.bodyType)
                                         : std::string("Content-Type: application/x-www-form-urlencoded");
            t.headers = curl_slist_append(t.headers, type.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.postBody.c_str());
        // The explicit size lets the body contain NUL bytes; otherwise curl would measure it with
        // strlen.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
    }
    // Set once the list is complete, because the first append changes the head pointer from null.
    if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
}

HttpResponse ResultOf(Transfer& t, CURLcode code) {
    HttpResponse response;
    // Here success means an answer arrived; a 404 or 500 takes this path too.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.body = std::move(t.body);
        return response;
    }
    response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // Checked before curl's own text, which would report only a write error. Whatever part of the
    // body had arrived is dropped.
    if (t.tooLarge) response.error = "response too large";
    else response.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    return response;
}

}  // namespace

// The worker thread and what the main thread hands it.
struct HttpClient::Worker {
    using Deliver = std::function<void(RequestId, HttpResponse)>;

    // The thread starts last, in the constructor's body, when the multi handle and all the members
    // Run uses exist.
    Worker(bool httpsOnly, bool allowLoopbackHttp, std::shared_ptr<const TrustedCertificates> trust, Deliver deliver)
        : httpsOnly(httpsOnly), allowLoopbackHttp(allowLoopbackHttp), trust(std::move(trust)),
          deliver(std::move(deliver)) {
        InitCurlOnce();
        multi = curl_multi_init();
        thread = std::thread([this] { Run(); });
    }

    // The order matters: set the flag, wake the poll so it is seen at once, join, and only then
    // destroy the multi handle the thread was using.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void Add(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    void Abort(RequestId id) {
        {
            std::lock_guard lock(mutex);
            aborts.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void Run() {
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        while (true) {
            std::deque<std::unique_ptr<Transfer>> added;
            std::vector<RequestId> stopped;
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                // Swapping the queues out keeps the lock short and lets curl and `deliver` run
                // without it.
                added.swap(incoming);
                stopped.swap(aborts);
            }
            // Additions come before aborts, so a request sent and aborted within one pass is found
            // and stopped.
            for (auto& transfer : added) Start(std::move(transfer), active);
            for (RequestId id : stopped) Stop(id, active);

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = active.find(message->easy_handle);
                if (it == active.end()) continue;
                // The result is read first, because the message is no longer valid once its handle
                // is removed. The id is copied before erase destroys the Transfer.
                HttpResponse response = ResultOf(*it->second, message->data.result);
                const RequestId id = it->second->id;
                curl_multi_remove_handle(multi, it->first);
                active.erase(it);
                deliver(id, std::move(response));
            }
            // Sleeps until there is socket activity, a curl timer or a wakeup, for at most a
            // second. A wakeup sent before the poll begins still ends it, so queued work does not
            // wait.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Handles must leave the multi handle before `active` is destroyed and cleans them up. No
        // results are delivered for them.
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
    }

    void Start(std::unique_ptr<Transfer> transfer, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            HttpResponse response;
            response.error = "cannot start the request";
            deliver(transfer->id, std::move(response));
            return;
        }
        Configure(*transfer, httpsOnly, allowLoopbackHttp, trust.get(), sessions);
        // The key is copied out first, since the pointer's owner is moved into the map.
        CURL* easy = transfer->easy;
        curl_multi_add_handle(multi, easy);
        active.emplace(easy, std::move(transfer));
    }

    // Finding nothing is normal: the transfer may have finished, or been refused in Send, before
    // the abort got here.
    void Stop(RequestId id, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
        for (auto it = active.begin(); it != active.end(); ++it) {
            if (it->second->id != id) continue;
            curl_multi_remove_handle(multi, it->first);
            active.erase(it);
            return;
        }
    }

    const bool httpsOnly;
    const bool allowLoopbackHttp;
    const std::shared_ptr<const TrustedCertificates> trust;  // outlives every transfer
    const TlsSessions sessions;                              // resumed by new connections; outlives them
    const Deliver deliver;
    // Driven by the worker thread; other threads only call curl_multi_wakeup on it while it runs.
    CURLM* multi = nullptr;
    // Guards `incoming`, `aborts` and `stop`.
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::vector<RequestId> aborts;
    bool stop = false;
    std::thread thread;
};

namespace {

// Runs the request's callback on the main thread, unless it was aborted or
// its client is gone.
void PostResult(std::weak_ptr<HttpClient::Waiting> waiting, HttpClient::RequestId id, HttpResponse response) {
    Dispatch::Post([waiting = std::move(waiting), id, response = std::move(response)] {
        auto state = waiting.lock();
        if (!state) return;
        auto it = state->callbacks.find(id);
        if (it == state->callbacks.end()) return;
        // The callback is taken out of the map before it runs, so it may call Send or Abort
        // itself. `state` keeps the map alive even if the callback destroys the client.
        HttpClient::Callback done = std::move(it->second);
        state->callbacks.erase(it);
        if (done) done(response);
    });
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : m_waiting(std::make_shared<Waiting>()), m_options(std::move(options)) {
    std::shared_ptr<const TrustedCertificates> trust;
    if (!m_options.caFile.empty()) trust = TrustedCertificates::FromFile(m_options.caFile, m_refusal);
    std::weak_ptr<Waiting> waiting = m_waiting;
    m_worker = std::make_unique<Worker>(m_options.httpsOnly, m_options.allowLoopbackHttp, std::move(trust),
                                        [waiting](RequestId id, HttpResponse response) {
                                            PostResult(waiting, id, std::move(response));
                                        });
}

HttpClient::~HttpClient() {
    m_waiting.reset();  // results still queued find no callback
    m_worker.reset();
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
    const RequestId id = m_nextId++;
    // Registered before any result can be posted, refusals included.
    m_waiting->callbacks.emplace(id, std::move(done));

    std::string refusal;
    if (!m_refusal.empty())
        refusal = "refused: " + m_refusal;
    else if (m_options.httpsOnly && !IsHttpsUrl(request.url) &&
        !(m_options.allowLoopbackHttp && IsLoopbackHttpUrl(request.url)))
        refusal = m_options.allowLoopbackHttp
                      ? "refused: not an https URL (plain http goes only to this machine)"
                      : "refused: not an https URL";
    else if (!std::all_of(request.headers.begin(), request.headers.end(), ValidHeader))
        refusal = "refused: invalid request header";
    if (!refusal.empty()) {
        HttpResponse response;
        response.error = std::move(refusal);
        // A refusal also goes through the queue, so the callback does not run inside Send.
        PostResult(m_waiting, id, std::move(response));
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->maxBodyBytes = m_options.maxBodyBytes;
    m_worker->Add(std::move(transfer));
    return id;
}

void HttpClient::Abort(RequestId id) {
    // Erasing the callback is what guarantees silence, even for a result already queued; telling
    // the worker just ends the transfer early. An unknown or finished id stops here.
    if (m_waiting->callbacks.erase(id) == 0) return;
    m_worker->Abort(id);
}

// Includes refused and finished requests whose result is still waiting in the dispatch queue.
size_t HttpClient::InFlight() const { return m_waiting->callbacks.size(); }

}  // namespace platform::net
