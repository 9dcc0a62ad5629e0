// lumo-server under many connections: the server runs as its own process (its
// descriptors apart from the clients'), on the embedded store, and a signed-in
// client reads its node with plain GETs, one at a time on a kept-alive
// connection with TCP_NODELAY, while
//   streams: 10,000 event streams are open (the server's RSS is reported too),
//   trickle: 300 clients send their request head at 1 byte a second (the
//            server cuts them at its request deadline, 10 s),
//   idle:    2,000 connected sockets send nothing.
// Reports the GET latency percentiles.
//
//   connections_bench [--benchmark_filter=streams|trickle|idle]
//   (LUMO_BENCH_STREAMS, LUMO_BENCH_GETS)

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RawSocket.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::max(1, std::atoi(text)) : fallback;
}

// lumo-server as a child process on a free loopback port.
class ServerChild {
public:
    explicit ServerChild(const std::filesystem::path& dataDir) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            const std::string data = dataDir.string();
            ::execl(LUMO_SERVER_BIN, LUMO_SERVER_BIN, "--port", "0", "--data-dir", data.c_str(),
                    "--max-connections-per-peer", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* in = ::fdopen(out[0], "r");
        char line[256] = {};
        if (std::fgets(line, sizeof line, in)) {
            const std::string text = line;
            const size_t colon = text.rfind(':');
            if (colon != std::string::npos) m_port = std::atoi(text.c_str() + colon + 1);
        }
        std::fclose(in);
    }
    ~ServerChild() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    int port() const { return m_port; }
    // Resident memory in MB, from /proc.
    double RssMb() const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
        return 0;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

using testing_support::ConnectLoopback;
using testing_support::SendAll;

struct Sockets {
    std::vector<int> fds;
    ~Sockets() {
        for (int fd : fds) ::close(fd);
    }
};

// Opens `count` link streams and waits for each one's first event; the number opened.
size_t OpenStreams(int port, size_t count, Sockets& into) {
    const std::string request = "GET /.lumo/link HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
    for (size_t i = 0; i < count; ++i) {
        const int fd = ConnectLoopback(port);
        if (fd < 0 || !SendAll(fd, request)) {
            if (fd >= 0) ::close(fd);
            break;
        }
        into.fds.push_back(fd);
    }
    std::vector<pollfd> waiting;
    for (int fd : into.fds) waiting.push_back({fd, POLLIN, 0});
    size_t heard = 0;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (heard < waiting.size() && Clock::now() < until) {
        if (::poll(waiting.data(), waiting.size(), 1000) <= 0) continue;
        for (auto& p : waiting) {
            if (p.fd < 0 || !(p.revents & POLLIN)) continue;
            char buffer[1024];
            if (::recv(p.fd, buffer, sizeof buffer, 0) > 0) ++heard;
            p.fd = -1;  // heard once is enough; the kernel keeps what follows
        }
    }
    return heard;
}

struct Signed {
    std::string uid;
    std::string token;
};

std::unique_ptr<httplib::Client> Client(int port) {
    auto http = std::make_unique<httplib::Client>("127.0.0.1", port);
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    http->set_read_timeout(20);
    http->set_connection_timeout(20);
    return http;
}

std::optional<Signed> SignIn(httplib::Client& http) {
    const auto install = http.Post("/auth/install", "{}", "application/json");
    if (!install || install->status != 200) return std::nullopt;
    const json ids = json::parse(install->body, nullptr, false);
    const auto token = http.Post("/auth/token", json{{"installId", ids["installId"]}, {"secret", ids["secret"]}}.dump(),
                                 "application/json");
    if (!token || token->status != 200) return std::nullopt;
    const json answer = json::parse(token->body, nullptr, false);
    return Signed{answer.value("uid", ""), answer.value("token", "")};
}

// `gets` reads of the client's own node; their latencies in ms (a failed read counts as 20 s).
std::vector<double> TimeGets(httplib::Client& http, const Signed& who, int gets) {
    std::vector<double> ms;
    const httplib::Headers auth = {{"Authorization", "Bearer " + who.token}};
    const std::string path = "/save_data/" + who.uid + ".json";
    for (int i = 0; i < gets; ++i) {
        const auto start = Clock::now();
        const auto read = http.Get(path, auth);
        const bool ok = read && read->status == 200;
        ms.push_back(ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : 20000.0);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

enum class Load { Streams, Trickle, Idle };

void BM_GetUnderLoad(benchmark::State& state, Load load) {
    // The streams and the bench's own sockets: more descriptors than the usual soft limit.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    const auto dir = std::filesystem::temp_directory_path() / ("lumo-connections-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ServerChild server(dir);
    if (server.port() <= 0) {
        state.SkipWithError("lumo-server did not start");
        return;
    }
    auto http = Client(server.port());
    const auto who = SignIn(*http);
    if (!who) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const int gets = EnvInt("LUMO_BENCH_GETS", 2000);
    Sockets held;
    size_t opened = 0;
    double rssMb = 0;
    size_t cut = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        if (load == Load::Streams) {
            opened = OpenStreams(server.port(), static_cast<size_t>(EnvInt("LUMO_BENCH_STREAMS", 10000)), held);
            rssMb = server.RssMb();
            ms = TimeGets(*http, *who, gets);
        } else if (load == Load::Idle) {
            for (int i = 0; i < 2000; ++i)
                if (const int fd = ConnectLoopback(server.port()); fd >= 0) held.fds.push_back(fd);
            opened = held.fds.size();
            ms = TimeGets(*http, *who, gets);
        } else {
            for (int i = 0; i < 300; ++i)
                if (const int fd = ConnectLoopback(server.port()); fd >= 0 && SendAll(fd, "GET /x.json HTTP/1.1\r\nX-Slow: "))
                    held.fds.push_back(fd);
            opened = held.fds.size();
            // A byte a second from each, on a thread of its own, while the GETs run.
            std::atomic<bool> done{false};
            std::thread trickle([&] {
                while (!done.load()) {
                    for (int fd : held.fds) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    for (int i = 0; i < 10 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
            ms = TimeGets(*http, *who, gets);
            // Then until the deadline has passed for all of them.
            std::this_thread::sleep_for(std::chrono::seconds(12));
            done = true;
            trickle.join();
            for (int fd : held.fds) {
                char byte;
                const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++cut;
            }
        }
    }
    state.counters["connections"] = static_cast<double>(opened);
    state.counters["gets"] = gets;
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    if (load == Load::Streams) state.counters["server_rss_mb"] = rssMb;
    if (load == Load::Trickle) state.counters["cut"] = static_cast<double>(cut);
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_GetUnderLoad, streams, Load::Streams)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetUnderLoad, trickle, Load::Trickle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetUnderLoad, idle, Load::Idle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
