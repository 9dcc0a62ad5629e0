// DELETE and JSON-body POST on the wire, and the rule that plain http goes
// only to this machine when https is required.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpsPolicy.h"

using namespace platform::net;

namespace {

// The host must be judged as a whole, after the URL is split. Any address starting with 127
// counts, but a name that merely begins with one does not, nor does one placed before an @, where
// it is user info, or in the query. 256 does not fit an address part, and a loopback https URL
// gives false because the question is about plain http.
TEST(HttpPolicy, PlainHttpCountsAsLocalOnlyForThisMachine) {
    struct Case {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080/x", true},     {"http://127.1.2.3/x", true},
        {"http://localhost:9/x", true},        {"HTTP://LocalHost/x", true},
        {"http://[::1]:80/x", true},           {"http://127.0.0.1", true},
        {"http://128.0.0.1/x", false},         {"http://127.0.0.1.evil.org/x", false},
        {"http://127.0.0.1@evil.org/x", false}, {"http://evil.org/?h=127.0.0.1", false},
        {"http://localhost.evil.org/", false}, {"https://127.0.0.1/x", false},
        {"http://[::2]/x", false},             {"http://127.0.0.256/x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLoopbackHttpUrl(c.url), c.loopback) << c.url;
}

TEST(HttpMethods, DeleteAndJsonPostReachTheServerAsSent) {
    net_test::LoopbackServer server;
    // Guards the three strings below, which the handlers write on server threads and the test
    // reads at its end.
    std::mutex mutex;
    std::string method, body, type;
    server.server.Delete("/item", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        method = request.method;
        response.set_content("gone", "text/plain");
    });
    server.server.Post("/json", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        body = request.body;
        type = request.get_header_value("Content-Type");
        response.set_content("ok", "text/plain");
    });
    server.Start();
    // https required, yet this machine may be spoken to in plain http.
    HttpClient client(HttpClient::Options{.httpsOnly = true, .allowLoopbackHttp = true});
    std::optional<HttpResponse> deleted, posted;
    client.Send(HttpRequest::Delete(server.Url("/item")), [&](const HttpResponse& r) { deleted = r; });
    // A raw string, so the backslashes are part of the body. The comparison at the end then shows
    // that the JSON text was sent byte for byte, neither escaped again nor reformatted.
    client.Send(HttpRequest::PostJson(server.Url("/json"), R"({"text":"a \"b\"\n"})"),
                [&](const HttpResponse& r) { posted = r; });
    // Both requests are under way together, so the test waits for both callbacks and does not rely
    // on their order.
    ASSERT_TRUE(net_test::PumpUntil([&] { return deleted && posted; }));
    EXPECT_EQ(deleted->status, 200);
    EXPECT_EQ(deleted->body, "gone");
    EXPECT_EQ(posted->status, 200);
    std::lock_guard lock(mutex);
    EXPECT_EQ(method, "DELETE");
    EXPECT_EQ(body, R"({"text":"a \"b\"\n"})");
    EXPECT_EQ(type, "application/json");
}

TEST(HttpMethods, HttpsOnlyStillRefusesPlainHttpElsewhere) {
    HttpClient client(HttpClient::Options{.httpsOnly = true, .allowLoopbackHttp = true});
    std::optional<HttpResponse> answer;
    // Names under .invalid are reserved and never resolve, so this request would fail even without
    // the rule. The check of the error text is what shows that the https rule refused it, not a
    // failed name lookup.
    client.Send(HttpRequest::Get("http://example.invalid/x"), [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(net_test::PumpUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
    EXPECT_NE(answer->error.find("not an https URL"), std::string::npos);
}

}  // namespace
