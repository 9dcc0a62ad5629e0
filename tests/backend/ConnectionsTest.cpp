// lumo-server's connections as many clients see them at once: requests that
// keep an idle-exiting server alive, clients that trickle their request, many
// open event streams, a burst of connects, a kept-alive connection's many
// requests, many connections spread over the I/O threads, and the cap per peer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <httplib.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "ServerProcess.h"
#include "support/RawSocket.h"
#include "support/TempDir.h"

using server_test::ServerProcess;
using Clock = std::chrono::steady_clock;

namespace {

using testing_support::ConnectLoopback;
using testing_support::SendAll;

// What arrives on `fd` until `until` holds of it, the peer closes, or `seconds` pass.
std::string ReadUntil(int fd, const std::function<bool(const std::string&)>& until, double seconds) {
    std::string text;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!until(text)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

bool HasHead(const std::string& text) { return text.find("\r\n\r\n") != std::string::npos; }

// The status of a plain GET on a connection of its own (0: no answer within `seconds`).
int PlainGet(int port, const std::string& path, double seconds) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return 0;
    const bool sent = SendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answer = sent ? ReadUntil(fd, HasHead, seconds) : std::string();
    ::close(fd);
    if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::atoi(answer.c_str() + 9);
}

// True once the server has closed `fd` (what it sent before is read and dropped).
bool ClosedByServer(int fd) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

// An event stream of the link (no sign-in needed), its head and first event read.
int OpenLinkStream(int port) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    if (!SendAll(fd, "GET /.lumo/link HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n")) {
        ::close(fd);
        return -1;
    }
    const std::string heard =
        ReadUntil(fd, [](const std::string& text) { return text.find("event: hello") != std::string::npos; }, 10);
    if (heard.find("event: hello") == std::string::npos) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Answer {
    int status = 0;
    std::string body;
};

// The next `count` answers on `fd` (each with a Content-Length), in the order
// they arrive; fewer when the peer closes or `seconds` pass first.
std::vector<Answer> ReadAnswers(int fd, size_t count, double seconds) {
    std::vector<Answer> answers;
    std::string text;
    auto complete = [&](const std::string& have) {
        answers.clear();
        size_t at = 0;
        while (answers.size() < count) {
            const size_t headEnd = have.find("\r\n\r\n", at);
            if (headEnd == std::string::npos || have.compare(at, 9, "HTTP/1.1 ") != 0) return false;
            const std::string head = have.substr(at, headEnd - at);
            const size_t length = head.find("Content-Length: ");
            if (length == std::string::npos) return false;
            const size_t size = std::strtoul(head.c_str() + length + 16, nullptr, 10);
            if (have.size() < headEnd + 4 + size) return false;
            answers.push_back({std::atoi(head.c_str() + 9), have.substr(headEnd + 4, size)});
            at = headEnd + 4 + size;
        }
        return true;
    };
    ReadUntil(fd, complete, seconds);
    return answers;
}

size_t ThreadsOf(pid_t pid) {
    size_t count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++count;
    return count;
}

struct Sockets {
    std::vector<int> fds;
    ~Sockets() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

class ConnectionsTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::string DataDir() const { return (dir.path() / "server").string(); }
};

TEST_F(ConnectionsTest, RequestsKeepAServerThatExitsWhenIdleRunning) {
    ServerProcess server(DataDir(), {"--exit-when-idle", "1"});
    // Three seconds of a request every quarter second: never a whole second without one.
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        EXPECT_EQ(PlainGet(server.port(), "/nothing/here", 5), 404);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(server.Running());
    // Left alone, it stops by itself.
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (server.Running() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(server.Running());
}

TEST_F(ConnectionsTest, ClientsThatTrickleTheirRequestAreCutAtItsDeadlineWhileOthersAreAnswered) {
    ServerProcess server(DataDir(), {"--request-timeout", "2"});
    Sockets slow;
    for (int i = 0; i < 300; ++i) {
        const int fd = ConnectLoopback(server.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, "GET /x.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: "));
        slow.fds.push_back(fd);
    }
    // A byte of the header to each, every 100 ms: never a whole head, never quiet for long.
    std::vector<bool> cut(slow.fds.size(), false);
    size_t cuts = 0;
    bool answered = false;
    const auto start = Clock::now();
    while (cuts < slow.fds.size() && Clock::now() - start < std::chrono::seconds(20)) {
        for (size_t i = 0; i < slow.fds.size(); ++i) {
            if (cut[i]) continue;
            if (ClosedByServer(slow.fds[i]) || ::send(slow.fds[i], "a", 1, MSG_NOSIGNAL) != 1) {
                cut[i] = true;
                ++cuts;
            }
        }
        if (!answered && Clock::now() - start > std::chrono::milliseconds(500)) {
            // Meanwhile a plain request is answered, well within the trickling clients' deadline.
            EXPECT_EQ(PlainGet(server.port(), "/nothing/here", 10), 404);
            answered = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(cuts, slow.fds.size()) << "trickling clients still connected after 20 s";
}

TEST_F(ConnectionsTest, FiveHundredOpenStreamsHoldNoThreadEachAndAPlainRequestIsStillAnswered) {
    ServerProcess server(DataDir());
    Sockets streams;
    for (int i = 0; i < 500; ++i) {
        const int fd = OpenLinkStream(server.port());
        ASSERT_GE(fd, 0) << "stream " << i << " was not opened";
        streams.fds.push_back(fd);
    }
    EXPECT_EQ(PlainGet(server.port(), "/nothing/here", 10), 404);
    EXPECT_LT(ThreadsOf(server.pid()), 64u);
    // Every stream is still served: a keep-alive (every half second here) reaches the last one opened.
    const std::string heard = ReadUntil(
        streams.fds.back(), [](const std::string& text) { return text.find("event: keep-alive") != std::string::npos; },
        10);
    EXPECT_NE(heard.find("event: keep-alive"), std::string::npos);
}

TEST_F(ConnectionsTest, ABurstOfConnectsWaitsInTheListenQueueWhileTheServerIsBusy) {
    ServerProcess server(DataDir());
    // The server takes in nothing while stopped: only the listen queue holds the connects.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    Sockets burst;
    for (int i = 0; i < 300; ++i) {
        burst.fds.push_back(ConnectLoopback(server.port(), false));
        ASSERT_GE(burst.fds.back(), 0);
    }
    // On loopback a queued connect is made at once; one the queue had no room for waits a second or more.
    std::vector<pollfd> polls;
    for (int fd : burst.fds) polls.push_back({fd, POLLOUT, 0});
    size_t made = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(700);
    while (Clock::now() < end && made < polls.size()) {
        ::poll(polls.data(), polls.size(), 50);
        made = 0;
        for (auto& p : polls) {
            int error = 0;
            socklen_t size = sizeof error;
            if ((p.revents & POLLOUT) && ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                ++made;
        }
    }
    ::kill(server.pid(), SIGCONT);
    EXPECT_EQ(made, burst.fds.size());
    // Each is then answered.
    size_t answered = 0;
    for (int fd : burst.fds) {
        ::fcntl(fd, F_SETFL, 0);
        if (!SendAll(fd, "GET /nothing/here HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) continue;
        if (ReadUntil(fd, HasHead, 10).rfind("HTTP/1.1 404", 0) == 0) ++answered;
    }
    EXPECT_EQ(answered, burst.fds.size());
}

TEST_F(ConnectionsTest, AKeptAliveConnectionCarriesRequestAfterRequest) {
    ServerProcess server(DataDir());
    const int fd = ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    Sockets held{{fd}};
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(SendAll(fd, "GET /nothing/here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string answer = ReadUntil(fd, HasHead, 10);
        ASSERT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;
    }
}

TEST_F(ConnectionsTest, ConnectionsSpreadOverTheIoThreadsAreEachAnsweredInOrderWithTheirOwnAnswers) {
    ServerProcess server(DataDir(), {"--threads", "4"});
    httplib::Client http("127.0.0.1", server.port());
    const auto install = http.Post("/auth/install", "{}", "application/json");
    ASSERT_TRUE(install && install->status == 200);
    const auto credentials = nlohmann::json::parse(install->body);
    const auto signedIn = http.Post(
        "/auth/token",
        nlohmann::json{{"installId", credentials["installId"]}, {"secret", credentials["secret"]}}.dump(),
        "application/json");
    ASSERT_TRUE(signedIn && signedIn->status == 200);
    const auto token = nlohmann::json::parse(signedIn->body);
    const std::string uid = token["uid"], auth = "Authorization: Bearer " + token["token"].get<std::string>() + "\r\n";

    // Six connections for each I/O thread, every one with a write and a read
    // of its own node under way at once, the data thread answering them all.
    Sockets connections;
    for (int i = 0; i < 24; ++i) {
        connections.fds.push_back(ConnectLoopback(server.port()));
        ASSERT_GE(connections.fds.back(), 0);
    }
    for (int round = 0; round < 5; ++round) {
        for (size_t i = 0; i < connections.fds.size(); ++i) {
            const std::string node = "/save_data/" + uid + "/c" + std::to_string(i) + ".json";
            const std::string value = std::to_string(round * 100 + static_cast<int>(i));
            ASSERT_TRUE(SendAll(connections.fds[i],
                                "PUT " + node + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                                    "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(value.size()) + "\r\n\r\n" + value + "GET " + node +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + "\r\n"));
        }
        for (size_t i = 0; i < connections.fds.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", connection " + std::to_string(i));
            const std::string value = std::to_string(round * 100 + static_cast<int>(i));
            const auto answers = ReadAnswers(connections.fds[i], 2, 10);
            ASSERT_EQ(answers.size(), 2u);
            // The write's answer first, then the read's, each of this connection's node.
            EXPECT_EQ(answers[0].status, 200);
            EXPECT_EQ(answers[0].body, value);
            EXPECT_EQ(answers[1].status, 200);
            EXPECT_EQ(answers[1].body, value);
        }
    }
}

TEST_F(ConnectionsTest, APeerPastItsShareOfConnectionsIsClosedUntilOneOfItsOwnEnds) {
    ServerProcess server(DataDir(), {"--max-connections-per-peer", "3"});
    Sockets held;
    for (int i = 0; i < 3; ++i) {
        held.fds.push_back(OpenLinkStream(server.port()));
        ASSERT_GE(held.fds.back(), 0);
    }
    EXPECT_EQ(PlainGet(server.port(), "/nothing/here", 10), 0);
    ::close(held.fds.back());
    held.fds.pop_back();
    // The server hears the close a moment later.
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (status == 0 && Clock::now() < end) {
        status = PlainGet(server.port(), "/nothing/here", 5);
        if (status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 404);
}

}  // namespace
