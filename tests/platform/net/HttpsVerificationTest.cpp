#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include "LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

using namespace platform::net;

namespace {

TEST(HttpsVerification, AServerWithAnUntrustedCertificateIsRefused) {
    platform::Dispatch::Clear();
    const auto identity = testing_support::TestCertificate::Server("IP:127.0.0.1");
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

using testing_support::TestCertificate;

// One GET from a client trusting `caFile` to a loopback https server showing
// `identity`; `hits` counts what reached the server's handler.
HttpResponse GetOverTls(const TestCertificate& identity, const std::string& host, const std::string& caFile,
                        std::atomic<int>* hits = nullptr) {
    platform::Dispatch::Clear();
    net_test::TlsLoopbackServer tls(identity.cert, identity.key);
    EXPECT_TRUE(tls.server.is_valid());
    tls.server.Get("/hello", [hits](const httplib::Request&, httplib::Response& res) {
        if (hits) ++*hits;
        res.set_content("hi", "text/plain");
    });
    tls.Start();
    std::optional<HttpResponse> response;
    {
        // Gone before the server stops: its kept-alive connection closes with it.
        HttpClient client(HttpClient::Options{.caFile = caFile});
        client.Send(HttpRequest::Get("https://" + host + ":" + std::to_string(tls.port()) + "/hello"),
                    [&](const HttpResponse& r) { response = r; });
        EXPECT_TRUE(net_test::PumpUntil([&] { return response.has_value(); }));
    }
    tls.Stop();
    platform::Dispatch::Clear();
    return response.value_or(HttpResponse{0, "", "no answer", false});
}

TEST(HttpsVerification, TrustsTheNamedCertificateFileBesidesTheSystemsAndNothingElse) {
    testing_support::TempDir dir;
    const testing_support::TlsIdentities id;
    for (const auto& c : testing_support::TrustCases(id, dir.path())) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = GetOverTls(c.server, "127.0.0.1", c.caFile);
        if (c.accepted) {
            EXPECT_EQ(response.error, "");
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.body, "hi");
        } else {
            EXPECT_NE(response.error, "");
            EXPECT_EQ(response.status, 0);
            EXPECT_EQ(response.body, "");
        }
    }
}

// A certificate file that cannot be used fails every request, naming the
// file, rather than going on with the system's store alone (or with none).
TEST(HttpsVerification, AnUnusableCertificateFileFailsEveryRequestNamingIt) {
    testing_support::TempDir dir;
    const TestCertificate identity = TestCertificate::Server("IP:127.0.0.1");
    std::ofstream(dir.path() / "words.pem") << "not a certificate\n";
    std::ofstream(dir.path() / "empty.pem");
    {
        // A private key alone, in PEM: no certificate to trust.
        std::ofstream key(dir.path() / "key.pem");
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(out, identity.key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        key.write(data, BIO_get_mem_data(out, &data));
        BIO_free(out);
    }
    {
        // A whole certificate followed by a damaged one.
        std::string pem = identity.CertificatePem();
        std::string damaged = pem;
        damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
        damaged.erase(damaged.size() / 2 + 1, 8);
        std::ofstream(dir.path() / "damaged.pem") << pem << damaged;
    }
    for (const char* name : {"missing.pem", "words.pem", "empty.pem", "key.pem", "damaged.pem"}) {
        SCOPED_TRACE(name);
        const std::string file = (dir.path() / name).string();
        EXPECT_NE(HttpClient(HttpClient::Options{.caFile = file}).refusal().find(file), std::string::npos);
        std::atomic<int> hits = 0;
        const HttpResponse response = GetOverTls(identity, "127.0.0.1", file, &hits);
        EXPECT_NE(response.error.find(file), std::string::npos) << response.error;
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(hits.load(), 0);
    }
}

// A new connection resumes the TLS session of the client's earlier one (no
// certificate signed and verified again), and resuming changes nothing of
// what is verified: a session is offered only for the host name it was
// verified for, a refused name stays refused, and another client, though it
// trusts the same file, keeps sessions of its own.
TEST(HttpsVerification, NewConnectionsResumeTheClientsSessionAndAreVerifiedAsTheFirst) {
    platform::Dispatch::Clear();
    testing_support::TempDir dir;
    const TestCertificate identity = TestCertificate::Server("IP:127.0.0.1");  // not "localhost"
    const std::string caFile = identity.WriteCertificate(dir.path() / "server.pem");
    net_test::TlsLoopbackServer tls(identity.cert, identity.key);
    net_test::SessionLog log;
    tls.server.Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
        log.Answer(req, res);
        res.set_content("hi", "text/plain");
    });
    tls.Start();
    const std::string port = std::to_string(tls.port());
    auto get = [&](HttpClient& client, const std::string& host) {
        std::optional<HttpResponse> response;
        client.Send(HttpRequest::Get("https://" + host + ":" + port + "/hello"),
                    [&](const HttpResponse& r) { response = r; });
        EXPECT_TRUE(net_test::PumpUntil([&] { return response.has_value(); }));
        return response.value_or(HttpResponse{0, "", "no answer", false});
    };
    using Seen = net_test::SessionLog::Seen;
    {
        HttpClient client(HttpClient::Options{.caFile = caFile});
        EXPECT_EQ(get(client, "127.0.0.1").status, 200);
        EXPECT_EQ(get(client, "127.0.0.1").status, 200);
        for (int refused = 0; refused < 2; ++refused) {
            const HttpResponse other = get(client, "localhost");
            EXPECT_EQ(other.status, 0);
            EXPECT_NE(other.error, "");
        }
        EXPECT_EQ(get(client, "127.0.0.1").status, 200);
        EXPECT_EQ(log.Requests(), (std::vector<Seen>{{"/hello", false}, {"/hello", true}, {"/hello", true}}));

        HttpClient another(HttpClient::Options{.caFile = caFile});
        EXPECT_EQ(get(another, "127.0.0.1").status, 200);
        EXPECT_EQ(log.Requests().back(), (Seen{"/hello", false}));
        HttpClient systemOnly;
        EXPECT_NE(get(systemOnly, "127.0.0.1").error, "");
        EXPECT_EQ(log.Requests().size(), 4u);
    }
    tls.Stop();
    platform::Dispatch::Clear();
}

}  // namespace
