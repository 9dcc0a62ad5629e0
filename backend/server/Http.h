#pragma once
// lumo-server's own HTTP types: a request as the front read it, the answer a
// handler gives, the handle through which it gives it (now or later, from any
// thread), and the route table that picks the handler. The front that reads
// and writes connections is HttpFront; nothing here knows about sockets.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend::http {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using Headers = std::multimap<std::string, std::string, CaseLess>;
// A query or a form, in the order given; a pair given twice word for word is kept once.
using Params = std::multimap<std::string, std::string>;

struct Request {
    std::string method;
    std::string target;  // as sent: the path and the query, still encoded
    std::string path;    // the decoded path, without the query
    Params params;       // the decoded query
    Headers headers;
    std::string body;
    std::vector<std::string> matches;  // of the route's pattern: [0] the whole path, then its groups

    bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    // The first value of `name`, or "".
    std::string Header(const std::string& name) const;
};

struct Response {
    int status = 200;
    Headers headers;
    std::string body;
    // Closes the connection without any answer (a test fault: an answer lost on the way).
    bool drop = false;

    void SetContent(std::string text, const std::string& contentType);
    void SetHeader(const std::string& name, std::string value);
};

// Decodes %XX (and %uXXXX as UTF-8); with `plusIsSpace`, '+' is a space.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);
// "a=1&b=2" into `params`, each side decoded.
void ParseQuery(std::string_view text, Params& params);

// An event stream's end as the front sees it: events are handed over in
// order from any thread and written as they come; the front writes
// `keepAlive` whenever the stream was quiet for its period.
class EventStream {
public:
    virtual ~EventStream() = default;
    // False once the stream has ended. With `last`, the stream ends after `text`.
    virtual bool Push(std::string text, bool last = false) = 0;
};

struct StreamHead {
    std::string contentType = "text/event-stream";
    Headers headers;
    std::chrono::milliseconds keepAlivePeriod{15000};
    std::string keepAlive;
    // Runs once, on an I/O thread, when the stream ends for any reason.
    std::function<void()> closed;
};

class Exchange;

// How a handler answers: once, now or later, from any thread. A reply
// dropped unanswered closes the connection.
class Reply {
public:
    explicit Reply(std::shared_ptr<Exchange> exchange) : m_exchange(std::move(exchange)) {}
    // The first answer wins; later ones are ignored. With `delay`, the answer
    // is taken now and written that much later.
    void Send(Response response, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) const;
    // If nothing was answered `after` from now, `response` is.
    void Within(std::chrono::milliseconds after, Response response) const;
    // Answers with an event stream; nothing when an answer was already given
    // or the connection is gone.
    std::shared_ptr<EventStream> OpenStream(StreamHead head) const;

private:
    std::shared_ptr<Exchange> m_exchange;
};

// What the front implements for one request in flight.
class Exchange {
public:
    virtual ~Exchange() = default;
    // True for the first caller only.
    bool Claim() { return !m_claimed.exchange(true); }
    virtual void Deliver(Response response, std::chrono::milliseconds delay) = 0;
    virtual void DeliverWithin(std::chrono::milliseconds after, Response response) = 0;
    virtual std::shared_ptr<EventStream> DeliverStream(StreamHead head) = 0;

private:
    std::atomic<bool> m_claimed{false};
};

using Handler = std::function<void(const Request& request, Reply reply)>;
// A handler that answers before it returns, and may block (on a store or
// on the data thread): run on the worker pool, never on an I/O thread.
using BlockingHandler = std::function<void(const Request& request, Response& response)>;

// Method and path pattern (a regular expression matched against the whole
// decoded path) to handler, first match in the order added.
class Router {
public:
    void Add(std::string method, const std::string& pattern, Handler handler);
    void AddBlocking(std::string method, const std::string& pattern, BlockingHandler handler);

    void Get(const std::string& pattern, Handler handler) { Add("GET", pattern, std::move(handler)); }
    void Post(const std::string& pattern, Handler handler) { Add("POST", pattern, std::move(handler)); }
    void Put(const std::string& pattern, Handler handler) { Add("PUT", pattern, std::move(handler)); }
    void Patch(const std::string& pattern, Handler handler) { Add("PATCH", pattern, std::move(handler)); }
    void Delete(const std::string& pattern, Handler handler) { Add("DELETE", pattern, std::move(handler)); }

    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;           // one of the two
        BlockingHandler blocking;
    };
    // The route for `request` (its matches filled in), or null.
    const Route* Find(Request& request) const;

private:
    std::vector<Route> m_routes;
};

}  // namespace backend::http
