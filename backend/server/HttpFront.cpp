/*
 * Runs the HTTP and TLS server on Boost.Asio and Beast: it accepts connections, parses requests,
 * passes them to the router's handlers and writes back answers or event streams. Each connection
 * is given to one of several io_contexts, each run by a single thread, and does its socket work
 * there without locks. Code on other threads reaches it through ExchangeImpl and StreamEnd, which
 * post to the connection's executor. A Session goes from Reading to Handling to Writing and back
 * while it is kept alive, or leaves for Streaming or Closing; an answer that finds it outside
 * Handling is ignored. Stop ends the workers first, then the I/O threads.
 */
#include "backend/server/HttpFront.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace backend {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;
// A connection's executor: its socket's, the io_context of the one I/O thread
// that runs everything of the connection for its life.
using Executor = net::any_io_executor;
using Clock = std::chrono::steady_clock;

namespace {

// What a refused connection may still send before it is closed: read and
// dropped, so that the peer hears its answer instead of a reset.
constexpr size_t kMostDrained = 4u << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);
// A stream whose reader takes in nothing for this long, or that has this
// much waiting for it, is ended.
constexpr auto kMostStalledWrite = std::chrono::seconds(30);
constexpr size_t kMostQueuedStreamBytes = 8u << 20;

// Fractions of a millisecond are cut off: 1.5 gives 1500 and 0.0004 gives 0.
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// With an empty `why` the refusal is a bare status without a body.
http::Response Refusal(int status, const std::string& why) {
    http::Response response;
    response.status = status;
    if (!why.empty())
        response.SetContent(nlohmann::json{{"error", "InvalidArgument"}, {"message", why}}.dump(), "application/json");
    // The rest of the request, if any, is never read: the connection cannot carry another.
    response.SetHeader("Connection", "close");
    return response;
}

}  // namespace

// Sessions and accept callbacks hold plain references to this state, so it must outlive them. Each
// I/O thread holds a shared_ptr to it, and the destructor destroys the contexts, with the
// callbacks still pending in them, before the members go.
struct HttpFront::State {
    // The worker count is read from this->options because the parameter of the same name has been
    // moved from by then. That works only while `options` is declared before `workers`. A count
    // below 1 becomes 1.
    State(const http::Router& router, FrontOptions options, std::function<void()> touched)
        : router(router), options(std::move(options)), touched(std::move(touched)),
          workers(static_cast<size_t>(std::max(1, this->options.workers))) {}

    // The contexts are destroyed first of all, the one holding the acceptor
    // before the others: an accept under way holds its new socket, made on the
    // context it goes to.
    ~State() {
        // The timer, the acceptor and the work guards all refer to a context, so they have to go
        // before the contexts do.
        acceptPause.reset();
        acceptor.reset();
        guards.clear();
        for (auto& context : contexts) context.reset();
    }

    // In this order: the connections, destroyed with their contexts, still use
    // the peer counts and the TLS context.
    const http::Router& router;
    FrontOptions options;
    std::function<void()> touched;
    std::atomic<bool> stopped{false};
    // The port really bound, known only after Start; it differs from options.port when that is 0
    // and the system picks one.
    int port = 0;
    // Slots are taken on the acceptor's thread but given back on whichever thread destroys the
    // session, hence the lock.
    std::mutex peersMutex;
    std::map<net::ip::address, int> peers;
    std::optional<ssl::context> tls;
    // One io_context per I/O thread, each run by that thread alone: a
    // connection's reads, writes, timers and the answers posted to it stay on
    // one thread, and a post from the data thread wakes that thread only.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    size_t nextContext = 0;  // the acceptor's: new connections in turn
    net::thread_pool workers;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> acceptPause;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    std::vector<std::thread> threads;

    // False when the peer already holds its share of connections.
    bool TakePeerSlot(const net::ip::address& address) {
        // Zero or less means no limit. TakePeerSlot and GivePeerSlot then both leave the map
        // alone, so the counts stay matched.
        if (options.maxConnectionsPerPeer <= 0) return true;
        std::lock_guard lock(peersMutex);
        int& count = peers[address];
        // With a limit of 2, a third connection finds a count of 2 and is turned away without
        // raising it. Only a true result may be followed by GivePeerSlot.
        if (count >= options.maxConnectionsPerPeer) return false;
        ++count;
        return true;
    }
    void GivePeerSlot(const net::ip::address& address) {
        if (options.maxConnectionsPerPeer <= 0) return;
        std::lock_guard lock(peersMutex);
        auto it = peers.find(address);
        // An entry is erased at zero, so the map holds peers with open connections and does not
        // grow with every address seen.
        if (it != peers.end() && --it->second <= 0) peers.erase(it);
    }

    void Accept();
};

namespace {

class StreamEnd;

// One connection, on its I/O thread; what the exchange and the stream end
// reach of it.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    SessionBase(HttpFront::State& front, Executor executor) : front(front), executor(std::move(executor)) {}
    virtual ~SessionBase() = default;

    // On the connection's thread.
    virtual void Answer(http::Response response) = 0;
    virtual void BeginStream(http::StreamHead head, std::shared_ptr<StreamEnd> end) = 0;
    virtual void QueueEvent(std::string text, bool last) = 0;

    HttpFront::State& front;
    Executor executor;
};

// The publisher's handle to a stream. It holds the session weakly, so a publisher that keeps the
// handle does not keep a finished connection in memory.
class StreamEnd : public http::EventStream {
public:
    explicit StreamEnd(std::weak_ptr<SessionBase> session) : m_session(std::move(session)) {}
    bool Push(std::string text, bool last) override {
        // A true result means the event was handed to the connection's thread, not that the peer
        // has it. The flag falls with the last event or when the session closes.
        if (!alive.load()) return false;
        auto session = m_session.lock();
        if (!session || session->front.stopped.load()) return false;
        if (last) alive = false;
        net::post(session->executor, [session, text = std::move(text), last]() mutable {
            session->QueueEvent(std::move(text), last);
        });
        return true;
    }
    std::atomic<bool> alive{true};

private:
    std::weak_ptr<SessionBase> m_session;
};

// Ties one request to its connection and holds the session strongly, so the connection stays in
// memory while a handler still owes an answer.
class ExchangeImpl : public http::Exchange, public std::enable_shared_from_this<ExchangeImpl> {
public:
    explicit ExchangeImpl(std::shared_ptr<SessionBase> session) : m_session(std::move(session)) {}
    ~ExchangeImpl() override {
        // Unanswered: the connection closes without an answer.
        if (Claim() && !m_session->front.stopped.load()) {
            http::Response dropped;
            dropped.drop = true;
            // Captures the session and not this object: in a destructor shared_from_this() no
            // longer works.
            net::post(m_session->executor, [session = m_session, dropped] { session->Answer(dropped); });
        }
    }

    // The caller must have claimed the exchange already. The timeout timer is cancelled inside the
    // posted step because m_timer is touched on the connection's thread alone.
    void Deliver(http::Response response, std::chrono::milliseconds delay) override {
        if (m_session->front.stopped.load()) return;
        net::post(m_session->executor, [self = shared_from_this(), response = std::move(response), delay]() mutable {
            if (self->m_timer) self->m_timer->cancel();
            if (delay.count() <= 0) return self->m_session->Answer(std::move(response));
            // The timer is captured by its own handler, which keeps it alive until it fires. The
            // session stays in Handling meanwhile and reads no further request.
            auto timer = std::make_shared<net::steady_timer>(self->m_session->executor, delay);
            timer->async_wait([session = self->m_session, timer, response = std::move(response)](
                                  const boost::system::error_code&) mutable { session->Answer(std::move(response)); });
        });
    }

    void DeliverWithin(std::chrono::milliseconds after, http::Response response) override {
        if (m_session->front.stopped.load()) return;
        // Called from a handler on the connection's thread, dispatch runs at once, so the timer is
        // set before a Deliver posted later comes to cancel it.
        net::dispatch(m_session->executor, [self = shared_from_this(), after, response = std::move(response)]() mutable {
            self->m_timer.emplace(self->m_session->executor, after);
            // A strong pointer here would keep the exchange alive until the timeout, and a reply
            // dropped unanswered would not close the connection until then.
            std::weak_ptr<ExchangeImpl> weak = self;
            self->m_timer->async_wait([weak, response = std::move(response)](const boost::system::error_code& ec) mutable {
                auto exchange = weak.lock();
                // A cancel can come too late for a timer that has already expired, so an
                // error-free call proves nothing by itself; Claim settles which answer is used.
                if (ec || !exchange || !exchange->Claim()) return;
                exchange->m_session->Answer(std::move(response));
            });
        });
    }

    std::shared_ptr<http::EventStream> DeliverStream(http::StreamHead head) override {
        if (m_session->front.stopped.load()) return nullptr;
        // The handle is returned before BeginStream has run. If the connection is no longer in
        // Handling by then, BeginStream marks the handle dead and later pushes return false.
        auto end = std::make_shared<StreamEnd>(m_session);
        net::post(m_session->executor, [self = shared_from_this(), head = std::move(head), end]() mutable {
            if (self->m_timer) self->m_timer->cancel();
            self->m_session->BeginStream(std::move(head), end);
        });
        return end;
    }

private:
    std::shared_ptr<SessionBase> m_session;
    std::optional<net::steady_timer> m_timer;  // on the connection's thread
};

// Frames text as one HTTP chunk, its size in hex first: 26 bytes of text start with "1a\r\n". The
// text must not be empty, because a chunk of size 0 ends the body.
std::string ChunkOf(const std::string& text) {
    // Room for the longest case: 16 hex digits of a 64-bit size, CR, LF and the terminating zero
    // make 19.
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", text.size());
    return size + text + "\r\n";
}

// One connection over plain TCP or TLS, chosen by Stream. Nothing owns it in a list: each pending
// operation holds it through Self(), as does an unanswered exchange, and it is destroyed when the
// last of them lets go.
template <class Stream>
class Session : public SessionBase {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    // The base class is built first, so the executor is read from the socket before the socket is
    // moved into the stream.
    Session(HttpFront::State& front, tcp::socket socket, net::ip::address peer)
        : SessionBase(front, socket.get_executor()), m_peer(peer),
          m_stream(MakeStream(front, std::move(socket))), m_tick(executor) {}
    // Accept took the slot before it made the session, and this is the one place that returns it.
    ~Session() override { front.GivePeerSlot(m_peer); }

    void Start() {
        // Called on the acceptor's thread, while the connection may belong to another context;
        // dispatch moves the work to the connection's own thread.
        net::dispatch(executor, [self = Self()] {
            auto& lowest = beast::get_lowest_layer(self->m_stream);
            boost::system::error_code ignored;
            // Answers go out at once: a head and a body written apart would wait on the peer's delayed ACK.
            lowest.socket().set_option(tcp::no_delay(true), ignored);
            if constexpr (kTls) {
                // The handshake has its own deadline, so a peer that connects and stays silent is
                // cut. ReadRequest sets a new one afterwards.
                lowest.expires_after(Millis(self->front.options.requestSeconds));
                self->m_stream.async_handshake(ssl::stream_base::server, [self](const boost::system::error_code& ec) {
                    if (ec) return self->Close();
                    self->ReadRequest();
                });
            } else {
                self->ReadRequest();
            }
        });
    }

    void Answer(http::Response response) override {
        // Late answers end here, such as a delayed one for a connection that has closed in the
        // meantime.
        if (m_phase != Phase::Handling) return;
        if (response.drop) return Close();
        Write(std::move(response));
    }

    void BeginStream(http::StreamHead head, std::shared_ptr<StreamEnd> end) override {
        if (m_phase != Phase::Handling) {
            end->alive = false;
            // `closed` is run even though the stream never began, so that whatever the handler set
            // up for it is released.
            if (head.closed) head.closed();
            return;
        }
        m_phase = Phase::Streaming;
        m_streamHead = std::move(head);
        m_end = std::move(end);
        m_parser.reset();
        // A stream may stay open for a long time and is the last thing on its connection, so
        // buffered input and the request are given up to free their memory.
        m_buffer.consume(m_buffer.size());
        m_buffer.shrink_to_fit();
        m_request = http::Request();
        // A quiet stream is normal, so no socket deadline applies; ArmKeepAlive watches for a
        // stalled peer instead.
        beast::get_lowest_layer(m_stream).expires_never();
        std::string text = "HTTP/1.1 200 OK\r\nContent-Type: " + m_streamHead.contentType + "\r\n";
        for (const auto& [name, value] : m_streamHead.headers) text += name + ": " + value + "\r\n";
        text += "Transfer-Encoding: chunked\r\n\r\n";
        m_queued.push_back(std::move(text));
        m_queuedBytes = m_queued.back().size();
        // Runs beside the writes: an Asio stream allows one read and one write to be under way
        // together.
        WatchPeer();
        Pump();
    }

    void QueueEvent(std::string text, bool last) override {
        if (m_phase != Phase::Streaming || m_lastQueued) return;
        m_queuedBytes += text.size();
        // A reader that falls too far behind loses the stream; events are not dropped from its
        // middle, so what it did receive has no gaps.
        if (m_queuedBytes > kMostQueuedStreamBytes) return EndStream();
        m_queued.push_back(ChunkOf(text));
        if (last) {
            // The zero-size chunk completes the body. With m_lastQueued set, later events are
            // ignored and Pump shuts the connection down once the queue has been written.
            m_queued.push_back("0\r\n\r\n");
            m_lastQueued = true;
        }
        Pump();
    }

private:
    // Handling is the only phase that takes an answer, and Streaming the only one that takes
    // events. Closing still waits on the peer; Closed is final.
    enum class Phase { Reading, Handling, Writing, Streaming, Closing, Closed };

    static Stream MakeStream(HttpFront::State& front, tcp::socket socket) {
        if constexpr (kTls) return Stream(std::move(socket), *front.tls);
        else return Stream(std::move(socket));
    }

    std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

    void ReadRequest() {
        m_phase = Phase::Reading;
        // m_buffer is left alone on purpose: it may already hold the start of the next request,
        // sent before this answer was out. The parser is made anew because a Beast parser reads
        // one message only.
        m_request = http::Request();
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(front.options.maxHeaderBytes));
        m_parser->body_limit(front.options.maxBodyBytes);
        // The whole request, head and body, within one deadline: a peer that
        // trickles it is cut however often it sends a byte.
        beast::get_lowest_layer(m_stream).expires_after(Millis(front.options.requestSeconds));
        beast::http::async_read_header(m_stream, m_buffer, *m_parser,
                                       [self = Self()](const boost::system::error_code& ec, size_t) {
                                           self->OnHead(ec);
                                       });
    }

    void OnHead(const boost::system::error_code& ec) {
        if (ec == beast::http::error::header_limit) return Refuse(Refusal(431, "too many header fields"));
        if (ec == beast::http::error::bad_content_length || ec == beast::http::error::body_limit) {
            // Beast refuses a length over the body limit as soon as the head is read.
            if (ec == beast::http::error::body_limit) return Refuse(Refusal(413, ""));
            return Refuse(Refusal(400, "Content-Length is not one decimal number"));
        }
        // A malformed head is answered with 400. Other failures, such as a passed deadline or a
        // peer that has gone, close the connection without an answer.
        if (ec == beast::http::error::bad_method || ec == beast::http::error::bad_target ||
            ec == beast::http::error::bad_version || ec == beast::http::error::bad_field ||
            ec == beast::http::error::bad_value || ec == beast::http::error::bad_line_ending ||
            ec == beast::http::error::bad_transfer_encoding || ec == beast::http::error::bad_chunk)
            return Refuse(Refusal(400, ""));
        if (ec) return Close();
        const auto& head = m_parser->get();
        // Bounds the number of fields, beside the limit on their total bytes: many tiny fields can
        // stay under the byte limit.
        if (static_cast<size_t>(std::distance(head.begin(), head.end())) > front.options.maxHeaders)
            return Refuse(Refusal(431, "too many header fields"));
        if (const auto length = head.find(beast::http::field::content_length); length != head.end()) {
            const std::string_view text(length->value().data(), length->value().size());
            // 18 digits always fit a signed 64-bit number. An empty value, a sign, a list such as
            // "5, 5" or a repeated field is refused, so the body's end is never in doubt.
            const bool digits = !text.empty() && text.size() <= 18 &&
                                text.find_first_not_of("0123456789") == std::string_view::npos;
            if (!digits || head.count(beast::http::field::content_length) > 1)
                return Refuse(Refusal(400, "Content-Length is not one decimal number"));
        }
        // True for a request without a body, such as a plain GET, which then needs no second read.
        if (m_parser->is_done()) return Dispatch();
        // Such a client waits for this line before it sends the body. It comes after the checks
        // above, so a request refused by its head is never invited to upload.
        if (beast::iequals(head[beast::http::field::expect], "100-continue")) {
            // A member and not a local, because the asynchronous write reads these bytes after
            // this function has returned.
            m_continue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(m_stream, net::buffer(m_continue),
                             [self = Self()](const boost::system::error_code& ec, size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBody();
                             });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        beast::http::async_read(m_stream, m_buffer, *m_parser, [self = Self()](const boost::system::error_code& ec, size_t) {
            // A chunked body announces no length in its head, so its excess only shows here, while
            // it is being read.
            if (ec == beast::http::error::body_limit) return self->Refuse(Refusal(413, ""));
            if (ec == beast::http::error::bad_chunk || ec == beast::http::error::bad_chunk_extension)
                return self->Refuse(Refusal(400, ""));
            if (ec) return self->Close();
            self->Dispatch();
        });
    }

    void Dispatch() {
        m_phase = Phase::Handling;
        // The handler has as long as it needs; a bound on its time must come from Reply::Within.
        beast::get_lowest_layer(m_stream).expires_never();
        auto message = m_parser->release();
        m_parser.reset();
        m_keepAlive = message.keep_alive();
        http::Request& request = m_request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        const size_t query = request.target.find('?');
        // Split at '?' before decoding, so an encoded one stays in the path: "/a%3Fb?x=1" gives
        // the path "/a?b" and the parameter x=1. A '+' in the path is left as it is.
        request.path = http::DecodeUrl(std::string_view(request.target).substr(0, query), false);
        if (query != std::string::npos) http::ParseQuery(std::string_view(request.target).substr(query + 1), request.params);
        for (const auto& field : message)
            request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
        request.body = std::move(message.body());
        m_head = request.method == "HEAD";
        // Called on an I/O thread for every request read in full, with or without a matching
        // route; refused ones do not reach it.
        if (front.touched) front.touched();

        const http::Router::Route* route = front.router.Find(request);
        if (!route) {
            http::Response missing;
            // 404 for a method listed here whose path has no route, 400 for any other method.
            missing.status = request.method == "GET" || request.method == "HEAD" || request.method == "POST" ||
                                     request.method == "PUT" || request.method == "PATCH" ||
                                     request.method == "DELETE" || request.method == "OPTIONS"
                                 ? 404
                                 : 400;
            return Write(std::move(missing));
        }
        auto exchange = std::make_shared<ExchangeImpl>(shared_from_this());
        if (route->blocking) {
            // The worker reads m_request while the session stays in Handling, where it does not
            // touch the request; that is why a blocking handler may answer only by returning.
            net::post(front.workers, [self = Self(), exchange, route] {
                http::Response response;
                try {
                    route->blocking(self->m_request, response);
                } catch (const std::exception& e) {
                    LUMO_LOG_ERROR(std::string("lumo-server: a request failed: ") + e.what());
                    // Started afresh so that nothing the handler had filled in before it threw is
                    // sent with the 500.
                    response = http::Response();
                    response.status = 500;
                }
                if (exchange->Claim()) exchange->Deliver(std::move(response), std::chrono::milliseconds(0));
            });
            return;
        }
        http::Reply reply(exchange);
        try {
            route->handler(request, reply);
        } catch (const std::exception& e) {
            LUMO_LOG_ERROR(std::string("lumo-server: a request failed: ") + e.what());
            http::Response failed;
            failed.status = 500;
            // Ignored if the handler had already answered before it threw.
            reply.Send(std::move(failed));
        }
    }

    void Write(http::Response response, bool refusal = false) {
        m_phase = Phase::Writing;
        // Shared with the completion handler, because async_write only refers to the message and
        // needs it until the last byte is out.
        auto message = std::make_shared<beast::http::response<beast::http::string_body>>();
        message->version(11);
        message->result(static_cast<unsigned>(response.status));
        bool close = !m_keepAlive || refusal;
        for (const auto& [name, value] : response.headers) {
            // A "close" from the handler becomes a flag and is not copied, so keep_alive() below
            // writes the Connection header once for all cases.
            if (beast::iequals(name, "Connection") && beast::iequals(value, "close")) close = true;
            else message->insert(name, value);
        }
        const size_t length = response.body.size();
        message->body() = std::move(response.body);
        message->keep_alive(!close);
        message->prepare_payload();
        // A HEAD answer states the length its GET would have: for a body of 120 bytes it says 120
        // and sends none. prepare_payload would set the length from the body, so the override
        // comes after it.
        if (m_head) {
            message->body().clear();
            message->content_length(length);
        }
        // A fresh deadline, for a peer that does not take in its answer.
        beast::get_lowest_layer(m_stream).expires_after(Millis(front.options.requestSeconds));
        beast::http::async_write(m_stream, *message,
                                 [self = Self(), message, close, refusal](const boost::system::error_code& ec, size_t) {
                                     if (ec) return self->Close();
                                     if (refusal) return self->Drain();
                                     if (close) return self->Shutdown();
                                     // The next request is read only after this answer is written,
                                     // so requests sent back to back are answered in order.
                                     self->ReadRequest();
                                 });
    }

    // For a request that could not be read to its end. Where the next one would begin is unknown,
    // so the connection is given up after this answer.
    void Refuse(http::Response response) {
        m_keepAlive = false;
        m_parser.reset();
        Write(std::move(response), true);
    }

    // Says it sends no more, then reads what the peer still sends until it
    // closes too, for a while: closing with unread bytes would reset the
    // connection and could lose the answer on its way.
    void Drain() {
        m_phase = Phase::Closing;
        if constexpr (kTls) return Shutdown();
        boost::system::error_code ignored;
        auto& lowest = beast::get_lowest_layer(m_stream);
        lowest.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once and not renewed by DrainMore, so a peer that keeps sending is still cut after
        // this time in all.
        lowest.expires_after(kDrainTime);
        m_drained = 0;
        DrainMore();
    }

    void DrainMore() {
        m_buffer.consume(m_buffer.size());
        // The prepared space is never committed, so each read overwrites the one before and
        // draining up to 4 MiB needs no more than this block.
        m_stream.async_read_some(m_buffer.prepare(16 * 1024), [self = Self()](const boost::system::error_code& ec, size_t n) {
            self->m_drained += n;
            if (ec || self->m_drained > kMostDrained) return self->Close();
            self->DrainMore();
        });
    }

    void Shutdown() {
        m_phase = Phase::Closing;
        if constexpr (kTls) {
            // TLS says goodbye in both directions; the deadline stops a peer that never replies
            // from holding the connection.
            beast::get_lowest_layer(m_stream).expires_after(kDrainTime);
            m_stream.async_shutdown([self = Self()](const boost::system::error_code&) { self->Close(); });
        } else {
            boost::system::error_code ignored;
            beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
            Close();
        }
    }

    void Close() {
        // Closing the socket makes pending reads and writes fail, and their handlers call Close
        // again. This check keeps `closed` to a single run.
        if (m_phase == Phase::Closed) return;
        m_phase = Phase::Closed;
        boost::system::error_code ignored;
        m_tick.cancel();
        beast::get_lowest_layer(m_stream).socket().close(ignored);
        if (m_end) {
            m_end->alive = false;
            if (auto closed = std::move(m_streamHead.closed)) closed();
            // A moved-from std::function has an unspecified state, so it is emptied explicitly.
            m_streamHead.closed = nullptr;
        }
    }

    void EndStream() { Close(); }

    // A stream is only written; a read that ends tells the peer has gone.
    void WatchPeer() {
        m_stream.async_read_some(net::buffer(m_peek), [self = Self()](const boost::system::error_code& ec, size_t) {
            // What the peer sends during a stream is read into m_peek and ignored; only the error
            // matters.
            if (ec) return self->EndStream();
            self->WatchPeer();
        });
    }

    void Pump() {
        // One write at a time: m_writingText must not change until the write completes. Events
        // that arrive meanwhile wait in m_queued, so three of them leave together in the next
        // write.
        if (m_phase != Phase::Streaming || m_writing) return;
        if (m_queued.empty()) {
            if (m_lastQueued) return Shutdown();
            return ArmKeepAlive();
        }
        m_writingText.clear();
        for (auto& text : m_queued) m_writingText += text;
        m_queued.clear();
        // The limit in QueueEvent therefore counts what waits behind the write under way, not that
        // write itself.
        m_queuedBytes = 0;
        m_writing = true;
        m_writeStarted = Clock::now();
        net::async_write(m_stream, net::buffer(m_writingText), [self = Self()](const boost::system::error_code& ec, size_t) {
            self->m_writing = false;
            if (ec) return self->EndStream();
            self->Pump();
        });
        ArmKeepAlive();
    }

    // A keep-alive once the stream has been quiet for its period; a write
    // the peer has not taken in for long ends the stream.
    void ArmKeepAlive() {
        // Moving the expiry cancels the earlier wait, which returns with an error and does
        // nothing, so each new write starts the quiet period again.
        m_tick.expires_after(m_streamHead.keepAlivePeriod);
        m_tick.async_wait([self = Self()](const boost::system::error_code& ec) {
            if (ec || self->m_phase != Phase::Streaming) return;
            if (self->m_writing) {
                // Checked once per period, and events queued during a write do not restart it.
                // With the default 15 seconds a stuck write is ended at about 30 seconds or at the
                // tick after.
                if (Clock::now() - self->m_writeStarted > kMostStalledWrite) return self->EndStream();
                return self->ArmKeepAlive();
            }
            // Sent as an ordinary event, so it is framed as a chunk, and Pump sets the timer
            // again.
            self->QueueEvent(self->m_streamHead.keepAlive, false);
        });
    }

    net::ip::address m_peer;
    Stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<beast::http::request_parser<beast::http::string_body>> m_parser;
    http::Request m_request;
    Phase m_phase = Phase::Reading;
    bool m_keepAlive = true;
    bool m_head = false;
    std::string m_continue;
    size_t m_drained = 0;

    http::StreamHead m_streamHead;
    std::shared_ptr<StreamEnd> m_end;
    net::steady_timer m_tick;
    std::deque<std::string> m_queued;
    size_t m_queuedBytes = 0;
    std::string m_writingText;
    bool m_writing = false;
    bool m_lastQueued = false;
    Clock::time_point m_writeStarted;
    char m_peek[64];
};

}  // namespace

void HttpFront::State::Accept() {
    // Accepted on the acceptor's thread, each new connection made on the next
    // context in turn, where it lives until it closes.
    net::io_context& home = *contexts[nextContext];
    // With four contexts, connections go to 0, 1, 2, 3 and then 0 again. No lock is needed: Start
    // makes the first call before any thread runs, and later ones come from the acceptor's thread.
    nextContext = (nextContext + 1) % contexts.size();
    acceptor->async_accept(home, [this](const boost::system::error_code& ec, tcp::socket socket) {
        if (stopped.load()) return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly instead of spinning.
            acceptPause->expires_after(std::chrono::milliseconds(50));
            acceptPause->async_wait([this](const boost::system::error_code& waited) {
                if (!waited && !stopped.load()) Accept();
            });
            return;
        }
        boost::system::error_code peerError;
        const auto peer = socket.remote_endpoint(peerError).address();
        // A peer that has already gone, or has its full share, gets no answer: the socket closes
        // when it goes out of scope.
        if (!peerError && TakePeerSlot(peer)) {
            if (tls) std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket), peer)->Start();
            else std::make_shared<Session<beast::tcp_stream>>(*this, std::move(socket), peer)->Start();
        }
        // The next accept is started only now, so one is outstanding at a time.
        Accept();
    });
}

HttpFront::HttpFront(const http::Router& router, FrontOptions options, std::function<void()> touched)
    : m_state(std::make_shared<State>(router, std::move(options), std::move(touched))) {}

HttpFront::~HttpFront() { Stop(); }

int HttpFront::port() const { return m_state->port; }

// To be called once. The threads are started at the very end, so a failure on the way leaves none
// running and only fills `error`.
bool HttpFront::Start(std::string* error) {
    State& s = *m_state;
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const FrontOptions& o = s.options;
    if (!o.certFile.empty() || !o.keyFile.empty()) {
        // One file without the other is an error, so that half a TLS setup does not quietly serve
        // plain HTTP.
        if (o.certFile.empty() || o.keyFile.empty()) return fail("TLS needs both tls.cert_file and tls.key_file");
        s.tls.emplace(ssl::context::tls_server);
        s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                           ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        boost::system::error_code ec;
        // Only the file names in a message: never what the key file holds.
        s.tls->use_certificate_chain_file(o.certFile, ec);
        if (ec) return fail("cannot read the TLS certificate file " + o.certFile);
        s.tls->use_private_key_file(o.keyFile, ssl::context::pem, ec);
        if (ec) return fail("cannot read the TLS key file " + o.keyFile + " (or it does not fit the certificate)");
    }
    int threads = o.threads;
    // One core gives 2 threads and 32 give 8. An unknown count is reported as 0 and also gives 2.
    if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    // A hint of one thread: posts made on the context's own thread skip its lock.
    for (int i = 0; i < threads; ++i) s.contexts.push_back(std::make_unique<net::io_context>(1));
    boost::system::error_code ec;
    tcp::resolver resolver(*s.contexts.front());
    // numeric_service keeps the port from being looked up as a service name. Only the first
    // address found is bound.
    const auto found = resolver.resolve(o.host, std::to_string(o.port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return fail("cannot bind " + o.host);
    const tcp::endpoint endpoint = found.begin()->endpoint();
    s.acceptor.emplace(*s.contexts.front());
    s.acceptor->open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so `ec` still holds the first failure when
    // it is checked below.
    if (!ec) s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(o.backlog, ec);
    if (ec) {
        if (o.port == 0) return fail("cannot bind " + o.host);
        return fail("cannot bind " + o.host + ":" + std::to_string(o.port));
    }
    s.port = s.acceptor->local_endpoint(ec).port();
    s.acceptPause.emplace(*s.contexts.front());
    // Queued before the threads exist, so this call cannot race with the callback it sets up.
    s.Accept();
    for (auto& context : s.contexts) {
        // Run until stopped, also while it has no connection.
        s.guards.push_back(net::make_work_guard(*context));
        s.threads.emplace_back([state = m_state, context = context.get()] { context->run(); });
    }
    return true;
}

void HttpFront::Stop() {
    State& s = *m_state;
    // The destructor calls Stop again after an explicit one; the second call returns here. Setting
    // the flag first also makes exchanges and stream ends stop posting.
    if (s.stopped.exchange(true)) return;
    // Waits for blocking handlers to finish, since they use the sessions and the router. Stop must
    // not be called from a worker or an I/O thread, which would then wait for itself.
    s.workers.join();
    // run() returns without working off what is queued; those callbacks, and the sessions they
    // hold, are released when the state is destroyed.
    for (auto& context : s.contexts) context->stop();
    for (auto& thread : s.threads)
        if (thread.joinable()) thread.join();
    // No thread runs any more: the listening socket is closed at once.
    boost::system::error_code ignored;
    if (s.acceptor) s.acceptor->close(ignored);
}

}  // namespace backend
