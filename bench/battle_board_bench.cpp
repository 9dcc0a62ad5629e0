// The weekly battle board as the game refreshes it, against lumo-server's
// leaderboard module in-process on 127.0.0.1: ranks 1 to 50 of the current
// season's board (2,000 rows) and then the player's own entry (a player
// outside the 50), by 100 concurrent clients over kept-alive connections.
// p99 of the whole refresh (both requests), in ms.
//   build/bench/battle_board_bench

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/leaderboard/LeaderboardModule.h"
#include "backend/leaderboard/Season.h"
#include "backend/server/CoreModules.h"
#include "backend/server/Server.h"
#include "tests/backend/LeaderboardClient.h"

namespace {

using namespace backend::leaderboard;
using leaderboard_test::LeaderboardClient;
using leaderboard_test::Prefix;

// Must stay above 199 for the hundred-thread run, whose last thread asks for the entry "p-199",
// and at most 5,000 for the seeded scores to stay distinct.
constexpr int kRows = 2'000;

struct ScratchDir {
    ScratchDir() {
        // mkdtemp writes the final name over the X's in this buffer, so the pattern has to be a
        // writable string. If it fails the path stays empty and the destructor removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumo-battle-board-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};

// Members are destroyed in reverse order, so the server goes before the folder holding its files
// is removed; keep `dir` first.
struct Setup {
    ScratchDir dir;
    std::unique_ptr<backend::Server> server;
    bool ok = false;
};

// Built once under the lock by whichever thread comes first, then shared by all threads and
// repeated runs. A failed setup is kept too, with `ok` false, and is not tried again.
Setup* Shared() {
    static std::mutex mutex;
    static std::unique_ptr<Setup> setup;
    std::lock_guard lock(mutex);
    if (setup) return setup.get();
    setup = std::make_unique<Setup>();
    std::string error;
    auto store = OpenSqliteStore((setup->dir.m_path / "database.sqlite").string(), (setup->dir.m_path / "leaderboard").string(), 8, &error);
    if (!store) return setup.get();
    LeaderboardSettings settings = LeaderboardSettings::Defaults();
    settings.clientKey = leaderboard_test::kKey;
    settings.clientSecret = leaderboard_test::kSecret;
    // The current season's weekly board, filled through the store.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The season's start is part of the board's key, worked out from the same settings the module
    // gets below. The 17 and "battle" must match the requests' path and category.
    const BoardId board{17, "battle", std::to_string(SeasonAt(now, settings.rankResetDayOfWeek).startMs)};
    // 7919 shares no factor with 5,000, so the scores are scattered without ties: rows 0, 1 and 2
    // get 0, 2919 and 838.
    for (int i = 0; i < kRows; ++i)
        store->Submit(board, Order::DESC, {"p-" + std::to_string(i), (i * 7919) % 5'000, R"({"nickname":"P","tier":3})", i},
                      true);
    backend::ServerOptions options;
    options.dataDir = (setup->dir.m_path / "server").string();
    setup->server = std::make_unique<backend::Server>(options);
    setup->server->AddModule(std::make_unique<backend::AuthModule>());
    // The module takes over the store here, so all seeding has to come before this line.
    setup->server->AddModule(std::make_unique<backend::LeaderboardModule>(std::move(store), settings));
    setup->ok = setup->server->Start(&error);
    return setup.get();
}

// Sorts the caller's samples in place. The index is rounded down: 150 samples give 148, the second
// slowest.
double P99Ms(std::vector<double>& ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
}

void BM_WeeklyBoardRefresh(benchmark::State& state) {
    Setup* setup = Shared();
    if (!setup->ok) return state.SkipWithError("the server did not start");
    LeaderboardClient client(setup->server->port());
    // A player outside the top 50: the refresh also reads the own entry.
    const std::string own = "p-" + std::to_string(100 + state.thread_index());
    std::vector<double> ms;
    int failures = 0;
    int lastRefusal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int list =
            client.Get(Prefix() + "lb/17/board/list", "category=battle&minRank=1&maxRank=50&direction=DESC").status;
        const int entry = client.Get(Prefix() + "lb/17/board/" + own, "category=battle&direction=DESC").status;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // A refused refresh keeps its time among the samples, but any refusal marks the whole run
        // as an error after the loop.
        if (list != 200 || entry != 200) ++failures, lastRefusal = list != 200 ? list : entry;
    }
    if (failures) state.SkipWithError(("requests refused, the last with status " + std::to_string(lastRefusal)).c_str());
    state.SetItemsProcessed(state.iterations());
    // Each thread works out its own p99 and the counter averages them: 10 ms and 30 ms on two
    // threads report 20, not the p99 of the pooled samples.
    state.counters["p99_ms"] = benchmark::Counter(P99Ms(ms), benchmark::Counter::kAvgThreads);
}

// Rates go by wall-clock time, since a client thread spends much of a refresh waiting rather than
// using CPU.
BENCHMARK(BM_WeeklyBoardRefresh)->Threads(1)->Threads(100)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
