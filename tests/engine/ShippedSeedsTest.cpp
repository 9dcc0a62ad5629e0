// The shipped stage lists' seeds: every one deals a board the exact solver
// clears, reports its recorded win rate, and sits in its layout's band.
//
// The clearability check takes every seed of a list up to 18000 seeds and an
// even share of a longer list (the level list's 500 entries: every second
// seed); under AddressSanitizer every eighth of those. The same seeds every
// run.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_SANITIZED 1
#endif
#endif

using engine_test::Json;
using Lumo::GAME_MODE;
using Lumo::Logic::DealBoard;
using Lumo::Logic::ExactSolver;

namespace {

#ifdef LUMO_SANITIZED
constexpr size_t kEvery = 8;
#else
constexpr size_t kEvery = 1;
#endif
constexpr size_t kMostChecked = 18000;  // per list, so a longer list costs no more time

struct ShippedList {
    GAME_MODE mode;
    const char* name;
    size_t minPerDifficulty;  // distinct seeds per difficulty over the list
};

// The list's name in test names and messages.
void PrintTo(const ShippedList& list, std::ostream* out) {
    *out << list.name;
}

const ShippedList kLists[] = {
    {GAME_MODE::WINNING, "WinningStageList", 50}, {GAME_MODE::LEVEL, "LevelStageList", 10},
    {GAME_MODE::DAILY, "DailyStageList", 10},     {GAME_MODE::TUTORIAL, "TutorialStageList", 3},
    {GAME_MODE::BATTLE, "BattleStageList", 50},   {GAME_MODE::SIMUL, "StageDataList", 50},
};

const char* const kSeedKeys[] = {"m_seeds", "m_seeds_1", "m_seeds_2", "m_seeds_3", "m_seeds_4", "m_seeds_5", "m_seeds_6"};

Json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return in ? Json::parse(in, nullptr, false) : Json();
}

Json Asset(const ShippedList& list) {
    return ReadJson(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "Data" / (std::string(list.name) + ".json"));
}

Json SeedFile(const ShippedList& list) {
    return ReadJson(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR).parent_path() / "tools" / "stages" / "seeds" /
                    (std::string(list.name) + ".json"));
}

struct Shipped {
    std::string shape;
    int stage;
    int difficulty;  // the first difficulty list holding the seed
    int seed;
    int rate;
};

// Each seed of each entry once.
std::vector<Shipped> SeedsOf(const Json& asset) {
    std::vector<Shipped> out;
    for (const Json& entry : asset["m_listStage"]) {
        std::set<int> seen;
        for (int d = 1; d <= 6; ++d) {
            for (const Json& info : entry[kSeedKeys[d]]) {
                if (seen.insert(info["m_seed"].get<int>()).second) {
                    out.push_back({entry["shape"].get<std::string>(), entry["m_stage"].get<int>(), d,
                                   info["m_seed"].get<int>(), info["m_win_rate"].get<int>()});
                }
            }
        }
    }
    // A solver builds a layout's tables when the layout changes: keep each layout's deals together.
    std::stable_sort(out.begin(), out.end(), [](const Shipped& a, const Shipped& b) { return a.shape < b.shape; });
    return out;
}

class ShippedSeeds : public ::testing::TestWithParam<ShippedList> {};

}  // namespace

TEST_P(ShippedSeeds, EverySeedDealsABoardTheExactSolverClears) {
    const ShippedList& list = GetParam();
    const Json asset = Asset(list);
    ASSERT_TRUE(asset.is_object()) << list.name;
    engine_test::StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    const auto seeds = SeedsOf(asset);
    ASSERT_FALSE(seeds.empty());

    // Deal here (the deal generator is one per process); solve on every core.
    // The stage is dealt as the logic manager deals it, without its document
    // (DealBoard reads the same board from either).
    std::vector<Shipped> checked;
    std::vector<DealBoard> boards;
    const size_t every = kEvery * ((seeds.size() + kMostChecked - 1) / kMostChecked);
    for (size_t i = 0; i < seeds.size(); i += every) {
        const Shipped& s = seeds[i];
        SCOPED_TRACE("stage " + std::to_string(s.stage) + " seed " + std::to_string(s.seed));
        Lumo::Logic::BaseStage stage(list.mode, s.stage);
        ASSERT_EQ(stage.Init(s.difficulty, s.seed, false), Lumo::Logic::DealStatus::OK);
        EXPECT_EQ(stage.m_seed_win, s.rate);
        auto board = DealBoard::FromStage(stage);
        ASSERT_TRUE(board);
        checked.push_back(s);
        boards.push_back(std::move(*board));
    }
    std::vector<ExactSolver::Verdict> verdicts(boards.size(), ExactSolver::Verdict::UNDECIDED);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
        workers.emplace_back([&] {
            ExactSolver solver;
            for (size_t i = next++; i < boards.size(); i = next++) verdicts[i] = solver.Solve(boards[i]).verdict;
        });
    }
    for (auto& worker : workers) worker.join();
    for (size_t i = 0; i < checked.size(); ++i) {
        EXPECT_EQ(verdicts[i], ExactSolver::Verdict::CLEARABLE) << list.name << " stage " << checked[i].stage
                                                                 << " seed " << checked[i].seed;
    }
}

TEST_P(ShippedSeeds, WinRatesFallWithinTheirLayoutsBands) {
    const ShippedList& list = GetParam();
    const Json asset = Asset(list);
    const Json seedFile = SeedFile(list);
    ASSERT_TRUE(asset.is_object() && seedFile.is_object()) << list.name;
    for (const Json& entry : asset["m_listStage"]) {
        const std::string shape = entry["shape"].get<std::string>();
        SCOPED_TRACE(std::string(list.name) + " stage " + std::to_string(entry["m_stage"].get<int>()) + " (" + shape + ")");
        const Json& bands = seedFile["layouts"][shape]["bands"];
        ASSERT_EQ(bands.size(), 6u);
        std::map<int, int> rateOf;
        for (int d = 1; d <= 6; ++d) {
            const int lo = bands[d - 1][0].get<int>();
            const int hi = bands[d - 1][1].get<int>();
            ASSERT_FALSE(entry[kSeedKeys[d]].empty()) << kSeedKeys[d];
            for (const Json& info : entry[kSeedKeys[d]]) {
                const int rate = info["m_win_rate"].get<int>();
                EXPECT_TRUE(rate >= lo && rate <= hi) << kSeedKeys[d] << ": " << rate << " outside " << lo << ".." << hi;
                rateOf[info["m_seed"].get<int>()] = rate;
            }
        }
        // The general list draws on the difficulty lists.
        ASSERT_FALSE(entry["m_seeds"].empty());
        for (const Json& info : entry["m_seeds"]) {
            const auto it = rateOf.find(info["m_seed"].get<int>());
            ASSERT_NE(it, rateOf.end());
            EXPECT_EQ(it->second, info["m_win_rate"].get<int>());
        }
    }
}

// Players should rarely meet the same deal twice: no seed serves two entries
// of a list, and each difficulty has enough seeds over the list.
TEST_P(ShippedSeeds, SeedsAreDistinctAcrossEntries) {
    const ShippedList& list = GetParam();
    const Json asset = Asset(list);
    for (int d = 1; d <= 6; ++d) {
        std::set<int> seeds;
        size_t total = 0;
        for (const Json& entry : asset["m_listStage"]) {
            for (const Json& info : entry[kSeedKeys[d]]) {
                seeds.insert(info["m_seed"].get<int>());
                ++total;
            }
        }
        EXPECT_EQ(seeds.size(), total) << list.name << " difficulty " << d;
        EXPECT_GE(seeds.size(), list.minPerDifficulty) << list.name << " difficulty " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedSeeds, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ShippedList>& info) { return std::string(info.param.name); });
