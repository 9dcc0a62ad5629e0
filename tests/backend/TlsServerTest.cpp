// lumo-server over TLS: the certificate and key files named in its
// settings, answered to a client that trusts the certificate, refused by
// one that does not; plain HTTP only on a loopback address.

#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "ServerProcess.h"
#include "platform/storage/FileIO.h"
#include "support/TestCertificate.h"
#include "support/TempDir.h"

using server_test::ServerProcess;

namespace {

class TlsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dataDir);
        ASSERT_TRUE(identity.WritePem(certFile, keyFile));
    }
    // The server's settings file in its data folder, naming the TLS files.
    void WriteSettings() {
        const nlohmann::json settings = {{"tls", {{"cert_file", certFile}, {"key_file", keyFile}}}};
        ASSERT_TRUE(platform::storage::WriteFileAtomic((dataDir / "settings.json").string(), settings.dump()));
    }

    testing_support::TempDir dir;
    std::filesystem::path dataDir = dir.path() / "server";
    std::string certFile = (dir.path() / "server.crt").string();
    std::string keyFile = (dir.path() / "server.key").string();
    testing_support::TestCertificate identity = testing_support::TestCertificate::Server("IP:127.0.0.1");
};

// The exit status and what lumo-server printed when run with `args` (it stops at once when refused).
std::pair<int, std::string> RunServer(const std::string& args) {
    const std::string command = std::string(LUMO_SERVER_BIN) + " " + args + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return {-1, ""};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = ::pclose(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST_F(TlsServerTest, AClientThatTrustsTheCertificateIsAnsweredAndOthersAreNot) {
    WriteSettings();
    // Any address with TLS; the test reaches it on loopback.
    ServerProcess server(dataDir.string(), {"--host", "0.0.0.0"});

    httplib::SSLClient trusting("127.0.0.1", server.port());
    trusting.set_ca_cert_path(certFile.c_str());
    trusting.enable_server_certificate_verification(true);
    const auto install = trusting.Post("/auth/install", "", "application/json");
    ASSERT_TRUE(install) << httplib::to_string(install.error());
    EXPECT_EQ(install->status, 200);
    EXPECT_TRUE(nlohmann::json::parse(install->body).contains("installId"));
    // The connection is kept for the next request.
    const auto missing = trusting.Get("/nothing/here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // An event stream: its first event, then a keep-alive (every half second here).
    std::string heard;
    trusting.Get("/.lumo/link", {{"Accept", "text/event-stream"}}, [&](const char* data, size_t size) {
        heard.append(data, size);
        return heard.find("event: keep-alive") == std::string::npos;
    });
    EXPECT_NE(heard.find("event: hello"), std::string::npos) << heard;
    EXPECT_NE(heard.find("event: keep-alive"), std::string::npos) << heard;

    struct Case {
        const char* name;
        std::function<httplib::Result()> request;
    };
    const Case refused[] = {
        {"a client trusting only the system's authorities",
         [&] {
             httplib::SSLClient client("127.0.0.1", server.port());
             client.enable_server_certificate_verification(true);
             return client.Get("/nothing/here");
         }},
        {"plain HTTP to the TLS port", [&] { return httplib::Client("127.0.0.1", server.port()).Get("/nothing/here"); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto result = c.request();
        EXPECT_FALSE(result && result->status == 404);
    }
    // The server is still there for the trusting client.
    ASSERT_TRUE(trusting.Get("/nothing/here"));
}

TEST_F(TlsServerTest, PlainHttpListensOnLoopbackOnlyAndMissingTlsFilesStopTheStart) {
    const std::string data = " --port 0 --data-dir " + dataDir.string();
    const auto plain = RunServer("--host 0.0.0.0" + data);
    EXPECT_EQ(plain.first, 2);
    EXPECT_NE(plain.second.find("plain HTTP listens on a loopback address only"), std::string::npos) << plain.second;

    const std::string missingKey = (dir.path() / "absent.key").string();
    const nlohmann::json settings = {{"tls", {{"cert_file", certFile}, {"key_file", missingKey}}}};
    ASSERT_TRUE(platform::storage::WriteFileAtomic((dataDir / "settings.json").string(), settings.dump()));
    const auto noKey = RunServer("--host 0.0.0.0" + data);
    EXPECT_EQ(noKey.first, 1);
    EXPECT_NE(noKey.second.find("cannot read the TLS key file"), std::string::npos) << noKey.second;
}

}  // namespace
