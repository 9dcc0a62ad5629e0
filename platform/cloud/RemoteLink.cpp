/*
 * Carries HTTP requests and server event streams on one curl thread, and tells a Connection
 * whether the server is reachable and who is signed in. Request and OpenStream build a Transfer
 * and hand it to Net; its results return through Dispatch::Post and are dropped once m_alive has
 * expired. The link stream marks the connection up on "hello" and is reopened after a growing
 * delay when it ends. Sign-in answers go through Authorize, which stores the token. A transfer
 * copies the token when it is built, so streams opened earlier keep the one they had.
 */
#include "platform/cloud/RemoteLink.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/Connection.h"
#include "platform/core/Dispatch.h"
#include "platform/net/HttpsPolicy.h"
#include "platform/net/TlsSessions.h"
#include "platform/net/TrustedCertificates.h"

namespace platform::cloud {

namespace {

using Clock = std::chrono::steady_clock;

// Several links may exist, and curl's global set-up must be complete before any of them makes a
// handle.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer, owned by the network thread once handed over.
struct Transfer {
    // Cancel finds a transfer by this number, in either the waiting or the running map.
    uint64_t id = 0;
    bool stream = false;
    std::string method;
    std::string url;
    std::string token;
    std::string body;
    double timeoutSeconds = 0;
    // Used by streams in place of timeoutSeconds, since a stream has no total time limit.
    long lowSpeedSeconds = 0;
    Clock::time_point startAt;

    // Results, filled on the network thread.
    std::string received;
    std::string pending;  // stream text not yet a whole event
    long status = 0;
    bool cancelled = false;

    // Called on the network thread; they post to the main thread themselves.
    std::function<void(std::string event, std::string data)> onEvent;
    std::function<void(int status, std::string body, std::string error, bool timedOut)> onDone;

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // curl writes here through a raw pointer, so the buffer must live as long as the easy handle.
    char errorText[CURL_ERROR_SIZE] = {};

    // The handle must be out of the multi handle before this runs. The header list goes after the
    // handle that uses it.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Takes whole events, each ended by a blank line, off the front of pending and leaves the rest for
// the next chunk. "event: hello\ndata: 1\n\nevent: x" calls onEvent("hello", "1") and keeps
// "event: x".
void ParseEvents(Transfer& t) {
    for (;;) {
        size_t end = t.pending.find("\n\n");
        if (end == std::string::npos) return;
        const std::string block = t.pending.substr(0, end);
        t.pending.erase(0, end + 2);
        std::string event, data;
        size_t pos = 0;
        // The last line has no newline of its own: nl becomes block.size(), and pos then passes it
        // and ends the loop.
        while (pos <= block.size()) {
            size_t nl = block.find('\n', pos);
            if (nl == std::string::npos) nl = block.size();
            const std::string_view line(block.data() + pos, nl - pos);
            if (line.rfind("event:", 0) == 0) event = std::string(line.substr(line.find_first_not_of(' ', 6) == std::string_view::npos ? line.size() : line.find_first_not_of(' ', 6)));
            else if (line.rfind("data:", 0) == 0) {
                const size_t at = line.find_first_not_of(' ', 5);
                // Several data lines in one event are joined by newlines.
                if (!data.empty()) data += '\n';
                data += at == std::string_view::npos ? std::string() : std::string(line.substr(at));
            }
            pos = nl + 1;
        }
        // A block without an event name, such as a lone comment line starting with a colon, is
        // dropped without a call.
        if (!event.empty()) t.onEvent(std::move(event), std::move(data));
    }
}

// curl's write callback. Returning a count other than the one offered makes curl abort the
// transfer, which then reaches Finish as an error.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The headers have come by the first body bytes, so the status is known here.
    if (t.status == 0) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    // A stream answered with another status collects its body like a plain request, so
    // ErrorFromResponse can read the server's reason from it.
    if (t.stream && t.status == 200) {
        t.pending.append(data, bytes);
        if (t.pending.size() > (8u << 20)) return 0;  // an event larger than any value: give up
        ParseEvents(t);
    } else {
        if (t.received.size() + bytes > (32u << 20)) return 0;
        t.received.append(data, bytes);
    }
    return bytes;
}

}  // namespace

// The network thread: a curl multi handle, and the commands the main thread sends it.
struct RemoteLink::Net {
    // Guards incoming, cancels and stop. The waiting and running maps need no lock: the network
    // thread alone uses them until the destructor has joined it.
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::vector<uint64_t> cancels;
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread thread;
    std::map<uint64_t, std::unique_ptr<Transfer>> waiting;  // network thread: not started yet
    std::map<CURL*, std::unique_ptr<Transfer>> running;     // network thread
    // Certificates trusted besides the system's; outlive every transfer.
    std::shared_ptr<const net::TrustedCertificates> trust;
    // The sessions a new connection resumes; outlive every transfer.
    const net::TlsSessions sessions;

    explicit Net(std::shared_ptr<const net::TrustedCertificates> trust) : trust(std::move(trust)) {
        InitCurlOnce();
        multi = curl_multi_init();
        // Started last, because Run uses multi at once.
        thread = std::thread([this] { Run(); });
    }
    ~Net() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        // Without the wake-up the join could sit through the rest of a poll, up to a second.
        curl_multi_wakeup(multi);
        thread.join();
        // Handles leave the multi handle before they are freed, and the multi handle goes last.
        // Transfers still unfinished here end without an onDone call.
        for (auto& [easy, t] : running) curl_multi_remove_handle(multi, easy);
        running.clear();
        curl_multi_cleanup(multi);
    }

    void Add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        // A wake-up sent while the thread is not polling is remembered and makes its next poll
        // return at once, so the new transfer is not left waiting.
        curl_multi_wakeup(multi);
    }
    // Takes effect on the thread's next round. A cancelled transfer gets no onDone, and an id that
    // has already finished is ignored.
    void Cancel(uint64_t id) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void Begin(std::unique_ptr<Transfer> t) {
        CURL* easy = curl_easy_init();
        t->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        // Keeps curl from using signals for timeouts, which does not suit a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        net::VerifyPeer(easy, trust.get());
        sessions.Use(easy);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        if (!t->token.empty())
            t->headers = curl_slist_append(t->headers, ("Authorization: Bearer " + t->token).c_str());
        if (t->stream) {
            t->headers = curl_slist_append(t->headers, "Accept: text/event-stream");
            // Ends the stream when it stays under 1 byte a second for lowSpeedSeconds, which is
            // how a silent, dead connection is noticed.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t->lowSpeedSeconds);
        } else {
            t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
            // In milliseconds: 2.5 s becomes 2500. curl takes 0 as no limit.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t->timeoutSeconds * 1000));
            if (t->method != "GET") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t->method.c_str());
                // curl keeps this pointer and does not copy the text, so body must stay unchanged
                // inside the Transfer until the handle is done.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.c_str());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
            }
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi, easy);
        // Moving the unique_ptr does not move the Transfer, so the pointers given to curl above
        // still hold.
        running.emplace(easy, std::move(t));
    }

    void Finish(CURL* easy, CURLcode code) {
        auto it = running.find(easy);
        if (it == running.end()) return;
        // Held here until the function returns, so that the handle and errorText can still be read
        // below and are freed after onDone.
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (code != CURLE_OK) error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        else if (t->stream && status == 200) error = "the stream ended";
        // When curl fails the status is given as 0, even if the headers had already brought one.
        t->onDone(code == CURLE_OK ? static_cast<int>(status) : 0, std::move(t->received), std::move(error),
                  code == CURLE_OPERATION_TIMEDOUT);
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> adds;
            std::vector<uint64_t> drops;
            {
                std::lock_guard lock(mutex);
                if (stop) return;
                // Swapping keeps the lock short: curl and the callbacks run without it, so Add and
                // Cancel do not wait for network work.
                adds.swap(incoming);
                drops.swap(cancels);
            }
            for (auto& t : adds) {
                const uint64_t id = t->id;
                waiting.emplace(id, std::move(t));
            }
            // Must follow the adds: a transfer queued and cancelled in the same round is then
            // found in waiting. The other way round, the cancel would miss it and the transfer
            // would start.
            for (uint64_t id : drops) {
                waiting.erase(id);
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if (it->second->id == id) {
                        curl_multi_remove_handle(multi, it->first);
                        running.erase(it);
                        break;
                    }
                }
            }
            const auto now = Clock::now();
            int waitMs = 1000;
            for (auto it = waiting.begin(); it != waiting.end();) {
                if (it->second->startAt <= now) {
                    Begin(std::move(it->second));
                    // Begin has taken the Transfer, but its empty map entry remains to be erased.
                    it = waiting.erase(it);
                } else {
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(it->second->startAt - now);
                    // The cast rounds down, so 1 is added to avoid waking just too early: 250.4 ms
                    // left gives 250 + 1 = 251. A start 5 s away waits the 1000 ms cap and is
                    // looked at again.
                    waitMs = std::min<int>(waitMs, static_cast<int>(ms.count()) + 1);
                    ++it;
                }
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                // The result is read before Finish removes the handle, which makes msg invalid.
                if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
            }
            // Sleeps until a socket is ready, a wake-up arrives or the time is up; curl shortens
            // the wait itself for its own timers.
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }
};

namespace {

// Turns a name back into its code by trying the listed ones. An unknown name gives None, which
// makes ErrorFromResponse go by the HTTP status.
ErrorCode CodeNamed(std::string_view name) {
    for (ErrorCode code : {ErrorCode::PermissionDenied, ErrorCode::Disconnected, ErrorCode::WriteFailed,
                           ErrorCode::InvalidPath, ErrorCode::InvalidData, ErrorCode::NotFound,
                           ErrorCode::InvalidArgument, ErrorCode::Unauthenticated, ErrorCode::Internal}) {
        if (ErrorCodeName(code) == name) return code;
    }
    return ErrorCode::None;
}

}  // namespace

// The link's own error comes first, then success for 200 to 299, then the code named in the body,
// and last the status. A 403 with an unreadable body gives PermissionDenied and "the server
// answered 403".
Error ErrorFromResponse(const RemoteLink::Response& response) {
    if (response.error) return response.error;
    if (response.status >= 200 && response.status < 300) return {};
    // Parsing with exceptions off gives a discarded value for bad text, which fails the is_object
    // test below.
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    std::string message = "the server answered " + std::to_string(response.status);
    ErrorCode code = ErrorCode::None;
    if (body.is_object()) {
        if (body.contains("error") && body["error"].is_string()) code = CodeNamed(body["error"].get<std::string>());
        if (body.contains("message") && body["message"].is_string()) message = body["message"].get<std::string>();
    }
    if (code == ErrorCode::None) {
        switch (response.status) {
            case 401: code = ErrorCode::Unauthenticated; break;
            case 403: code = ErrorCode::PermissionDenied; break;
            case 404: code = ErrorCode::NotFound; break;
            case 400: case 413: code = ErrorCode::InvalidData; break;
            case 503: code = ErrorCode::Disconnected; break;
            default: code = ErrorCode::Internal; break;
        }
    }
    return MakeError(code, std::move(message));
}

namespace {

// Why a link with these options may send nothing; empty when it may. Loads the
// certificate file into `trust`.
std::string RefusalOf(const RemoteLink::Options& options, std::shared_ptr<const net::TrustedCertificates>& trust) {
    // Requests carry the bearer token and the install secret, so plain http is accepted for this
    // machine alone.
    if (!net::IsHttpsUrl(options.baseUrl) && !net::IsLoopbackHttpUrl(options.baseUrl))
        return "the server address " + options.baseUrl +
               " is neither https:// nor plain http:// to this machine (127.0.0.1, localhost, [::1])";
    std::string error;
    if (!options.caFile.empty()) trust = net::TrustedCertificates::FromFile(options.caFile, error);
    return error;
}

}  // namespace

// Trailing slashes are cut because the request paths begin with one. Net is made even for a
// refused link, so m_net is there for CloseStream, and the connection counts as down until the
// first "hello".
RemoteLink::RemoteLink(Options options, Connection& connection)
    : m_options(std::move(options)), m_connection(connection) {
    while (!m_options.baseUrl.empty() && m_options.baseUrl.back() == '/') m_options.baseUrl.pop_back();
    std::shared_ptr<const net::TrustedCertificates> trust;
    m_refusal = RefusalOf(m_options, trust);
    m_net = std::make_shared<Net>(std::move(trust));
    m_connection.SetConnected(false);
    m_backoff = m_options.minBackoffSeconds;
    // A refused link stays offline rather than retry what cannot work.
    if (m_refusal.empty()) OpenLinkStream(0);
}

RemoteLink::~RemoteLink() {
    // Goes first, so that callbacks already posted, or posted while the thread winds up, find it
    // expired and do not touch this object.
    m_alive.reset();
    m_net.reset();  // joins the network thread; nothing more is posted
}

void RemoteLink::Request(std::string method, std::string path, std::string body,
                         std::function<void(const Response&)> done, std::optional<double> timeoutSeconds) {
    static uint64_t nextId = 1;
    auto t = std::make_unique<Transfer>();
    t->id = nextId++;
    t->method = std::move(method);
    t->url = m_options.baseUrl + path;
    t->token = m_token;
    t->body = std::move(body);
    t->timeoutSeconds = timeoutSeconds.value_or(m_options.requestTimeoutSeconds);
    t->startAt = Clock::now();
    std::weak_ptr<int> alive = m_alive;
    // Runs on the network thread, so it only posts. The alive test belongs inside the posted
    // function, where it is made just before done is called.
    t->onDone = [alive, done = std::move(done)](int status, std::string text, std::string error, bool timedOut) {
        Dispatch::Post([alive, done, status, text = std::move(text), error = std::move(error), timedOut] {
            if (alive.expired() || !done) return;
            Response response;
            response.status = status;
            response.body = text;
            // Set for transport failures and refusals. An answer such as 403 leaves it empty and
            // keeps its status, so done has to use ErrorFromResponse to see it.
            if (!error.empty())
                response.error = MakeError(ErrorCode::Disconnected, timedOut ? "the request timed out" : error);
            done(response);
        });
    };
    // Even a refusal goes through Dispatch::Post, so done is not called from inside Request.
    if (!m_refusal.empty()) return t->onDone(0, {}, "refused: " + m_refusal, false);
    m_net->Add(std::move(t));
}

RemoteLink::StreamId RemoteLink::OpenStream(std::string path,
                                            std::function<void(const std::string&, const std::string&)> onEvent,
                                            std::function<void(const Error&)> onEnd, double delaySeconds) {
    // Streams count from 2147483648 and requests from 1, which keeps the two ranges apart when
    // Cancel looks an id up. 0 stands for no stream.
    static uint64_t nextId = 1u << 31;
    auto t = std::make_unique<Transfer>();
    const StreamId id = t->id = nextId++;
    t->stream = true;
    t->method = "GET";
    t->url = m_options.baseUrl + path;
    t->token = m_token;
    // Allows two keep-alive intervals of silence: 15 s gives 30, and 0.2 s gives ceil(0.4) = 1. It
    // is at least 1 because curl takes 0 as no check.
    t->lowSpeedSeconds = std::max(1L, static_cast<long>(std::ceil(2 * m_options.keepAliveSeconds)));
    // The delay is just a later start time, so nothing blocks while it runs.
    t->startAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    std::weak_ptr<int> alive = m_alive;
    t->onEvent = [alive, onEvent](std::string event, std::string data) {
        Dispatch::Post([alive, onEvent, event = std::move(event), data = std::move(data)] {
            if (!alive.expired() && onEvent) onEvent(event, data);
        });
    };
    t->onDone = [alive, onEnd](int status, std::string text, std::string error, bool) {
        Dispatch::Post([alive, onEnd, status, text = std::move(text), error = std::move(error)] {
            if (alive.expired() || !onEnd) return;
            Response response{status, text, {}};
            if (!error.empty()) response.error = MakeError(ErrorCode::Disconnected, error);
            onEnd(ErrorFromResponse(response));
        });
    };
    if (!m_refusal.empty()) {
        t->onDone(0, {}, "refused: " + m_refusal, false);
        return id;
    }
    m_net->Add(std::move(t));
    return id;
}

// The stream ends without an onEnd call. Events posted before the network thread handles the
// cancel can still reach onEvent.
void RemoteLink::CloseStream(StreamId id) {
    if (id) m_net->Cancel(id);
}

void RemoteLink::OpenLinkStream(double delaySeconds) {
    m_linkStream = OpenStream(
        "/.lumo/link",
        [this](const std::string& event, const std::string&) {
            // The back-off is reset here and not on connecting, so a server that accepts but drops
            // the stream before "hello" still meets growing delays.
            if (event == "hello") {
                m_backoff = m_options.minBackoffSeconds;
                m_connection.SetConnected(true);
            }
        },
        [this](const Error&) { OnLinkEnd(); }, delaySeconds);
}

void RemoteLink::OnLinkEnd() {
    m_connection.SetConnected(false);
    // The present value is used before it is doubled: with a minimum of 1 and a maximum of 30 the
    // delays run 1, 2, 4, 8, 16, 30, 30.
    const double delay = m_backoff;
    m_backoff = std::min(m_options.maxBackoffSeconds, m_backoff * 2);
    OpenLinkStream(delay);
}

uint64_t RemoteLink::AddTokenListener(std::function<void()> listener) {
    const uint64_t id = m_nextListener++;
    m_tokenListeners.emplace(id, std::move(listener));
    return id;
}

void RemoteLink::RemoveTokenListener(uint64_t id) { m_tokenListeners.erase(id); }

// Takes over the token and identity from a good answer. A failed or unreadable one leaves both as
// they were and reports through done.
void RemoteLink::Authorize(const Response& response, std::function<void(const Error&)> done) {
    if (Error error = ErrorFromResponse(response)) {
        if (done) done(error);
        return;
    }
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if (!body.is_object() || !body.value("token", nlohmann::json()).is_string()) {
        if (done) done(MakeError(ErrorCode::Internal, "the sign-in answer cannot be read"));
        return;
    }
    // Stored before the listeners run, so requests and streams they open carry the new token.
    m_token = body["token"].get<std::string>();
    m_connection.SetIdentity({body.value("uid", std::string()), body.value("deviceId", std::string())});
    // Works on a copy, because a listener may add or remove listeners, which would upset a loop
    // over the map. One added meanwhile waits for the next token.
    std::vector<std::function<void()>> listeners;
    for (const auto& [id, listener] : m_tokenListeners) listeners.push_back(listener);
    for (auto& listener : listeners) listener();
    if (done) done({});
}

// Saved credentials need one request, which trades them for a token. Without them an install is
// created first and its credentials go through the same exchange. done receives the credentials
// used, so the caller can keep them for the next start.
void RemoteLink::SignIn(std::optional<Credentials> saved,
                        std::function<void(const Error&, const Credentials&)> done) {
    auto exchange = [this, done](Credentials credentials) {
        // Kept before the answer comes, so SignOut can try them again even if this exchange fails.
        m_credentials = credentials;
        const nlohmann::json body = {{"installId", credentials.installId}, {"secret", credentials.secret}};
        Request("POST", "/auth/token", body.dump(), [this, done, credentials](const Response& response) {
            Authorize(response, [done, credentials](const Error& error) {
                if (done) done(error, credentials);
            });
        });
    };
    if (saved) return exchange(*saved);
    Request("POST", "/auth/install", "{}", [done, exchange](const Response& response) {
        const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
        Error error = ErrorFromResponse(response);
        // The shape is checked only when the answer was a success, so a server error keeps its own
        // code and message.
        if (!error && (!body.is_object() || !body.value("installId", nlohmann::json()).is_string() ||
                       !body.value("secret", nlohmann::json()).is_string()))
            error = MakeError(ErrorCode::Internal, "the install answer cannot be read");
        if (error) {
            if (done) done(error, {});
            return;
        }
        exchange({body["installId"].get<std::string>(), body["secret"].get<std::string>()});
    });
}

// Sent with the current token, and m_credentials is left alone, so SignOut can later go back to
// the install's own identity.
void RemoteLink::SignInPlayer(const std::string& assertion, std::function<void(const Error&)> done) {
    Request("POST", "/auth/player", nlohmann::json({{"assertion", assertion}}).dump(),
            [this, done](const Response& response) { Authorize(response, done); });
}

void RemoteLink::SignOut(std::function<void(const Error&)> done) {
    // Cleared before the request is built, so the exchange carries no Authorization header. Until
    // it succeeds the link has no token and an empty identity.
    m_token.clear();
    m_connection.SetIdentity({});
    // With no install to go back to, the link stays signed out and the token listeners are not
    // called.
    if (!m_credentials) {
        if (done) done({});
        return;
    }
    const nlohmann::json body = {{"installId", m_credentials->installId}, {"secret", m_credentials->secret}};
    Request("POST", "/auth/token", body.dump(), [this, done](const Response& response) { Authorize(response, done); });
}

}  // namespace platform::cloud
