// The link to lumo-server over https: requests and event streams trust the
// system's store and the named certificate file alike, and plain http goes
// only to this machine.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/Connection.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/net/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace {

using platform::cloud::Connection;
using platform::cloud::Error;
using platform::cloud::RemoteLink;

// What one request and one event stream of a link saw.
struct Seen {
    RemoteLink::Response response;
    std::vector<std::string> events;
    std::optional<Error> streamEnd;
};

Seen AskAndFollow(const std::string& baseUrl, const std::string& caFile) {
    Connection connection;
    RemoteLink::Options options;
    options.baseUrl = baseUrl;
    options.caFile = caFile;
    options.requestTimeoutSeconds = 5;
    RemoteLink link(options, connection);
    Seen seen;
    std::optional<RemoteLink::Response> response;
    link.Request("GET", "/hello", "", [&](const RemoteLink::Response& r) { response = r; });
    link.OpenStream(
        "/events", [&](const std::string& event, const std::string& data) { seen.events.push_back(event + ":" + data); },
        [&](const Error& error) { seen.streamEnd = error; });
    EXPECT_TRUE(net_test::PumpUntil([&] { return response && seen.streamEnd; }));
    if (response) seen.response = *response;
    platform::Dispatch::Clear();
    return seen;
}

TEST(RemoteLinkTls, RequestsAndStreamsTrustTheNamedCertificateFileAndNothingElse) {
    testing_support::TempDir dir;
    const testing_support::TlsIdentities id;
    for (const auto& c : testing_support::TrustCases(id, dir.path())) {
        SCOPED_TRACE(c.name);
        platform::Dispatch::Clear();
        net_test::TlsLoopbackServer tls(c.server.cert, c.server.key);
        tls.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"hi\":1}", "application/json");
        });
        tls.server.Get("/events", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
                const std::string event = "event: note\ndata: x\n\n";
                sink.write(event.data(), event.size());
                sink.done();
                return true;
            });
        });
        tls.Start();
        const Seen seen = AskAndFollow(tls.Url(""), c.caFile);
        tls.Stop();
        if (c.accepted) {
            EXPECT_EQ(seen.response.status, 200);
            EXPECT_EQ(seen.response.body, "{\"hi\":1}");
            EXPECT_EQ(seen.events, std::vector<std::string>{"note:x"});
        } else {
            EXPECT_EQ(seen.response.status, 0);
            EXPECT_TRUE(seen.response.error);
            EXPECT_TRUE(seen.events.empty());
            ASSERT_TRUE(seen.streamEnd);
            EXPECT_TRUE(*seen.streamEnd);
        }
    }
}

// The link's requests and event streams on new connections resume the TLS
// session of its earlier connections, as the HTTP client's do (its
// verification, kept the same, is the HTTP client's tests' to show).
TEST(RemoteLinkTls, RequestsAndStreamsOnNewConnectionsResumeTheLinksSession) {
    testing_support::TempDir dir;
    const testing_support::TlsIdentities id;
    const std::string caFile = id.selfSigned.WriteCertificate(dir.path() / "server.pem");
    platform::Dispatch::Clear();
    net_test::TlsLoopbackServer tls(id.selfSigned.cert, id.selfSigned.key);
    // One request a connection, the link stream's (refused here) too: no
    // request finds a connection left open.
    tls.server.set_keep_alive_max_count(1);
    net_test::SessionLog log;
    tls.server.Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
        log.Answer(req, res);
        res.set_content("{}", "application/json");
    });
    tls.server.Get("/events", [&](const httplib::Request& req, httplib::Response& res) {
        log.Answer(req, res);
        res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            const std::string event = "event: note\ndata: x\n\n";
            sink.write(event.data(), event.size());
            sink.done();
            return true;
        });
    });
    tls.Start();
    {
        Connection connection;
        RemoteLink::Options options;
        options.baseUrl = tls.Url("");
        options.caFile = caFile;
        // The link stream, refused here, tries again only after the test:
        // a handshake of its that overlaps a request's may not resume (on a
        // loaded machine its 0.2-1 s retries met the last request).
        options.minBackoffSeconds = options.maxBackoffSeconds = 60;
        RemoteLink link(options, connection);
        auto ask = [&] {
            std::optional<RemoteLink::Response> response;
            link.Request("GET", "/hello", "", [&](const RemoteLink::Response& r) { response = r; });
            EXPECT_TRUE(net_test::PumpUntil([&] { return response.has_value(); }));
            EXPECT_EQ(response.value_or(RemoteLink::Response{}).status, 200);
        };
        ask();
        ask();
        bool ended = false;
        std::vector<std::string> events;
        link.OpenStream(
            "/events", [&](const std::string& event, const std::string&) { events.push_back(event); },
            [&](const Error&) { ended = true; });
        EXPECT_TRUE(net_test::PumpUntil([&] { return ended; }));
        EXPECT_EQ(events, std::vector<std::string>{"note"});
        ask();
    }
    tls.Stop();
    platform::Dispatch::Clear();
    // The first request may come on the link's first connection or resume the
    // session of its link stream's; every later one resumes.
    using Seen = net_test::SessionLog::Seen;
    std::vector<Seen> seen = log.Requests();
    ASSERT_EQ(seen.size(), 4u);
    seen.erase(seen.begin());
    EXPECT_EQ(seen, (std::vector<Seen>{{"/hello", true}, {"/events", true}, {"/hello", true}}));
}

// A link that cannot be used as set up says why, sends nothing, and stays
// offline instead of retrying.
TEST(RemoteLinkTls, AnAddressOrCertificateFileThatCannotBeUsedIsRefusedNamingIt) {
    testing_support::TempDir dir;
    const std::string missing = (dir.path() / "missing.pem").string();
    struct Case {
        const char* name;
        std::string baseUrl;
        std::string caFile;
        std::string named;  // what the refusal names; empty: no refusal
    };
    const Case cases[] = {
        {"plain http to another machine", "http://192.0.2.7:8080", "", "this machine"},
        {"plain http to a name that only starts like this machine", "http://localhost.example.org", "", "this machine"},
        {"no scheme", "127.0.0.1:8080", "", "this machine"},
        {"a certificate file that is not there", "https://127.0.0.1:1", missing, missing},
        {"plain http to this machine", "http://127.0.0.1:1", "", ""},
        {"https elsewhere", "https://cards.invalid", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Dispatch::Clear();
        Connection connection;
        RemoteLink::Options options;
        options.baseUrl = c.baseUrl;
        options.caFile = c.caFile;
        RemoteLink link(options, connection);
        if (c.named.empty()) {
            EXPECT_EQ(link.refusal(), "");
            continue;
        }
        EXPECT_NE(link.refusal().find(c.named), std::string::npos) << link.refusal();
        std::optional<RemoteLink::Response> response;
        link.Request("GET", "/hello", "", [&](const RemoteLink::Response& r) { response = r; });
        ASSERT_TRUE(net_test::PumpUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->status, 0);
        EXPECT_NE(response->error.message.find(c.named), std::string::npos) << response->error.message;
        EXPECT_FALSE(connection.IsConnected());
    }
    platform::Dispatch::Clear();
}

}  // namespace
