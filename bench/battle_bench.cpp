// PvP pairing under load: lumo-server (the embedded store, or PostgreSQL in a
// throwaway cluster) in this process on 127.0.0.1, and simulated clients over
// HTTP that sign in, enter the match
// queue and wait for their "muid" (answered at once to the second of a pair,
// read from the queue entry by the first), then leave the queue. Bounded in
// count (--clients, at most 1000) and time (every wait ends after 10 s).
// Reports pairs per second and the enter-to-muid latency percentiles.
//
//   battle_bench [--benchmark_...] (LUMO_BENCH_CLIENTS, LUMO_BENCH_THREADS)
//   battle_bench --benchmark_filter=postgres   (the PostgreSQL store only)

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/battle/BattleModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"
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

std::unique_ptr<httplib::Client> Connect(int port) {
    auto http = std::make_unique<httplib::Client>("127.0.0.1", port);
    http->set_connection_timeout(10);
    http->set_read_timeout(10);
    http->set_keep_alive(true);
    return http;
}

json Post(httplib::Client& http, const std::string& path, const json& body, const std::string& token = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto response = http.Post(path, headers, body.dump(), "application/json");
    if (!response || response->status != 200) return json();
    return json::parse(response->body, nullptr, false);
}

void BM_PvpPairing(benchmark::State& state, bool postgres) {
    const int clients = EnvInt("LUMO_BENCH_CLIENTS", 1000, 1000) / 2 * 2;
    const int threads = EnvInt("LUMO_BENCH_THREADS", 100, 500);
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
    options.threads = threads + 16;  // one worker per client connection in flight, and room to spare
    backend::Server server(options);
    server.AddModule(std::make_unique<backend::AuthModule>());
    server.AddModule(std::make_unique<backend::RealtimeModule>());
    server.AddModule(std::make_unique<backend::FunctionsModule>());
    server.AddModule(std::make_unique<backend::BattleModule>());
    std::string error;
    if (!server.Start(&error)) {
        state.SkipWithError(("lumo-server: " + error).c_str());
        return;
    }
    const int port = server.port();

    // Sign-in, untimed: an install each, traded for a token.
    std::vector<Client> all(static_cast<size_t>(clients));
    {
        std::vector<std::thread> pool;
        std::atomic<int> next{0};
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                auto http = Connect(port);
                for (int i; (i = next++) < clients;) {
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
    double seconds = 0;
    for (auto _ : state) {
        latencies.clear();
        std::atomic<int> next{0};
        const auto begin = Clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                auto http = Connect(port);
                for (int i; (i = next++) < clients;) {
                    const Client& me = all[static_cast<size_t>(i)];
                    if (me.token.empty()) {
                        ++failed;
                        continue;
                    }
                    const auto entered = Clock::now();
                    const json answer = Post(*http, "/functions/pvp-callEnterMatchQueue",
                                             {{"uid", me.uid}, {"username", "bench"}, {"grade", 1}}, me.token);
                    std::string muid;
                    if (answer.is_object() && answer.value("result", json()).is_string()) {
                        const json record = json::parse(answer["result"].get<std::string>(), nullptr, false);
                        if (record.is_object()) muid = record.value("muid", "");
                    }
                    // The first of a pair reads its entry until the server has written the room.
                    const auto until = entered + std::chrono::seconds(10);
                    httplib::Headers auth = {{"Authorization", "Bearer " + me.token}};
                    while (muid.empty() && Clock::now() < until) {
                        auto read = http->Get("/pvpqueue/" + me.uid + "/muid.json", auth);
                        if (read && read->status == 200) {
                            const json value = json::parse(read->body, nullptr, false);
                            if (value.is_string()) muid = value.get<std::string>();
                        }
                        if (muid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - entered).count();
                    if (muid.empty()) {
                        ++failed;
                    } else {
                        ++paired;
                        std::lock_guard<std::mutex> hold(latencyLock);
                        latencies.push_back(ms);
                    }
                    Post(*http, "/functions/pvp-callExitMatchQueue", {{"uid", me.uid}}, me.token);
                }
            });
        for (auto& t : pool) t.join();
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
    }
    server.Stop();
    std::filesystem::remove_all(dir);

    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())))];
    };
    state.counters["clients"] = clients;
    state.counters["threads"] = threads;
    state.counters["pairs_per_s"] = seconds > 0 ? static_cast<double>(paired.load()) / 2 / seconds : 0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failed"] = failed.load();
}

BENCHMARK_CAPTURE(BM_PvpPairing, embedded, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PvpPairing, postgres, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
