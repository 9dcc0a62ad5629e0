/*
 * Checks the database server's contract over real connections: who may read or write a node, which
 * requests are refused, what a stream delivers and what outlasts a crash. Most cases go through
 * NetGame clients, whose subscriptions are awaited with PumpUntil. Where a well-behaved client
 * could not produce the request, a case goes below it, through the link, an HTTP client or a bare
 * socket. Refusals are usually followed by a read or a good write, to show that nothing was stored
 * and the server still answers.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "ServerProcess.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using nlohmann::json;
using server_test::NetGame;
using server_test::PumpUntil;
using server_test::ServerProcess;

namespace {

// Each case runs on both stores.
class NetworkDatabaseTest : public ::testing::TestWithParam<server_test::Store> {
protected:
    // Dispatch and Time are shared by all cases in the process, so each starts with an empty queue
    // and a reset clock.
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    void TearDown() override { platform::Dispatch::Clear(); }

    // The store's arguments come last, after those the fixture gives.
    static std::vector<std::string> Args(std::vector<std::string> extra) {
        auto args = server_test::StoreArgs(GetParam());
        extra.insert(extra.end(), args.begin(), args.end());
        return extra;
    }

    // Declared first so that it outlives the server working inside it.
    testing_support::TempDir dir;
    // The cap lies between two test bodies: 100,000 bytes of nested arrays stay under it and are
    // refused for their form, while a string of 300,002 bytes is refused for its size.
    ServerProcess server{(dir.path() / "server").string(), Args({"--max-body", "200000"})};
};

// Records what one subscription delivers, values and errors each in order of arrival.
struct Heard {
    std::vector<json> values;
    std::vector<ErrorCode> errors;
    // The handler keeps a pointer to this object, so the object must stay in place and alive for
    // as long as events can arrive.
    ValueChangedHandler Handler() {
        return [this](const ValueChangedEvent& event) {
            if (event.error) errors.push_back(event.error.code);
            else values.push_back(event.snapshot.Value());
        };
    }
};

TEST_P(NetworkDatabaseTest, IdentityIsTheIssuedTokenAndEachClientReachesOnlyItsOwnNodes) {
    NetGame a(server.url()), b(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    EXPECT_EQ(a.uid(), "pA");
    // The identity carries the install id the client signed in with, which the claim further down
    // relies on.
    EXPECT_EQ(a.connection.identity().deviceId, a.credentials.installId);

    EXPECT_TRUE(a.Write("save_data/pA", {{"coins", 1}}).ok());
    EXPECT_EQ(a.Read("save_data/pA").snapshot.Value(), json({{"coins", 1}}));
    EXPECT_EQ(b.Read("save_data/pA").error.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(b.Write("save_data/pA", {{"coins", 99}}).code, ErrorCode::PermissionDenied);
    // Configuration belongs to no player, so a signed-in client may not write it either.
    EXPECT_EQ(b.Write("config/Battle", {{"activate", false}}).code, ErrorCode::PermissionDenied);
    EXPECT_EQ(a.Read("save_data/pA").snapshot.Value(), json({{"coins", 1}}));

    // A player id belongs to the first install that claims it.
    bool done = false;
    Error refused;
    // B asks for A's player id with an assertion naming B's own install. The refusal must also
    // leave B signed in as pB, not signed out or half changed.
    b.link.SignInPlayer(server_test::PlayerAssertion("pA", b.credentials.installId), [&](const Error& error) { refused = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(refused.code, ErrorCode::PermissionDenied);
    EXPECT_EQ(b.uid(), "pB");

    // Forged or altered tokens, and tokens in the URL, are not identities.
    httplib::Client raw("127.0.0.1", server.port());
    std::string token = "e30.AAAA";
    // A missing answer and a refusal are different failures, so the result is tested before its
    // status is read.
    auto forged = raw.Put("/save_data/pA.json", {{"Authorization", "Bearer " + token}}, "{\"coins\":5}", "application/json");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);
    // Sent without an Authorization header. The answer is 403, not the 401 of a bad token: a token
    // in the query is refused as such.
    auto inUrl = raw.Get("/save_data/pA.json?auth=anything");
    ASSERT_TRUE(inUrl);
    EXPECT_EQ(inUrl->status, 403);
}

TEST_P(NetworkDatabaseTest, OversizedAndMalformedBodiesAreRefusedByTheServer) {
    NetGame a(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // The 33 nested arrays take only 66 bytes, so depth alone is at fault there. The last body is
    // a valid JSON string, leaving its size as the only reason for 413.
    const Case cases[] = {
        {"50,000 nested arrays", std::string(50000, '[') + std::string(50000, ']'), 400},
        {"too deep", std::string(33, '[') + std::string(33, ']'), 400},
        {"invalid UTF-8", "{\"s\":\"a\xff\"}", 400},
        {"not JSON", "{oops", 400},
        {"over the body cap", "\"" + std::string(300000, 'x') + "\"", 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RemoteLink::Response> answer;
        // Hands the body over as text, since a JSON value could not hold most of these.
        a.link.Request("PUT", "/save_data/pA.json", c.body, [&](const RemoteLink::Response& r) { answer = r; });
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->status, c.status);
    }
    // Every case aimed at this node, so null shows that no refused body was stored even in part.
    EXPECT_TRUE(a.Read("save_data/pA").snapshot.Value().is_null());
    // The server is still there.
    EXPECT_TRUE(a.Write("save_data/pA", {{"ok", true}}).ok());
}

// The status of the answer to `request`, sent as it stands on a connection of its own (0: none).
int RawStatus(int port, const std::string& request) {
    // Speaks over a plain socket because an HTTP library would correct or reject the malformed
    // heads these tests need to send.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that never answers ends the wait after 10 seconds, and the result is then 0.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        size_t sent = 0;
        // One send may take only part of a long request. The server may also refuse and close
        // before it has read everything; MSG_NOSIGNAL turns the resulting signal into an error,
        // and the answer is still read afterwards.
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        char buffer[4096];
        // The status line is enough, so reading stops at the first line end, wherever the pieces
        // happen to split.
        while (answer.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // "HTTP/1.1 400 Bad Request"
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    // "HTTP/1.1 " is 9 characters, so the code sits at positions 9 to 11, which is why 12
    // characters are required above. In the example atoi reads 400 and stops at the space.
    return std::atoi(answer.c_str() + 9);
}

TEST_P(NetworkDatabaseTest, LooseRequestHeadsPathsAndNumbersAreRefused) {
    NetGame a(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    // A's real token goes with each request, so a refusal is about the request's form and not
    // about who sent it.
    const std::string auth = "Authorization: Bearer " + a.link.token() + "\r\n";
    // The caller supplies the length header, so it can be wrong, doubled or missing. "Connection:
    // close" fits the one request sent per socket.
    auto put = [&](const std::string& path, const std::string& headers, const std::string& body) {
        return "PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + auth + headers +
               "Content-Type: application/json\r\n\r\n" + body;
    };
    std::string manyHeaders;
    // Comes to about 249,000 bytes of header text.
    for (int i = 0; i < 20000; ++i) manyHeaders += "X-H" + std::to_string(i) + ": 1\r\n";
    // A number a double can hold but no 64-bit integer can.
    const std::string enter = json{{"uid", "pA"}, {"grade", 1e300}}.dump();
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // The sound write comes first to prove that the common request form is accepted; otherwise the
    // refusals could have another cause.
    const Case cases[] = {
        {"a sound write", put("/save_data/pA/ok.json", "Content-Length: 4\r\n", "true"), 200},
        {"20,000 headers", put("/save_data/pA/h.json", manyHeaders + "Content-Length: 4\r\n", "true"), 431},
        {"a length of -1", put("/save_data/pA/n.json", "Content-Length: -1\r\n", "true"), 400},
        {"a length that is no number", put("/save_data/pA/n.json", "Content-Length: four\r\n", "true"), 400},
        {"two lengths", put("/save_data/pA/n.json", "Content-Length: 4\r\nContent-Length: 2\r\n", "true"), 400},
        {"a key that is not UTF-8", put("/save_data/pA/%FF%FE.json", "Content-Length: 4\r\n", "true"), 400},
        {"a key with a surrogate", put("/save_data/pA/%ED%A0%80.json", "Content-Length: 4\r\n", "true"), 400},
        {"a key of an overlong slash", put("/save_data/pA/%C0%AF.json", "Content-Length: 4\r\n", "true"), 400},
        {"a call's integer beyond any integer",
         "POST /functions/pvp-callEnterMatchQueue HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + auth +
             "Content-Type: application/json\r\nContent-Length: " + std::to_string(enter.size()) + "\r\n\r\n" + enter,
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawStatus(server.port(), c.request), c.status);
    }
    // Only the sound write is kept, there and nowhere else, also after a restart.
    server.Restart();
    ASSERT_TRUE(PumpUntil([&] { return a.connection.IsConnected(); }));
    // Comparing the whole node also catches a bad key stored under some altered name.
    EXPECT_EQ(a.Read("save_data/pA").snapshot.Value(), json({{"ok", true}}));
}

TEST_P(NetworkDatabaseTest, AStreamHearsTheNodeFirstThenEachChangeWholeOnce) {
    NetGame a(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    Heard heard;
    a.db.Subscribe("save_data/pA", heard.Handler());
    // The node does not exist yet, and a subscription still reports that once, as null.
    ASSERT_TRUE(PumpUntil([&] { return heard.values.size() == 1; }));
    EXPECT_TRUE(heard.values[0].is_null());

    EXPECT_TRUE(a.Write("save_data/pA", {{"coins", 1}, {"gems", {{"red", 1}}}}).ok());
    EXPECT_TRUE(a.Write("save_data/pA/gems/red", 2).ok());
    EXPECT_TRUE(a.Write("save_data/pA/gems/red", 2).ok());  // no change
    EXPECT_TRUE(a.Write("save_data/pA/coins", nullptr).ok());
    // One initial value and three changes make 4. Had the repeated write of 2 been delivered, it
    // would be values[3] and fail the last comparison. Writing null removes coins, so that value
    // holds only gems.
    ASSERT_TRUE(PumpUntil([&] { return heard.values.size() == 4; }));
    EXPECT_EQ(heard.values[1], json({{"coins", 1}, {"gems", {{"red", 1}}}}));
    EXPECT_EQ(heard.values[2], json({{"coins", 1}, {"gems", {{"red", 2}}}}));
    EXPECT_EQ(heard.values[3], json({{"gems", {{"red", 2}}}}));

    // Another's node: refused once, no events follow.
    Heard other;
    a.db.Subscribe("save_data/pB", other.Handler());
    ASSERT_TRUE(PumpUntil([&] { return !other.errors.empty(); }));
    EXPECT_EQ(other.errors, std::vector<ErrorCode>{ErrorCode::PermissionDenied});
    EXPECT_TRUE(other.values.empty());
}

TEST_P(NetworkDatabaseTest, AnAnsweredWriteSurvivesACrashAndStreamsResumeWithChangesOnly) {
    NetGame a(server.url());
    ASSERT_TRUE(a.SignIn("pA"));
    Heard heard;
    a.db.Subscribe("save_data/pA", heard.Handler());
    ASSERT_TRUE(PumpUntil([&] { return heard.values.size() == 1; }));
    EXPECT_TRUE(a.Write("save_data/pA", {{"coins", 7}}).ok());
    ASSERT_TRUE(PumpUntil([&] { return heard.values.size() == 2; }));

    // Collects the client's own view of its link: true at first, false after the kill, true again
    // after the restart.
    std::vector<bool> link;
    a.db.Subscribe(".info/connected", [&](const ValueChangedEvent& e) { link.push_back(e.snapshot.Value() == true); });
    server.Kill(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return !a.connection.IsConnected(); }, 2));
    // Without a link a write fails at once and is not kept for later; the read after the restart
    // finds 7, not 8.
    EXPECT_EQ(a.Write("save_data/pA", {{"coins", 8}}).code, ErrorCode::Disconnected);

    server.Restart();
    ASSERT_TRUE(PumpUntil([&] { return a.connection.IsConnected(); }));
    EXPECT_EQ(a.Read("save_data/pA").snapshot.Value(), json({{"coins", 7}}));  // durable before it was answered
    // The stream is back: the unchanged node is not heard again, a change is.
    EXPECT_TRUE(a.Write("save_data/pA/coins", 9).ok());
    // Two values came before the crash, so the third must be the new one. If resuming repeated the
    // old node, values[2] would hold 7.
    ASSERT_TRUE(PumpUntil([&] { return heard.values.size() == 3; }));
    EXPECT_EQ(heard.values[2], json({{"coins", 9}}));
    ASSERT_TRUE(PumpUntil([&] { return link.size() >= 3; }));
    EXPECT_EQ(link.back(), true);
    // One outage gives one false; failed attempts to reconnect must not be reported as further
    // losses.
    EXPECT_EQ(std::count(link.begin(), link.end(), false), 1);
}

// Without this the parameterised cases would have no store to run on.
INSTANTIATE_TEST_SUITE_P(Stores, NetworkDatabaseTest,
                         ::testing::Values(server_test::Store::Embedded, server_test::Store::Postgres),
                         server_test::StoreName);

}  // namespace
