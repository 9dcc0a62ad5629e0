// PvP pairing under load: lumo-server (the embedded store, or PostgreSQL in a
// throwaway cluster; plain HTTP, or TLS with a throwaway certificate the
// clients trust) on 127.0.0.1, each server in a process of its own forked
// from this one, and simulated clients (threads of this process) that
// sign in, enter the match queue and wait for their "muid" (answered at once
// to the second of a pair; the first hears it on an event stream of its
// queue entry, as the game does), then leave the queue. Each client has a
// thread and a connection of its own, with TCP_NODELAY, made before the
// clock starts, and uses it as the game's client uses its pool: the stream
// takes the connection the enter call left idle and ends with it, and the
// exit call opens the next once the pairing was heard (over TLS resuming the
// session of the connection before, as the game's client does). Bounded in
// count (at most 1000 clients) and time (every wait ends after 10 s). Either
// all enter at once, once (the default), or each enters again and again at a
// pace that asks for LUMO_BENCH_RATE pairs a second. Reports pairs per second
// (from the start to the last pairing), the enter-to-muid percentiles, and the
// CPU a pairing cost the servers' processes and the clients.
// postgres_two_servers runs two servers on one database, the clients taking
// turns between them, so half the pairings join players of different servers.
//
//   battle_bench [--benchmark_...] (LUMO_BENCH_CLIENTS, LUMO_BENCH_RATE, LUMO_BENCH_SECONDS)
//   battle_bench --benchmark_filter=postgres   (the PostgreSQL store: one server, then two on one database)
//   battle_bench --benchmark_filter=tls        (the embedded store over TLS)

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/battle/BattleModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"
#include "support/TestCertificate.h"
#ifdef LUMO_BENCH_PG
#include "support/PgCluster.h"
#endif

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback, int most) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : fallback;
    return std::clamp(value, 2, most);
}

struct Client {
    std::string uid;
    std::string token;
};

// Each client's TLS sessions as the game's client keeps them (curl's session
// cache of its own): the last session the server sent replaces the one
// before, and each new connection offers it, unchecked beyond what the
// first connection verified. The kept copy goes with the client's context.
int KeptSessionIndex() {
    static const int index = SSL_CTX_get_ex_new_index(
        0, nullptr, nullptr, nullptr,
        [](void*, void* kept, CRYPTO_EX_DATA*, int, long, void*) { SSL_SESSION_free(static_cast<SSL_SESSION*>(kept)); });
    return index;
}

void ResumeSessions(SSL_CTX* context) {
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context, [](SSL* ssl, SSL_SESSION* session) {
        SSL_CTX* owner = SSL_get_SSL_CTX(ssl);
        SSL_SESSION_free(static_cast<SSL_SESSION*>(SSL_CTX_get_ex_data(owner, KeptSessionIndex())));
        SSL_CTX_set_ex_data(owner, KeptSessionIndex(), session);
        return 1;  // the reference is kept
    });
    // cpp-httplib has no hook before its connect: the session goes in as the
    // handshake starts, before the client's hello is written.
    SSL_CTX_set_info_callback(context, [](const SSL* ssl, int where, int) {
        if (!(where & SSL_CB_HANDSHAKE_START) || !SSL_in_before(ssl)) return;
        auto* kept = static_cast<SSL_SESSION*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), KeptSessionIndex()));
        if (kept) SSL_set_session(const_cast<SSL*>(ssl), kept);
    });
}

// With `caFile`, over TLS, trusting only that certificate.
std::unique_ptr<httplib::Client> Connect(int port, const std::string& caFile) {
    const std::string scheme = caFile.empty() ? "http://" : "https://";
    auto http = std::make_unique<httplib::Client>(scheme + "127.0.0.1:" + std::to_string(port));
    if (!caFile.empty()) {
        http->set_ca_cert_path(caFile.c_str());
        http->enable_server_certificate_verification(true);
        ResumeSessions(http->ssl_context());
    }
    http->set_connection_timeout(10);
    http->set_read_timeout(10);
    http->set_keep_alive(true);
    // Each request goes out at once: with Nagle's delay a POST waits on the server's delayed ACK.
    http->set_tcp_nodelay(true);
    return http;
}

json Post(httplib::Client& http, const std::string& path, const json& body, const std::string& token = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto response = http.Post(path, headers, body.dump(), "application/json");
    if (!response || response->status != 200) return json();
    return json::parse(response->body, nullptr, false);
}

// Follows the node at `path` on an event stream until it holds a string (or `until`).
std::string AwaitString(httplib::Client& http, const std::string& path, const std::string& token, Clock::time_point until) {
    std::string text, found;
    const httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"Accept", "text/event-stream"}};
    http.Get(path, headers, [&](const char* data, size_t size) {
        text.append(data, size);
        for (size_t end; found.empty() && (end = text.find("\n\n")) != std::string::npos; text.erase(0, end + 2)) {
            const size_t line = text.find("data: ");
            if (line == std::string::npos || line > end) continue;
            const json event = json::parse(text.substr(line + 6, end - line - 6), nullptr, false);
            if (event.is_object() && event.value("path", "") == "/" && event.value("data", json()).is_string())
                found = event["data"].get<std::string>();
        }
        return found.empty() && Clock::now() < until;
    });
    return found;
}

double OwnCpu() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// A server in a process of its own, as lumo-server runs, so that the
// thousand client threads share no address space with it: in one process
// the clients' page faults and heap growth take the memory-map lock the
// server's threads take, and each page given back interrupts the server's
// cores. Two servers are two processes, as two hosts would be.
class ServerChild {
public:
    ServerChild() = default;
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;
    ~ServerChild() { Stop(); }

    // The server's port; 0 (with `error`) when it did not start.
    int Start(const backend::ServerOptions& options, std::string& error) {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0) return Fail(error, "no pipe");
        if (::pipe(toChild) != 0) {
            ::close(toParent[0]);
            ::close(toParent[1]);
            return Fail(error, "no pipe");
        }
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid < 0) return Fail(error, "no fork");
        if (m_pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            // The other servers' ends would keep them running after the parent closes its own.
            for (const int other : Stops()) ::close(other);
            backend::Server server(options);
            server.AddModule(std::make_unique<backend::AuthModule>());
            server.AddModule(std::make_unique<backend::RealtimeModule>());
            server.AddModule(std::make_unique<backend::FunctionsModule>());
            server.AddModule(std::make_unique<backend::BattleModule>());
            std::string why;
            const std::string line = server.Start(&why) ? std::to_string(server.port()) + "\n" : "! " + why + "\n";
            (void)!::write(toParent[1], line.data(), line.size());
            // Until the parent closes its end.
            for (char byte; ::read(toChild[0], &byte, 1) > 0;) {
            }
            server.Stop();
            std::fflush(nullptr);
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        m_stop = toChild[1];
        Stops().push_back(m_stop);
        std::string line;
        for (char byte; ::read(toParent[0], &byte, 1) == 1 && byte != '\n';) line += byte;
        ::close(toParent[0]);
        const int port = line.empty() || line[0] == '!' ? 0 : std::atoi(line.c_str());
        if (port <= 0) {
            Stop();
            return Fail(error, line.size() > 2 ? line.substr(2) : "the server's process ended");
        }
        return port;
    }

    void Stop() {
        if (m_stop >= 0) {
            ::close(m_stop);
            std::erase(Stops(), m_stop);
        }
        m_stop = -1;
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The CPU seconds the server's process has used so far.
    double Cpu() const {
        std::FILE* file = std::fopen(("/proc/" + std::to_string(m_pid) + "/stat").c_str(), "r");
        if (!file) return 0;
        char text[1024] = {};
        const size_t size = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // After the name's closing parenthesis, utime and stime are the 12th and 13th fields.
        const char* at = std::strrchr(text, ')');
        unsigned long user = 0, system = 0;
        if (!at || size == 0 || std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
            return 0;
        return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    static std::vector<int>& Stops() {
        static std::vector<int> open;
        return open;
    }
    static int Fail(std::string& error, std::string why) {
        error = std::move(why);
        return 0;
    }
    pid_t m_pid = -1;
    int m_stop = -1;  // closed by the parent: the server stops and its process ends
};

// `servers` lumo-servers on one store (PostgreSQL only for more than one):
// client i talks to server i % servers.
void BM_PvpPairing(benchmark::State& state, bool postgres, bool tls, int servers = 1) {
    const int clients = EnvInt("LUMO_BENCH_CLIENTS", 1000, 1000) / 2 * 2;
    // Pairs a second asked for: each client enters every clients / (2 rate)
    // seconds for LUMO_BENCH_SECONDS; 0: every client once, all at once.
    const int rate = std::atoi(std::getenv("LUMO_BENCH_RATE") ? std::getenv("LUMO_BENCH_RATE") : "0");
    const double paceSeconds = EnvInt("LUMO_BENCH_SECONDS", 3, 60);
    const int threads = clients;
    const auto dir = std::filesystem::temp_directory_path() / ("lumo-battle-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);

    backend::ServerOptions options;
    options.dataDir = dir.string();
#ifdef LUMO_BENCH_PG
    std::unique_ptr<testing_support::PgCluster> cluster;
    if (postgres) {
        cluster = std::make_unique<testing_support::PgCluster>(testing_support::PgCluster::Durability::On);
        if (!cluster->ok()) {
            state.SkipWithError(("PostgreSQL: " + cluster->error()).c_str());
            return;
        }
        options.db = cluster->ConnectionString();
    }
#else
    if (postgres) {
        state.SkipWithError("built without the PostgreSQL test cluster");
        return;
    }
#endif
    std::string caFile;
    // P-256, the key the README's hosting lines make (an RSA 2048 key's
    // signature costs the server ten times as much at every handshake).
    const auto identity = testing_support::TestCertificate::Server("IP:127.0.0.1", nullptr,
                                                                    testing_support::TestCertificate::Key::P256);
    if (tls) {
        std::filesystem::create_directories(dir);
        caFile = (dir / "server.crt").string();
        options.tlsCertFile = caFile;
        options.tlsKeyFile = (dir / "server.key").string();
        if (!identity.WritePem(options.tlsCertFile, options.tlsKeyFile)) {
            state.SkipWithError("cannot write the certificate");
            return;
        }
    }
    std::vector<std::unique_ptr<ServerChild>> running;
    std::vector<int> ports;
    for (int s = 0; s < servers; ++s) {
        auto own = options;
        own.dataDir = (dir / std::to_string(s)).string();
        std::string error;
        const int port = running.emplace_back(std::make_unique<ServerChild>())->Start(own, error);
        if (port == 0) {
            state.SkipWithError(("lumo-server: " + error).c_str());
            return;
        }
        ports.push_back(port);
    }
    auto serversCpu = [&] {
        double sum = 0;
        for (const auto& server : running) sum += server->Cpu();
        return sum;
    };
    auto portOf = [&](int client) { return ports[static_cast<size_t>(client % servers)]; };

    // Sign-in, untimed: an install each, traded for a token.
    std::vector<Client> all(static_cast<size_t>(clients));
    {
        std::vector<std::thread> pool;
        std::atomic<int> next{0};
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                std::vector<std::unique_ptr<httplib::Client>> links;
                for (const int port : ports) links.push_back(Connect(port, caFile));
                for (int i; (i = next++) < clients;) {
                    auto& http = links[static_cast<size_t>(i % servers)];
                    const json install = Post(*http, "/auth/install", json::object());
                    if (!install.is_object()) continue;
                    const json token = Post(*http, "/auth/token", {{"installId", install["installId"]}, {"secret", install["secret"]}});
                    if (!token.is_object()) continue;
                    all[static_cast<size_t>(i)] = {token.value("uid", ""), token.value("token", "")};
                }
            });
        for (auto& t : pool) t.join();
    }

    std::vector<double> latencies;
    std::mutex latencyLock;
    std::atomic<int> paired{0}, failed{0};
    std::atomic<int> late{0};  // entries sent over 10 ms after their turn: the client fell behind its pace
    double seconds = 0, serverCpu = 0, clientCpu = 0;
    for (auto _ : state) {
        latencies.clear();
        std::atomic<int64_t> lastPairing{0};
        // Every client connected first, then the clock starts: a start taken
        // before the last connection is made would count the handshakes.
        std::latch connected(clients + 1), go(clients + 1);
        // No client thread ends before the last has its pairing: a thread's
        // end gives its stack's pages back (madvise), which interrupts every
        // core this process runs on, the server's threads among them; with a
        // thousand ending in the last half second, that was the run's p99.
        std::latch finished(clients);
        Clock::time_point begin;
        std::vector<std::thread> pool;
        for (int i = 0; i < clients; ++i)
            pool.emplace_back([&, i] {
                const Client& me = all[static_cast<size_t>(i)];
                auto http = Connect(portOf(i), caFile);
                http->Get("/.lumo/none");
                connected.arrive_and_wait();
                go.arrive_and_wait();
                if (me.token.empty()) {
                    ++failed;
                    finished.count_down();
                    return;
                }
                // At once and once, or every `period` from a start of its own.
                const auto period = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(rate > 0 ? clients / (2.0 * rate) : 0.0));
                const auto first = begin + period * i / clients;
                const auto last = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(paceSeconds));
                for (int round = 0;; ++round) {
                    const auto due = first + period * round;
                    if (round > 0 && (rate <= 0 || due >= last)) break;
                    std::this_thread::sleep_until(due);
                    const auto entered = Clock::now();
                    if (entered - due > std::chrono::milliseconds(10)) ++late;
                    const json answer = Post(*http, "/functions/pvp-callEnterMatchQueue",
                                             {{"uid", me.uid}, {"username", "bench"}, {"grade", 1}}, me.token);
                    std::string muid;
                    if (answer.is_object() && answer.value("result", json()).is_string()) {
                        const json record = json::parse(answer["result"].get<std::string>(), nullptr, false);
                        if (record.is_object()) muid = record.value("muid", "");
                    }
                    // The first of a pair hears the room on its queue entry's stream
                    // (whose first event is the entry as it is by then).
                    if (muid.empty())
                        muid = AwaitString(*http, "/pvpqueue/" + me.uid + "/muid.json", me.token,
                                           entered + std::chrono::seconds(10));
                    const auto heard = Clock::now();
                    const double ms = std::chrono::duration<double, std::milli>(heard - entered).count();
                    if (muid.empty()) {
                        ++failed;
                    } else {
                        ++paired;
                        const int64_t at = heard.time_since_epoch().count();
                        for (int64_t seen = lastPairing.load(); at > seen && !lastPairing.compare_exchange_weak(seen, at);) {
                        }
                        std::lock_guard<std::mutex> hold(latencyLock);
                        latencies.push_back(ms);
                    }
                    Post(*http, "/functions/pvp-callExitMatchQueue", {{"uid", me.uid}}, me.token);
                }
                finished.arrive_and_wait();
            });
        // Time for a thousand threads to wake from the latch and sleep until
        // their turn: with 50 ms, about 600 of them first entered together
        // 0.28 s in, a burst the pace never asked for (and the p99 was theirs).
        connected.arrive_and_wait();
        const double serverCpuBefore = serversCpu(), clientCpuBefore = OwnCpu();
        begin = Clock::now() + std::chrono::milliseconds(500);
        go.arrive_and_wait();
        for (auto& t : pool) t.join();
        serverCpu = serversCpu() - serverCpuBefore;
        clientCpu = OwnCpu() - clientCpuBefore;
        const auto end = lastPairing.load() ? Clock::time_point(Clock::duration(lastPairing.load())) : Clock::now();
        seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);
    }
    for (auto& server : running) server->Stop();
    std::filesystem::remove_all(dir);

    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())))];
    };
    state.counters["clients"] = clients;
    state.counters["servers"] = servers;
    state.counters["rate"] = rate;
    state.counters["pairs_per_s"] = seconds > 0 ? static_cast<double>(paired.load()) / 2 / seconds : 0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    // CPU milliseconds a pairing cost the servers' process and the clients (the measured run, exit calls included).
    const double pairs = std::max(1.0, static_cast<double>(paired.load()) / 2);
    state.counters["server_cpu_ms"] = 1000 * serverCpu / pairs;
    state.counters["client_cpu_ms"] = 1000 * clientCpu / pairs;
    state.counters["failed"] = failed.load();
    state.counters["late"] = late.load();
}

BENCHMARK_CAPTURE(BM_PvpPairing, embedded, false, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PvpPairing, postgres, true, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PvpPairing, postgres_two_servers, true, false, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PvpPairing, embedded_tls, false, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
