// The leaderboard service under load, in-process on 127.0.0.1: requests per
// second and p99 latency of an upload and of a top-20 list on a board of
// 10,000 rows, on the embedded store and on PostgreSQL (a throwaway cluster
// with its flushes on), and pgbench's run of the same upsert on that cluster
// at the same concurrency.
//   build/bench/leaderboard_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <thread>

#include "backend/leaderboard/LeaderboardModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/Server.h"
#include "PgBench.h"
#include "support/PgCluster.h"
#include "tests/backend/LeaderboardClient.h"

namespace {

using namespace backend::leaderboard;
using leaderboard_test::LeaderboardClient;
using leaderboard_test::Prefix;

constexpr int kRows = 10'000;
constexpr int kPlayers = 32;  // one per bench thread at most: no two threads write one row

// A scratch folder, removed at the end.
struct ScratchDir {
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumo-lb-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path path() const { return m_path; }
    std::filesystem::path m_path;
};

struct Setup {
    ScratchDir dir;
    std::unique_ptr<testing_support::PgCluster> cluster;
    std::unique_ptr<backend::Server> server;
    std::vector<std::string> tokens;  // one signed-in player per bench thread
    bool ok = false;
};

std::unique_ptr<Setup> Start(bool postgres) {
    auto setup = std::make_unique<Setup>();
    std::string error;
    std::unique_ptr<BoardStore> store;
    if (postgres) {
        setup->cluster = std::make_unique<testing_support::PgCluster>(testing_support::PgCluster::Durability::On);
        if (!setup->cluster->ok()) return setup;
        store = OpenPostgresStore(setup->cluster->ConnectionString(), kPostgresConnections, &error);
    } else {
        store = OpenSqliteStore((setup->dir.path() / "database.sqlite").string(), (setup->dir.path() / "leaderboard").string(), 8, &error);
    }
    if (!store) return setup;
    // The 10,000 rows go in through the store: the bench measures requests, not sign-ins.
    const BoardId board{8, "level_challenge", "all"};
    for (int i = 0; i < kRows; ++i)
        store->Submit(board, Order::DESC,
                      {"seed-" + std::to_string(i), (i * 7919) % 1'000'000, R"({"nickname":"Seed","tier":1})", i}, true);
    LeaderboardSettings settings = LeaderboardSettings::Defaults();
    settings.clientKey = leaderboard_test::kKey;
    settings.clientSecret = leaderboard_test::kSecret;
    settings.writesPerMinute = 100'000'000;  // the bench's few players write far more than a person
    backend::ServerOptions options;
    options.dataDir = (setup->dir.path() / "server").string();
    options.threads = 0;  // the front's own choice of I/O threads, as lumo-server makes it
    options.gamesvcPublicKey = server_test::GamesServiceKeys().publicKey;
    setup->server = std::make_unique<backend::Server>(options);
    setup->server->AddModule(std::make_unique<backend::AuthModule>());
    setup->server->AddModule(std::make_unique<backend::LeaderboardModule>(std::move(store), settings));
    if (!setup->server->Start(&error)) return setup;
    for (int i = 0; i < kPlayers; ++i) {
        LeaderboardClient client(setup->server->port());
        if (!client.SignIn("bench-player-" + std::to_string(i))) return setup;
        setup->tokens.push_back(client.token);
    }
    setup->ok = true;
    return setup;
}

Setup* Shared(bool postgres) {
    static std::mutex mutex;
    static std::map<bool, std::unique_ptr<Setup>> setups;
    std::lock_guard lock(mutex);
    auto& slot = setups[postgres];
    if (!slot) {
        // Made on a thread kept for the whole run: the cluster's server is
        // stopped when the thread that started it ends, and a benchmark's
        // own threads end with each run.
        std::promise<std::unique_ptr<Setup>> made;
        auto future = made.get_future();
        std::thread([&made, postgres] {
            made.set_value(Start(postgres));
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }).detach();
        slot = future.get();
    }
    return slot.get();
}

double P99Ms(std::vector<double>& ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
}

template <class Request>
void Measure(benchmark::State& state, Setup* setup, Request request) {
    if (!setup || !setup->ok) return state.SkipWithError("the server or its store did not start");
    std::vector<double> ms;
    int failures = 0;
    int lastRefusal = 0;
    int dropped = 0;  // no answer: the connection failed under the request
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = request();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (status == 0) ++dropped;
        else if (status != 200) ++failures, lastRefusal = status;
    }
    if (failures) state.SkipWithError(("requests refused, the last with status " + std::to_string(lastRefusal)).c_str());
    state.SetItemsProcessed(state.iterations() - dropped);
    state.counters["p99_ms"] = benchmark::Counter(P99Ms(ms), benchmark::Counter::kAvgThreads);
    state.counters["dropped"] = benchmark::Counter(dropped, benchmark::Counter::kDefaults);
}

void BM_Upload(benchmark::State& state, bool postgres) {
    Setup* setup = Shared(postgres);
    if (!setup->ok) return state.SkipWithError("the server or its store did not start");
    LeaderboardClient client(setup->server->port());
    client.token = setup->tokens[state.thread_index() % kPlayers];
    const std::string uid = "bench-player-" + std::to_string(state.thread_index() % kPlayers);
    static std::atomic<int64_t> score{0};
    Measure(state, setup, [&] {
        // Another score each time, overwriting: every upload changes the board, and each
        // stays within what a level deal's clear can pay.
        const std::string value = std::to_string(1'000 + ++score % 20'000);
        auto form = leaderboard_test::UploadForm(8, uid, "level_challenge", value, "DESC");
        form.emplace_back("overwrite", "True");
        return client.Post(Prefix() + "lb/8/" + uid, form).status;
    });
}

void BM_Top20(benchmark::State& state, bool postgres) {
    Setup* setup = Shared(postgres);
    if (!setup->ok) return state.SkipWithError("the server or its store did not start");
    LeaderboardClient client(setup->server->port());
    Measure(state, setup, [&] {
        return client.Get(Prefix() + "lb/8/board/list", "category=level_challenge&minRank=1&maxRank=20&direction=DESC")
            .status;
    });
}

// pgbench's run of the upload's upsert (a row per client, another score each
// time) on the PostgreSQL setup's cluster, for `state.range(0)` clients.
void BM_PgbenchUpsert(benchmark::State& state) {
    Setup* setup = Shared(true);
    if (!setup->ok) return state.SkipWithError("the server or its store did not start");
    const std::string script = R"(\set s random(1000, 21000)
INSERT INTO leaderboard_entries AS e (board_group, category, period, uid, score, payload, updated_ms)
VALUES (8, 'level_challenge', 'all', 'pgbench-' || :client_id, :s, '{"nickname":"P","tier":1}', 0)
ON CONFLICT (board_group, category, period, uid) DO UPDATE
SET score = EXCLUDED.score, payload = EXCLUDED.payload, updated_ms = EXCLUDED.updated_ms
WHERE true OR EXCLUDED.score > e.score;
)";
    double tps = 0;
    for (auto _ : state) tps = bench_support::PgbenchTps(*setup->cluster, script, static_cast<int>(state.range(0)), 5);
    if (tps <= 0) return state.SkipWithError("pgbench did not run");
    state.counters["pgbench_tps"] = tps;
}

// The lists run first, on the board as filled: on PostgreSQL every upload
// leaves a dead row version at the top of the board's index, and a list run
// after thousands of them (before autovacuum) measures those too.
BENCHMARK_CAPTURE(BM_Top20, file, false)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Upload, file, false)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Top20, postgres, true)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Upload, postgres, true)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PgbenchUpsert)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
