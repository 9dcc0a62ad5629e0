// lumo-server's store under load, durability on: lumo-server (the embedded
// store, or PostgreSQL in a throwaway cluster with its flushes on) in this
// process on 127.0.0.1, clients over HTTP with keep-alive and TCP_NODELAY.
//
// writes: LUMO_BENCH_WRITERS clients (8) each write one node of their own
//   save LUMO_BENCH_WRITES times (500); writes a second and the latencies.
//   On PostgreSQL, then pgbench's run of the row's upsert on the same
//   cluster from as many clients, for the figure the store is held to.
// signup: LUMO_BENCH_INSTALLS installs (20,000) from 8 clients, each also
//   writing a save of two nodes; the install latency of the first 500 and of
//   installs 9,501-10,000. Then the server is stopped and started again on
//   the same store: the start's seconds, and every install signs in again.
// stream: two servers on one PostgreSQL database; a client follows its save
//   on one and writes it on the other LUMO_BENCH_WRITES times (500), one
//   at a time; the time from sending a write to its event on the stream.
// Every phase is bounded in count and by LUMO_BENCH_SECONDS (120) of time.
//
//   store_bench [--benchmark_filter=embedded|postgres]

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"
#include "PgBench.h"
#include "support/PgCluster.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// An unset variable gives the fallback, while text that is not a number gives 0 from atoi and is
// then clamped. LUMO_BENCH_WRITERS=abc therefore means 1 writer, not the default 8.
int EnvInt(const char* name, int fallback, int least, int most) {
    const char* text = std::getenv(name);
    return std::clamp(text ? std::atoi(text) : fallback, least, most);
}

// Threads that send at the same time each make their own client, so requests do not queue for one
// connection. TCP_NODELAY keeps small requests from being held back, which would show up in the
// latencies.
std::unique_ptr<httplib::Client> Connect(int port) {
    auto http = std::make_unique<httplib::Client>("127.0.0.1", port);
    http->set_connection_timeout(10);
    http->set_read_timeout(10);
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    return http;
}

// Returns null when no response came or the status is not 200, and callers count that as a
// failure. A 200 whose body does not parse gives a discarded value instead of throwing; it is
// neither null nor an object. Any method other than "PUT" goes out as a POST.
json Send(httplib::Client& http, const std::string& method, const std::string& path, const json& body,
          const std::string& token = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto response = method == "PUT" ? http.Put(path, headers, body.dump(), "application/json")
                                    : http.Post(path, headers, body.dump(), "application/json");
    if (!response || response->status != 200) return json();
    return json::parse(response->body, nullptr, false);
}

// Takes a copy, so sorting leaves the caller's list in order. With 500 values p = 0.5 reads index
// 250; p = 1 would read index 500, which the min pulls back to 499. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// A server on a data folder (and a cluster) that outlive its restarts.
struct Stand {
    // Named by process id, so runs side by side do not share data. Two Stands alive in one process
    // would share it, and the second one's constructor would delete the first one's files.
    std::filesystem::path dir;
    // Null for the embedded store; Made and BM_Writes choose by this pointer.
    std::unique_ptr<testing_support::PgCluster> cluster;
    std::unique_ptr<backend::Server> server;
    // Empty while all is well. Callers test it before Start, because a cluster that failed to come
    // up is reported only here.
    std::string error;

    explicit Stand(bool postgres) {
        dir = std::filesystem::temp_directory_path() / ("lumo-store-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        if (postgres) {
            cluster = std::make_unique<testing_support::PgCluster>(testing_support::PgCluster::Durability::On);
            if (!cluster->ok()) error = "PostgreSQL: " + cluster->error();
        }
    }
    // The server goes first so that it is not using the folder while it is deleted. The cluster is
    // destroyed after this body, once its server is gone.
    ~Stand() {
        server.reset();
        std::filesystem::remove_all(dir);
    }
    // Serves for restarts too. The old server is destroyed before the new one is made, since both
    // use the same folder; a plain assignment would build the new one while the old still ran.
    bool Start() {
        server.reset();
        server = Made(dir);
        return server != nullptr;
    }
    // A server on the stand's store; `folder` its data folder.
    std::unique_ptr<backend::Server> Made(const std::filesystem::path& folder) {
        // The caller owns the result. On failure it is null and the reason is left in the stand's
        // error. A different folder with the same cluster gives a second server on the same
        // database.
        backend::ServerOptions options;
        options.dataDir = folder.string();
        if (cluster) options.db = cluster->ConnectionString();
        options.threads = 0;  // the front's own choice of I/O threads, as lumo-server makes it
        auto made = std::make_unique<backend::Server>(options);
        made->AddModule(std::make_unique<backend::AuthModule>());
        made->AddModule(std::make_unique<backend::RealtimeModule>());
        if (!made->Start(&error)) {
            error = "lumo-server: " + error;
            return nullptr;
        }
        return made;
    }
    // Needs a Start that returned true, since server is dereferenced. Read it again after a
    // restart rather than keeping the old number.
    int port() const { return server->port(); }
};

// An empty id marks a slot that was never filled; the restart check and the installs count rely on
// it.
struct Install {
    std::string id, secret, uid, token;
};

// Takes two requests: the first yields the id and secret, the second trades them for the uid and
// token that later writes need. If either answer is not an object the result is empty, so a timed
// sign-up covers both round trips.
std::optional<Install> SignUp(httplib::Client& http) {
    const json made = Send(http, "POST", "/auth/install", json::object());
    if (!made.is_object()) return std::nullopt;
    Install install{made.value("installId", ""), made.value("secret", ""), "", ""};
    const json token = Send(http, "POST", "/auth/token", {{"installId", install.id}, {"secret", install.secret}});
    if (!token.is_object()) return std::nullopt;
    install.uid = token.value("uid", "");
    install.token = token.value("token", "");
    return install;
}

// Runs one thread per signed-up client and derives the rate from the successful writes over the
// wall time of the whole pool.
void BM_Writes(benchmark::State& state, bool postgres) {
    const int writers = EnvInt("LUMO_BENCH_WRITERS", 8, 1, 64);
    const int writes = EnvInt("LUMO_BENCH_WRITES", 500, 1, 100000);
    const auto limit = std::chrono::seconds(EnvInt("LUMO_BENCH_SECONDS", 120, 1, 3600));
    Stand stand(postgres);
    if (!stand.error.empty() || !stand.Start()) return state.SkipWithError(stand.error.c_str());

    std::vector<double> latencies;
    std::mutex latencyLock;
    std::atomic<int> done{0}, failed{0};
    double seconds = 0;
    for (auto _ : state) {
        // Signed up first: a sign-up hashes its secret, and the clock is for the writes.
        std::vector<Install> installs;
        {
            auto http = Connect(stand.port());
            for (int w = 0; w < writers; ++w)
                if (auto me = SignUp(*http)) installs.push_back(std::move(*me));
        }
        // A client that could not sign up counts as all its writes failed: 6 installs out of 8
        // writers at 500 writes adds 1,000.
        failed += (writers - static_cast<int>(installs.size())) * writes;
        std::vector<std::thread> pool;
        const auto begin = Clock::now();
        for (const Install& me : installs)
            pool.emplace_back([&, me] {
                auto http = Connect(stand.port());
                std::vector<double> mine;
                // All threads measure the limit from the same begin. Writes left unsent when it
                // runs out count neither as done nor as failed.
                for (int i = 0; i < writes && Clock::now() - begin < limit; ++i) {
                    const auto sent = Clock::now();
                    const json answer = Send(*http, "PUT", "/save_data/" + me.uid + "/coins.json", i, me.token);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (answer.is_null()) ++failed;
                    else ++done;
                }
                // Each thread merges its own list once at the end, so the lock never sits between
                // two timed writes.
                std::lock_guard hold(latencyLock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& t : pool) t.join();
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
    }
    state.counters["writers"] = writers;
    state.counters["writes_per_s"] = seconds > 0 ? done.load() / seconds : 0;
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["failed"] = failed.load();
    if (stand.cluster) {
        // Stops the server but leaves the cluster up, so pgbench does not share it with
        // lumo-server. Each pgbench client upserts its own row, as each HTTP writer does.
        stand.server.reset();
        const double tps = bench_support::PgbenchTps(
            *stand.cluster,
            "INSERT INTO lumo_nodes (path, value) VALUES ('save_data/pgbench-' || :client_id, '{\"coins\":1}') "
            "ON CONFLICT (path) DO UPDATE SET value = EXCLUDED.value;\n",
            writers, 5);
        state.counters["pgbench_tps"] = tps;
        // For example, 3,000 writes a second against 6,000 from pgbench gives 0.5.
        state.counters["of_pgbench"] = tps > 0 ? state.counters["writes_per_s"] / tps : 0;
    }
}

// Fills the store with sign-ups, restarts the server on it, then checks that the kept credentials
// still work.
void BM_SignUpAndRestart(benchmark::State& state, bool postgres) {
    const int installs = EnvInt("LUMO_BENCH_INSTALLS", 20000, 1000, 200000);
    const int clients = 8;
    const auto limit = std::chrono::seconds(EnvInt("LUMO_BENCH_SECONDS", 120, 1, 3600));
    Stand stand(postgres);
    if (!stand.error.empty() || !stand.Start()) return state.SkipWithError(stand.error.c_str());

    // Sized up front so that threads can fill slots without a lock: each index is handed to one
    // thread only. A latency of -1 means no sign-up was tried for that slot.
    std::vector<Install> all(static_cast<size_t>(installs));
    std::vector<double> latency(static_cast<size_t>(installs), -1);
    std::atomic<int> failed{0};
    double startSeconds = 0;
    int signedAgain = 0;
    for (auto _ : state) {
        std::atomic<int> next{0};
        const auto begin = Clock::now();
        std::vector<std::thread> pool;
        for (int c = 0; c < clients; ++c)
            pool.emplace_back([&] {
                auto http = Connect(stand.port());
                // The shared counter gives out each index once. It is claimed before the time
                // check, so an index claimed too late keeps its -1.
                for (int i; (i = next++) < installs && Clock::now() - begin < limit;) {
                    const auto sent = Clock::now();
                    auto install = SignUp(*http);
                    // Taken before the save is sent, so it covers the sign-up alone. Failed
                    // sign-ups are recorded as well.
                    latency[static_cast<size_t>(i)] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    if (!install ||
                        Send(*http, "PUT", "/save_data/" + install->uid + ".json", {{"coins", i}, {"name", "bench"}},
                             install->token)
                            .is_null()) {
                        ++failed;
                        continue;
                    }
                    // Stored only after the save succeeded too, so a non-empty id means that both
                    // steps worked.
                    all[static_cast<size_t>(i)] = std::move(*install);
                }
            });
        for (auto& t : pool) t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());

        // The iteration time is already set, so the restart shows only in restart_s. That span
        // includes tearing down the old server, since Start does both.
        const auto restart = Clock::now();
        if (!stand.Start()) return state.SkipWithError(stand.error.c_str());
        startSeconds = std::chrono::duration<double>(Clock::now() - restart).count();

        std::atomic<int> again{0};
        std::atomic<int> check{0};
        pool.clear();
        for (int c = 0; c < clients; ++c)
            pool.emplace_back([&] {
                auto http = Connect(stand.port());
                for (int i; (i = check++) < installs;) {
                    const Install& install = all[static_cast<size_t>(i)];
                    // Slots that failed or were never reached have no credentials to try.
                    if (install.id.empty()) continue;
                    if (Send(*http, "POST", "/auth/token", {{"installId", install.id}, {"secret", install.secret}}).is_object())
                        ++again;
                }
            });
        for (auto& t : pool) t.join();
        signedAgain = again.load();
    }
    // Covers from up to but not including to, cut off at installs, and skips the -1 slots. With
    // 1,000 installs the late window is empty, so its percentile and late_over_first are both 0.
    auto window = [&](int from, int to) {
        std::vector<double> values;
        for (int i = from; i < to && i < installs; ++i)
            if (latency[static_cast<size_t>(i)] >= 0) values.push_back(latency[static_cast<size_t>(i)]);
        return values;
    };
    const double first = Percentile(window(0, 500), 0.5);
    const double late = Percentile(window(9500, 10000), 0.5);
    const int made = static_cast<int>(std::count_if(all.begin(), all.end(), [](const Install& i) { return !i.id.empty(); }));
    state.counters["installs"] = made;
    state.counters["p50_1_500_ms"] = first;
    state.counters["p50_9501_10000_ms"] = late;
    state.counters["late_over_first"] = first > 0 ? late / first : 0;
    state.counters["restart_s"] = startSeconds;
    state.counters["signed_in_again"] = signedAgain;
    state.counters["failed"] = failed.load();
}

void BM_StreamAcrossServers(benchmark::State& state) {
    const int writes = EnvInt("LUMO_BENCH_WRITES", 500, 1, 100000);
    const auto limit = std::chrono::seconds(EnvInt("LUMO_BENCH_SECONDS", 120, 1, 3600));
    // Always on PostgreSQL, because the two servers have to share one database.
    Stand stand(true);
    if (!stand.error.empty() || !stand.Start()) return state.SkipWithError(stand.error.c_str());
    // A subfolder of the stand's own, so the stand's cleanup removes it too. Being declared after
    // stand, this server is also destroyed before the cluster.
    auto other = stand.Made(stand.dir / "other");
    if (!other) return state.SkipWithError(stand.error.c_str());
    auto http = Connect(stand.port());
    const auto me = SignUp(*http);
    if (!me) return state.SkipWithError("cannot sign up");

    // The stream on the other server: each "data:" line's value, with when it came.
    std::mutex heardLock;
    std::condition_variable heardSome;
    // Maps each written number to when its event came. heardLock guards it, as the follower fills
    // it while the main thread waits on it.
    std::map<int, Clock::time_point> heard;
    std::atomic<bool> stop{false};
    std::thread follower([&] {
        httplib::Client stream("127.0.0.1", other->port());
        stream.set_read_timeout(5);
        std::string pending;
        stream.Get("/save_data/" + me->uid + "/coins.json",
                   {{"Accept", "text/event-stream"}, {"Authorization", "Bearer " + me->token}},
                   [&](const char* data, size_t size) {
                       // A chunk may end in the middle of a line, so the tail stays in pending
                       // until its newline arrives. The loop's erase also runs on continue, which
                       // drops skipped lines.
                       pending.append(data, size);
                       for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                           const std::string line = pending.substr(0, end);
                           if (line.rfind("data: ", 0) != 0) continue;
                           const json event = json::parse(line.substr(6), nullptr, false);
                           if (!event.is_object() || !event.contains("data") || !event["data"].is_number_integer()) continue;
                           std::lock_guard hold(heardLock);
                           // emplace keeps the first arrival, so a repeated event for the same
                           // number does not move its time.
                           heard.emplace(event["data"].get<int>(), Clock::now());
                           heardSome.notify_all();
                       }
                       // Returning false ends the Get, but this is reached only when data arrives.
                       return !stop.load();
                   });
    });
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // Counts from 1, so each write has a number of its own and 0 is left for the closing
        // write.
        for (int i = 1; i <= writes && Clock::now() - begin < limit; ++i) {
            const auto sent = Clock::now();
            if (Send(*http, "PUT", "/save_data/" + me->uid + "/coins.json", i, me->token).is_null()) {
                ++missed;
                continue;
            }
            std::unique_lock hold(heardLock);
            // The predicate is checked before waiting, so an event that came ahead of the PUT's
            // answer is still found. After 2 seconds the write counts as missed and the next one
            // goes out.
            if (!heardSome.wait_for(hold, std::chrono::seconds(2), [&] { return heard.count(i) > 0; })) {
                ++missed;
                continue;
            }
            // Read while hold still has the lock. The time starts before the PUT is sent, so it
            // includes the write itself.
            latencies.push_back(std::chrono::duration<double, std::milli>(heard[i] - sent).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    stop = true;
    // A last write wakes the stream's reader so that it sees the stop.
    Send(*http, "PUT", "/save_data/" + me->uid + "/coins.json", 0, me->token);
    // Comes before the join, so that the follower is not left reading from a running server. The
    // join has to happen before heard and its lock go out of scope, as the follower uses them by
    // reference.
    other->Stop();
    follower.join();
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["heard"] = static_cast<double>(latencies.size());
    state.counters["missed"] = missed;
}

// One iteration is a whole run, and the time reported is what SetIterationTime was given.
// BM_Writes keeps done across iterations but overwrites seconds, so its rate holds only with
// Iterations(1).
BENCHMARK_CAPTURE(BM_Writes, embedded, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Writes, postgres, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SignUpAndRestart, embedded, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SignUpAndRestart, postgres, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamAcrossServers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
