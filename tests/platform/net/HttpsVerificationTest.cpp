#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <optional>
#include <thread>

#include "LoopbackServer.h"
#include "platform/net/HttpClient.h"

using namespace platform::net;

namespace {

// A certificate for 127.0.0.1 signed by itself: valid in form, trusted by no one.
struct SelfSigned {
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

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
