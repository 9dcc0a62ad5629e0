#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "support/SelfSigned.h"

using namespace platform::net;

namespace {

using testing_support::SelfSigned;

TEST(HttpsVerification, AServerWithAnUntrustedCertificateIsRefused) {
    platform::Dispatch::Clear();
    SelfSigned identity;
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // stop() must not come first

    // The server answers a client that skips verification...
    httplib::SSLClient unchecked("127.0.0.1", port);
    unchecked.enable_server_certificate_verification(false);
    const auto plain = unchecked.Get("/hello");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "hi");

    // ...and ours, which verifies, refuses it.
    HttpClient client;
    std::optional<HttpResponse> response;
    client.Send(HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/hello"),
                [&](const HttpResponse& r) { response = r; });
    EXPECT_TRUE(net_test::PumpUntil([&] { return response.has_value(); }));
    server.stop();
    serving.join();
    ASSERT_TRUE(response);
    EXPECT_NE(response->error, "");
    EXPECT_EQ(response->status, 0);
    EXPECT_EQ(response->body, "");
    platform::Dispatch::Clear();
}

}  // namespace
