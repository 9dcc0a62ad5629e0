#pragma once
// A game instance's link to lumo-server: sign-in (an install id and secret
// minted by the server and kept by the game, traded for an expiring token),
// HTTP requests and server-sent event streams on one network thread
// (libcurl), and the link state: a stream of keep-alives whose silence for
// two keep-alives, or whose end, takes the connection offline until a
// reconnection (with back-off) succeeds. The token travels only in the
// Authorization header. Requests and streams verify https as the HTTP client
// does (the system's store and an optional certificate file, a new
// connection resuming the TLS session of an earlier one); plain http goes
// only to this machine.
//
// The database and functions clients made on a link behave as the
// in-process ones do; every answer and event arrives on the main thread
// through the dispatch queue. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/Error.h"

namespace platform::cloud {

class Connection;

class RemoteLink {
public:
    struct Options {
        std::string baseUrl;  // "http://127.0.0.1:8080", or https:// for another machine
        // A PEM file of certificates trusted besides the system's store: a
        // self-hosted server's own, or the authority that signed it.
        std::string caFile{};
        double requestTimeoutSeconds = 10;  // every request, reads, writes and calls
        double keepAliveSeconds = 15;       // the server's keep-alive period
        double minBackoffSeconds = 0.2;
        // At most a second between tries: a server back from a restart is found within a
        // second, well inside the 10 s a battle goes on offline.
        double maxBackoffSeconds = 1;
    };
    struct Credentials {
        std::string installId;
        std::string secret;  // keep like a password: never logged
    };

    // The connection shows the link's state (offline until the link is up)
    // and the identity of the last token; both must outlive the link.
    RemoteLink(Options options, Connection& connection);
    ~RemoteLink();
    RemoteLink(const RemoteLink&) = delete;
    RemoteLink& operator=(const RemoteLink&) = delete;

    // With no credentials the server mints new ones first; `done` hears the
    // credentials to keep.
    void SignIn(std::optional<Credentials> saved, std::function<void(const Error&, const Credentials&)> done);
    // A games-service sign-in: the token is re-issued for the player the
    // service's `assertion` names (platform/gamesvc/Assertion.h).
    void SignInPlayer(const std::string& assertion, std::function<void(const Error&)> done);
    // Back to the install's own identity.
    void SignOut(std::function<void(const Error&)> done);
    bool SignedIn() const { return !m_token.empty(); }
    // The current token, for another module of the same server that checks
    // it (the leaderboards); empty before the sign-in. Never log it.
    const std::string& token() const { return m_token; }

    // The transports' side. `done` runs once on the main thread: the HTTP
    // status (0 with `error` when no answer came) and the body.
    struct Response {
        int status = 0;
        std::string body;
        Error error;
    };
    void Request(std::string method, std::string path, std::string body, std::function<void(const Response&)> done,
                 std::optional<double> timeoutSeconds = {});
    using StreamId = uint64_t;
    // Follows `path` after `delaySeconds`; `onEvent` hears each event,
    // `onEnd` once when the stream ends (the error of a refusal, or of the
    // lost link).
    StreamId OpenStream(std::string path, std::function<void(const std::string& event, const std::string& data)> onEvent,
                        std::function<void(const Error&)> onEnd, double delaySeconds = 0);
    void CloseStream(StreamId id);
    // Heard when the token changes identity (streams reopen with the new one).
    uint64_t AddTokenListener(std::function<void()> listener);
    void RemoveTokenListener(uint64_t id);

    // Why every request and stream fails at once (plain http to another
    // machine, an unreadable certificate file); empty when the link may be used.
    const std::string& refusal() const { return m_refusal; }

    const Options& options() const { return m_options; }
    Connection& connection() { return m_connection; }

    struct Net;

private:
    void Authorize(const Response& response, std::function<void(const Error&)> done);
    void OpenLinkStream(double delaySeconds);
    void OnLinkEnd();

    Options m_options;
    Connection& m_connection;
    std::shared_ptr<Net> m_net;
    std::string m_refusal;
    std::optional<Credentials> m_credentials;
    std::string m_token;
    StreamId m_linkStream = 0;
    double m_backoff = 0;
    std::map<uint64_t, std::function<void()>> m_tokenListeners;
    uint64_t m_nextListener = 1;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Maps a failed answer of lumo-server (its status and {"error": name}) to an error.
Error ErrorFromResponse(const RemoteLink::Response& response);

}  // namespace platform::cloud
