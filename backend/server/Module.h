#pragma once
// What a module of lumo-server is given: the HTTP route table, the data thread and
// what lives on it, and the caller's identity as its token states it. Each
// concern (sign-in, the database, the functions, the battle functions, the
// leaderboards) is one module.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/server/Auth.h"
#include "backend/server/Http.h"
#include "backend/server/ServerLoop.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/Error.h"
#include "platform/cloud/Functions.h"
#include "platform/cloud/Identity.h"

namespace backend {

class Activity;
class PgStore;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string dataDir = "lumo-server-data";
    std::string db;  // "postgresql://..." or empty for the embedded store
    int threads = 0;  // I/O threads of the HTTP front; 0: the machine's cores, at most 8
    // A whole request (head and body) must arrive within this many seconds.
    double requestSeconds = 10;
    int maxConnectionsPerPeer = 4096;  // 0: no cap
    int listenBacklog = 1024;
    // Both set: the server speaks TLS (and may listen on any address).
    std::string tlsCertFile;
    std::string tlsKeyFile;
    double keepAliveSeconds = 15;
    int64_t tokenSeconds = 3600;
    size_t maxBodyBytes = 1u << 20;
    // The games service's public key (platform/gamesvc/Assertion.h; empty:
    // player sign-ins are refused) and the audience its assertions name.
    std::string gamesvcPublicKey;
    std::string gamesvcAudience = "lumo-server";
    double callTimeoutSeconds = 10;
    // Test faults: every function call run twice (the client hears the
    // second answer), as when a call is sent again after a lost answer.
    bool testDuplicateCalls = false;
    // Test faults: every function call answered this many seconds late.
    double testDelayCallsSeconds = 0;
    // Test faults: this share (0 to 1) of the function calls is lost on the way
    // in: not run, the connection closed without an answer. Spread evenly
    // (0.5: every second call), so that a run can be repeated.
    double testDropCalls = 0;
    // Above 0: the server stops by itself once it has had no request and no
    // open event stream for this many seconds (a local server shared by the
    // games of one machine ends after the last of them).
    double exitWhenIdleSeconds = 0;
};

// The caller of one request: anonymous (no header), known, or refused (a
// token that is not valid or has expired).
struct Caller {
    bool refused = false;
    platform::cloud::Identity identity;
    int64_t expiresAt = 0;
};

struct ServerContext {
    http::Router& http;
    ServerLoop& loop;
    platform::cloud::Database& database;  // loop thread only
    platform::cloud::Functions& functions;  // loop thread only
    Auth& auth;
    const ServerOptions& options;
    PgStore* pg = nullptr;  // the PostgreSQL store with --db; loop thread only
    Activity* activity = nullptr;  // requests and open streams, any thread

    Caller CallerOf(const http::Request& request) const;
};

// Writes the answer of a failed request: its status and {"error","message"}.
void SendError(http::Response& response, const platform::cloud::Error& error);
void SendJson(http::Response& response, const nlohmann::json& body, int status = 200);
int StatusOf(platform::cloud::ErrorCode code);
// The same, as the one answer of `reply`.
void ReplyError(const http::Reply& reply, const platform::cloud::Error& error);
void ReplyJson(const http::Reply& reply, const nlohmann::json& body, int status = 200);
// An answer for `reply` in case the data thread gives none within `timeout`.
void ReplyErrorWithin(const http::Reply& reply, std::chrono::milliseconds timeout, const platform::cloud::Error& error);

class Module {
public:
    virtual ~Module() = default;
    virtual const char* Name() const = 0;
    // Adds the module's routes and functions; runs before the server listens.
    virtual void Install(ServerContext& context) = 0;
    // The server is stopping: end what waits (streams).
    virtual void Stop() {}
};

}  // namespace backend
