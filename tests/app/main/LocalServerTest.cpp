// The lumo-server the games of one machine share: started by the first game,
// found by the next, its secret the owner's alone, alive while a game holds it
// and gone a moment after the last one ends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/main/LocalServer.h"
#include "support/TempDir.h"

#ifdef LUMO_SERVER_BIN

namespace {

constexpr double kIdle = 1;  // seconds the test servers wait for a game

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool Eventually(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Ensure in a child process that then ends, as a game that quits; the
// server's address comes back through a pipe.
std::string EnsureInAGameThatEnds(const std::filesystem::path& folder) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string error;
        const auto server = Lumo::LocalServer::Ensure(folder, LUMO_SERVER_BIN, &error, kIdle);
        const std::string url = server ? server->url : "";
        (void)!::write(pipeFds[1], url.data(), url.size());
        ::_exit(server ? 0 : 1);
    }
    ::close(pipeFds[1]);
    char buffer[128] = {};
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

}  // namespace

TEST(LocalServer, TheSecondGameFindsTheFirstGamesServerAndTheSecretIsTheOwners) {
    testing_support::TempDir dir;
    const auto folder = dir.path() / "local-server";
    std::string error;
    const auto first = Lumo::LocalServer::Ensure(folder, LUMO_SERVER_BIN, &error, kIdle);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(std::regex_match(first->url, std::regex(R"(http://127\.0\.0\.1:[0-9]+)"))) << first->url;
    EXPECT_EQ(first->clientSecret.size(), 64u);

    // Held by this process, the server outlives its idle time and is found again.
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdle * 2.5));
    const auto second = Lumo::LocalServer::Ensure(folder, LUMO_SERVER_BIN, &error, kIdle);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->url, first->url);
    EXPECT_EQ(second->clientKey, first->clientKey);
    EXPECT_EQ(second->clientSecret, first->clientSecret);
    EXPECT_FALSE(first->signingKey.empty());
    EXPECT_EQ(second->signingKey, first->signingKey);

    // The key the game signs with is the server's, kept where only the owner reads it.
    std::ifstream in(folder / "settings.json");
    const auto settings = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["vexa"]["SRV_ClientSecret"], first->clientSecret);
    EXPECT_TRUE(settings["gamesvc"]["public_key"].is_string()) << "the server checks the games' sign-ins";
    std::ifstream gameIn(folder / "game-settings.json");
    const auto game = nlohmann::json::parse(gameIn, nullptr, false);
    ASSERT_TRUE(game.is_object());
    EXPECT_EQ(game["gamesvc"]["signing_key"], first->signingKey);
    EXPECT_EQ(ModeOf(folder / "settings.json"), 0600u);
    EXPECT_EQ(ModeOf(folder / "game-settings.json"), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    std::ostringstream log;
    log << std::ifstream(folder / "server.log").rdbuf();
    EXPECT_EQ(log.str().find(first->clientSecret), std::string::npos) << "the secret is never logged";
    EXPECT_EQ(log.str().find(first->signingKey), std::string::npos) << "nor the signing key";
}

TEST(LocalServer, TheServerEndsAfterTheLastGameAndTheNextGameStartsAnother) {
    testing_support::TempDir dir;
    const auto folder = dir.path() / "local-server";
    const std::string url = EnsureInAGameThatEnds(folder);
    ASSERT_FALSE(url.empty());
    const int port = PortOf(url);
    // Nobody holds it now: it stops after its idle time.
    EXPECT_TRUE(Eventually([&] { return !Accepts(port); }, kIdle + 5)) << "the server outlived its last game";

    // A server.json naming a server that is gone: the next game starts a new one.
    std::string error;
    const auto next = Lumo::LocalServer::Ensure(folder, LUMO_SERVER_BIN, &error, kIdle);
    ASSERT_TRUE(next) << error;
    EXPECT_TRUE(Accepts(PortOf(next->url)));
}

#endif  // LUMO_SERVER_BIN
