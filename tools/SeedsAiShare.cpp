// lumo-tool seeds --ai-share [--threads N] [--ai-seeds FIRST..LAST]
//
// Deals every seed of the shipped battle list as a battle does
// (LogicManager::RequestInit in the battle mode with the list's difficulty)
// and plans the AI's path on it at every AI difficulty the battle
// configuration pairs with the list, once per AI seed (1..20 unless told,
// the seeds the list was filtered on; other seeds show how the AI fares with
// the clock seeds the game uses). Prints the share of paths that clear the
// board within the node cap.

#include "tools/SeedsAiShare.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/SequenceID.h"
#include "engine/SolutionFinder.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Log.h"
#include "platform/storage/Resources.h"
#include "tools/BattleSettings.h"
#include "tools/SeedArgs.h"

namespace lumo_tool {

using Json = nlohmann::json;
using Lumo::Logic::AiClears;
using Lumo::Logic::BattlePairing;

namespace {

// Highest AI difficulty with a column in the table. The per-difficulty totals are summed in the
// same column loop, so a higher difficulty would be missing from them too.
constexpr int kMostAiDifficulty = 5;

double Percent(int64_t part, int64_t whole) {
    // An empty whole gives 0.0 rather than a division by zero.
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

struct ShareOptions {
    // 0 means not given; ParseShareOptions then replaces it with the machine's thread count.
    unsigned threads = 0;
    std::vector<int32_t> aiSeeds = Lumo::Logic::RuleAiSeeds();
    std::string aiSeedsText = "1..20";
};

std::optional<ShareOptions> ParseShareOptions(Args args) {
    ShareOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ai-share") continue;
        if (args[i] == "--threads" && i + 1 < args.size()) {
            const auto value = ParseInt32(args[++i]);
            // Refusing values below 1 keeps 0 free as the mark for "not given" and rules out a
            // negative number wrapping to a huge unsigned count.
            if (!value || *value < 1) return std::nullopt;
            options.threads = static_cast<unsigned>(*value);
        } else if (args[i] == "--ai-seeds" && i + 1 < args.size()) {
            std::string error;
            // Passes exactly one word, so a single seed or a range works here but the two-word
            // --seeds FILE form cannot. The increment leaves i on the value, which is read again
            // below for the table's title.
            const auto seeds = ParseSeeds(args.subspan(++i, 1), &error);
            if (!seeds) {
                std::fprintf(stderr, "lumo-tool seeds: --ai-seeds: %s\n", error.c_str());
                return std::nullopt;
            }
            // The given seeds replace the default ones instead of adding to them.
            options.aiSeeds.clear();
            seeds->ForEach([&](int32_t seed) { options.aiSeeds.push_back(seed); });
            options.aiSeedsText = std::string(args[i]);
        } else {
            return std::nullopt;
        }
    }
    // hardware_concurrency may return 0 when the count is unknown; with no workers the jobs would
    // never be measured.
    if (options.threads == 0) options.threads = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

// The layout names the stage-list asset gives its entries ("shape").
std::vector<std::string> ShapeNames(size_t count) {
    std::vector<std::string> names;
    const auto text = platform::Resources::LoadText("Data/BattleStageList");
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // object. Each entry then keeps its 1-based position as its name, as it does when "shape" is
    // absent.
    const Json raw = text ? Json::parse(*text, nullptr, false) : Json();
    for (size_t i = 0; i < count; ++i) {
        std::string name = std::to_string(i + 1);
        if (raw.is_object() && raw.contains("m_listStage") && raw["m_listStage"].size() > i) {
            name = raw["m_listStage"][i].value("shape", name);
        }
        names.push_back(name);
    }
    return names;
}

// One seed to measure: its row and its deal document's text.
struct Job {
    // An index rather than a pointer, because the rows vector still grows while jobs are collected
    // and may move its elements.
    size_t row;
    std::string document;
};

}  // namespace

void AddAiMeasure(AiShareRow& row, const std::vector<AiClears>& measured, bool kept) {
    ++row.seeds;
    if (kept) ++row.seedsKept;
    for (const AiClears& clears : measured) {
        // The map creates a zeroed sum the first time a difficulty appears, so a row holds just
        // the difficulties that were measured for it.
        AiClears& sum = row.byDifficulty[clears.difficulty];
        sum.difficulty = clears.difficulty;
        sum.tried += clears.tried;
        sum.cleared += clears.cleared;
    }
}

void PrintAiShare(const std::vector<AiShareRow>& rows, std::string_view aiSeeds, bool ruleSeeds) {
    // The view need not end in a null character, so its length is passed along with the pointer.
    std::printf("\nAI paths that clear the board within the %d-node cap, AI seeds %.*s:\n\n", SolutionFinder::NODE_LIMIT,
                static_cast<int>(aiSeeds.size()), aiSeeds.data());
    std::printf("| stage | layout | list | seeds |");
    for (int d = 1; d <= kMostAiDifficulty; ++d) std::printf(" AI %d |", d);
    // The optional last column depends on ruleSeeds in the header, the separator and each row; the
    // three must stay in step or the table breaks.
    std::printf("%s\n|---|---|---|---|", ruleSeeds ? " seeds clearing 19 of 20 at each |" : "");
    for (int d = 1; d <= kMostAiDifficulty; ++d) std::printf("---|");
    std::printf("%s\n", ruleSeeds ? "---|" : "");
    std::map<int32_t, AiClears> total;
    size_t seeds = 0;
    size_t kept = 0;
    for (const AiShareRow& row : rows) {
        std::printf("| %d | %s | m_seeds_%d | %zu |", row.stage, row.shape.c_str(), row.list, row.seeds);
        for (int d = 1; d <= kMostAiDifficulty; ++d) {
            const auto it = row.byDifficulty.find(d);
            if (it == row.byDifficulty.end()) {
                // A dash marks a difficulty with no measure in this row, which differs from 0.0 %,
                // where searches ran and none cleared.
                std::printf(" - |");
                continue;
            }
            std::printf(" %.1f %% |", Percent(it->second.cleared, it->second.tried));
            // Totals add up counts, not percentages, so rows with more searches weigh more: 19 of
            // 20 and 40 of 80 give 59.0 %, not the 72.5 % that averaging the two shares would
            // give.
            total[d].tried += it->second.tried;
            total[d].cleared += it->second.cleared;
        }
        if (ruleSeeds) std::printf(" %zu |", row.seedsKept);
        std::printf("\n");
        seeds += row.seeds;
        kept += row.seedsKept;
    }
    int64_t tried = 0;
    int64_t cleared = 0;
    std::printf("\nper AI difficulty:");
    for (const auto& [difficulty, sum] : total) {
        std::printf(" %d: %.1f %% of %d;", difficulty, Percent(sum.cleared, sum.tried), sum.tried);
        tried += sum.tried;
        cleared += sum.cleared;
    }
    std::printf("\nall lists: %.1f %% of %lld searches clear the board (%zu seeds", Percent(cleared, tried),
                static_cast<long long>(tried), seeds);
    if (ruleSeeds) std::printf(", %zu of them clear for 19 of 20 AI seeds at each paired difficulty", kept);
    std::printf(")\n");
}

// Works in three phases: deal all seeds into jobs on this thread, search the jobs in parallel,
// then add the measures to their rows in job order. Returns 2 for bad arguments, 1 when the list
// does not load and 0 after printing.
int RunAiShare(Args args) {
    const auto options = ParseShareOptions(args);
    if (!options) {
        std::fprintf(stderr, "usage: lumo-tool seeds --ai-share [--threads N] [--ai-seeds FIRST..LAST]\n");
        return 2;
    }
    // The assets folder as the game finds it (LUMO_ASSETS_DIR names another one).
    UseAssetStageLists();
    const BattlePairing pairing = BattlePairing::FromConfig(ConfiguredBattle());
    const AiThinkTimes times = ConfiguredThinkTimes();
    const auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
    if (!loaded) {
        std::fprintf(stderr, "lumo-tool seeds: the battle list does not load: %s\n", loaded.error.c_str());
        return 1;
    }
    // Searches stopped at the node cap log a line each.
    platform::log::SetSink([](platform::log::Level, std::string_view) {});

    // Deal on this thread (the deal generator is one per process), search on every core.
    std::vector<AiShareRow> rows;
    std::vector<Job> jobs;
    const auto& stages = loaded.list->m_listStage;
    const auto shapes = ShapeNames(stages.size());
    for (size_t e = 0; e < stages.size(); ++e) {
        const auto stage = static_cast<int32_t>(e + 1);
        for (int32_t list = 1; list <= BattlePairing::LISTS; ++list) {
            AiShareRow row;
            row.stage = stage;
            row.shape = shapes[e];
            row.list = list;
            // Pushed before its seeds are dealt, so the row's index is rows.size() - 1 for the
            // jobs below, and a list without seeds still gets a line in the table.
            rows.push_back(std::move(row));
            for (const auto& info : *stages[e].DifficultSeeds(list)) {
                // Restarts the card ids for each deal, so a deal's ids do not depend on how many
                // were dealt before it.
                Lumo::SequenceID::Instance().Init();
                std::string text;
                // The callback fills the local text, which is moved into the job right afterwards,
                // so the answer has to arrive before RequestInit returns.
                Lumo::Logic::LogicManager::Instance().RequestInit(
                    Lumo::GAME_MODE::BATTLE, stage, list, info.m_seed,
                    [&](const Lumo::Logic::DealAnswer& answer) { text = answer.Text(); });
                jobs.push_back({rows.size() - 1, std::move(text)});
            }
        }
    }
    // Sized before the threads start, so that each worker writes only to the slots of the jobs it
    // claimed and the vector never reallocates. This is why the results need no lock.
    std::vector<std::vector<AiClears>> measures(jobs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < options->threads; ++t) {
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker. Jobs are claimed one at a time,
            // so a slow search does not hold up a fixed share of the others.
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const Json document = Json::parse(jobs[i].document, nullptr, false);
                const auto search = [&](int32_t difficulty, int32_t aiSeed) {
                    return AiPathClears(document, times, difficulty, aiSeed);
                };
                measures[i] = Lumo::Logic::MeasureAiClears(pairing.Of(rows[jobs[i].row].list), options->aiSeeds,
                                                           search, false);
            }
        });
    }
    // The workers use this function's locals by reference, and the sums below read their results,
    // so all of them must finish first.
    for (auto& worker : workers) worker.join();
    platform::log::SetSink({});

    // Compares the seeds themselves, not whether the option was given: spelling out the default
    // seeds in the same order still shows the kept column.
    const bool ruleSeeds = options->aiSeeds == Lumo::Logic::RuleAiSeeds();
    for (size_t i = 0; i < jobs.size(); ++i) {
        AiShareRow& row = rows[jobs[i].row];
        // With other AI seeds the rule is not evaluated and seedsKept stays 0; PrintAiShare then
        // leaves that column out.
        AddAiMeasure(row, measures[i], ruleSeeds && Lumo::Logic::KeepsBattleSeed(measures[i], pairing.Of(row.list)));
    }
    PrintAiShare(rows, options->aiSeedsText, ruleSeeds);
    return 0;
}

}  // namespace lumo_tool
