// lumo-tool seeds [--threads N] [--plays N] [--no-regenerate]
// lumo-tool seeds --ai-share [--threads N] [--ai-seeds FIRST..LAST]
//
// Fills the seed lists of every stage-list asset. Layouts that are the same
// (the same slots, covers, conditions and stock) share one survey: seeds are
// drawn from a fixed stream per layout, dealt as the game deals them, kept
// only when the exact solver clears them, and given a win rate: the share of
// `plays` plays by the model player that clear the board. The first clearable
// seeds (up to 600) cut the layout's six difficulty bands (a sixth of the
// sample each); later seeds fill each band's pool until every stage entry of
// the layout can take its own seeds. Each entry's general list m_seeds takes
// the first seeds of each of its difficulty lists.
//
// The battle list takes its seeds after that, from the same stream: a seed
// of difficulty d is kept only when the AI opponents' path clears its board
// within the node cap for at least 19 of the AI seeds 1..20 at every AI
// difficulty the battle configuration pairs with list d (BattleSeedRule.h).
// The run ends with the share of AI paths that clear over the lists written;
// --ai-share measures the shipped battle list instead and writes nothing
// (SeedsAiShare.cpp).
//
// Results do not depend on the number of threads: candidates are judged in
// parallel but taken in stream order. The seed files
// tools/stages/seeds/<List>.json are written, then tools/stages/gen_stages.py
// merges them into assets/Data (skip that with --no-regenerate).

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/StageListLoader.h"
#include "engine/SequenceID.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/BattleSeedRule.h"
#include "engine/logic/DealDocument.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "engine/logic/ModelPlayer.h"
#include "engine/logic/WinRateBands.h"
#include "platform/core/Format.h"
#include "platform/storage/FileIO.h"
#include "platform/core/Log.h"
#include "platform/storage/Resources.h"
#include "tools/BattleSettings.h"
#include "tools/SeedsAiShare.h"
#include "tools/ToolCommand.h"

extern char** environ;

namespace lumo_tool {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using Lumo::GAME_MODE;
using Lumo::Logic::AiClears;
using Lumo::Logic::BattlePairing;
using Lumo::Logic::DealBoard;
using Lumo::Logic::ExactSolver;
using Lumo::Logic::ModelPlayer;
using Lumo::Logic::WinRateBands;

// How many seeds each entry of a list takes per difficulty, and how many of
// each difficulty list go into its general list. Winning deals wrap every
// 100 deals onto the same entries, so each entry holds its own 20 per
// difficulty (2000 distinct deals per difficulty over the list); battles draw
// from four layouts only, so they get 100 each, filtered for the AI.
struct ListPlan {
    GAME_MODE mode;
    std::string_view name;
    int perBand;
    int general;
    bool aiFiltered = false;
};
constexpr ListPlan kLists[] = {
    {GAME_MODE::WINNING, "WinningStageList", 20, 2}, {GAME_MODE::LEVEL, "LevelStageList", 10, 1},
    {GAME_MODE::DAILY, "DailyStageList", 10, 1},     {GAME_MODE::TUTORIAL, "TutorialStageList", 3, 1},
    {GAME_MODE::BATTLE, "BattleStageList", 100, 2, true},  {GAME_MODE::SIMUL, "StageDataList", 50, 2},
};

constexpr int kDefaultPlays = 300;
constexpr size_t kSampleMax = 600;
constexpr size_t kSampleMin = 60;
constexpr uint64_t kCandidateLimit = 3'000'000;  // per layout; a layout that needs more is reported
constexpr int32_t kSeedModulus = 2147483647;     // seeds are 1 .. 2^31 - 2
constexpr int kBands = WinRateBands::COUNT;

struct Options {
    unsigned threads = 0;
    int plays = kDefaultPlays;
    bool regenerate = true;
};

struct Entry {
    size_t list;
    int32_t stage;  // 1-based position in its list, which is also its m_stage
    std::string shape;
};

struct Pick {
    int32_t seed;
    int32_t rate;
    std::vector<AiClears> ai;  // the AI's measure, for seeds of the battle list
};

// One layout and the entries that use it.
struct Group {
    std::string signature;
    std::string shape;
    std::vector<size_t> entries;
    GAME_MODE mode{};
    int32_t stage = 0;
    size_t demand = 0;     // seeds per difficulty over its entries outside the battle list
    size_t aiDemand = 0;   // the same for the battle list's entries
    WinRateBands bands;
    std::vector<int32_t> sample;
    std::array<std::vector<Pick>, kBands> pools;
    std::array<std::vector<Pick>, kBands> aiPools;  // the battle list's seeds
    uint64_t candidates = 0;
    uint64_t clearable = 0;
    uint64_t undecided = 0;
    // The battle list's survey, after the others: candidates, the clearable
    // ones, and those the AI played.
    uint64_t aiCandidates = 0;
    uint64_t aiClearable = 0;
    uint64_t aiMeasured = 0;
};

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Options> ParseOptions(Args args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-regenerate") {
            options.regenerate = false;
        } else if ((args[i] == "--threads" || args[i] == "--plays") && i + 1 < args.size()) {
            const auto value = Number(args[++i]);
            if (!value || *value < 1) return std::nullopt;
            if (args[i - 1] == "--threads") options.threads = static_cast<unsigned>(*value);
            else options.plays = *value;
        } else {
            return std::nullopt;
        }
    }
    if (options.threads == 0) options.threads = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

template <typename List>
std::string Joined(const List& values) {
    std::string out;
    for (const auto& v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

// What dealing reads of a layout, as text hashed to 16 hex digits;
// tools/stages/gen_stages.py computes the same from the layouts it writes and
// keeps a layout's seeds only while the two agree.
std::string LayoutSignature(const Lumo::Data::DataStageInfo& layout) {
    std::vector<int32_t> stockRanks;
    for (const auto& card : layout.m_listHand) stockRanks.push_back(card.no);
    std::string text = platform::Format("decks={0};hand={1};stock={2};slots=", layout.m_deck_count,
                                        layout.m_hand_count, Joined(stockRanks));
    for (const auto& slot : layout.m_listSlot) {
        const auto& condition = slot.m_ConditionCard;
        text += platform::Format("{0}:{1}{2}{3}:{4}/{5}/{6}:{7}:{8};", slot.m_id, slot.m_back ? 1 : 0,
                                 slot.m_touch_enable ? 1 : 0, slot.m_child ? 1 : 0, condition.Kind(),
                                 condition.m_card_no_min, condition.m_card_no_max, Joined(slot.m_open_slot),
                                 Joined(slot.m_child_slot));
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(text)));
    return hex;
}

// The seed stream of a layout: i -> (a * i + b) mod (2^31 - 1), a permutation,
// so no seed comes twice; 0 (a time-based deal) is skipped.
class SeedStream {
public:
    explicit SeedStream(const std::string& signature) {
        const uint64_t h = Fnv1a(signature);
        a = 1 + static_cast<int64_t>(h % (kSeedModulus - 1));
        b = static_cast<int64_t>((h >> 32) % kSeedModulus);
    }
    int32_t Next() {
        for (;;) {
            const auto seed = static_cast<int32_t>((a * index++ + b) % kSeedModulus);
            if (seed != 0) return seed;
        }
    }

private:
    int64_t a = 1;
    int64_t b = 0;
    int64_t index = 0;
};

struct Verdict {
    bool clearable = false;
    bool undecided = false;
    int32_t rate = 0;
    bool aiKept = false;
    std::vector<AiClears> ai;
};

// The AI's side of a survey: the configuration's pairing and think times.
struct AiPlan {
    BattlePairing pairing;
    AiThinkTimes times;
};

class Survey {
public:
    Survey(const Options& options, const AiPlan& ai) : options(options), ai(ai), solvers(options.threads) {}

    bool Run(Group& group, size_t index, size_t count);
    // Fills the battle list's pools once Run has cut the bands.
    bool RunAi(Group& group, size_t index, size_t count);

private:
    // Deals the next round of the stream; documents only when asked for.
    bool Deal(Group& group, SeedStream& stream, std::vector<int32_t>& seeds, std::vector<DealBoard>& boards,
              std::vector<std::string>* documents);
    bool BuildLayout(const Group& group, const DealBoard& board);
    void Judge(std::vector<DealBoard>& boards, std::vector<Verdict>& verdicts,
               const std::function<void(size_t, Verdict&)>& more = {});
    // Takes one judged seed; true when every band pool is full.
    bool Take(Group& group, const Pick& pick);
    // The AI's measure of a clearable seed whose band still takes seeds.
    void MeasureAi(const Group& group, const std::array<bool, kBands>& open, const std::string& document, Verdict& verdict) const;
    bool TakeAi(Group& group, const Pick& pick);
    bool LimitReached(const Group& group, size_t index, size_t count) const;
    void Progress(const Group& group, size_t index, size_t count, bool done) const;

    const Options& options;
    const AiPlan& ai;
    std::vector<ExactSolver> solvers;
    std::shared_ptr<const ExactSolver::Layout> layout;
    ModelPlayer player;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

bool Survey::Deal(Group& group, SeedStream& stream, std::vector<int32_t>& seeds, std::vector<DealBoard>& boards,
                  std::vector<std::string>* documents) {
    // Deal on this thread: the deal generator is one per process.
    for (size_t i = 0; i < seeds.size(); ++i) {
        seeds[i] = stream.Next();
        // Card ids start afresh with each deal, as they do for a battle's deal.
        if (documents) Lumo::SequenceID::Instance().Init();
        Lumo::Logic::BaseStage stage(group.mode, group.stage);
        std::string error = "the stage does not deal";
        auto board = stage.Init(1, seeds[i], false) == Lumo::Logic::DealStatus::OK
                         ? DealBoard::FromStage(stage, &error)
                         : std::nullopt;
        if (board && documents && !Lumo::Logic::DealDocument::Write(stage, (*documents)[i])) {
            board.reset();
            error = "no deal document";
        }
        if (!board) {
            std::fprintf(stderr, "lumo-tool seeds: %s: seed %d does not deal: %s\n", group.shape.c_str(), seeds[i],
                         error.c_str());
            return false;
        }
        boards[i] = std::move(*board);
    }
    return layout || BuildLayout(group, boards[0]);
}

bool Survey::BuildLayout(const Group& group, const DealBoard& board) {
    std::string reason;
    layout = ExactSolver::Layout::Build(board, {}, reason);
    if (!layout) {
        std::fprintf(stderr, "lumo-tool seeds: %s: %s\n", group.shape.c_str(), reason.c_str());
        return false;
    }
    for (auto& solver : solvers) solver = ExactSolver(layout);
    return true;
}

bool Survey::LimitReached(const Group& group, size_t index, size_t count) const {
    const uint64_t candidates = group.candidates + group.aiCandidates;
    if (candidates < kCandidateLimit) return false;
    Progress(group, index, count, true);
    std::fprintf(stderr, "lumo-tool seeds: %s: too few fitting seeds in %llu candidates\n", group.shape.c_str(),
                 static_cast<unsigned long long>(candidates));
    return true;
}

bool Survey::Run(Group& group, size_t index, size_t count) {
    SeedStream stream(group.signature);
    // The bands are cut from the same sample whether or not a battle entry shares the layout.
    const size_t sampleSize = std::clamp((group.demand + group.aiDemand) * kBands, kSampleMin, kSampleMax);
    layout.reset();
    const size_t round = options.threads * 16;
    std::vector<int32_t> seeds(round);
    std::vector<DealBoard> boards(round);
    std::vector<Verdict> verdicts(round);
    std::vector<Pick> sampleSeeds;  // held until the bands are cut
    bool full = false;
    while (!full) {
        if (LimitReached(group, index, count)) return false;
        if (!Deal(group, stream, seeds, boards, nullptr)) return false;
        Judge(boards, verdicts);
        for (size_t i = 0; i < round && !full; ++i) {
            ++group.candidates;
            if (verdicts[i].undecided) ++group.undecided;
            if (!verdicts[i].clearable) continue;
            ++group.clearable;
            const Pick pick{seeds[i], verdicts[i].rate, {}};
            if (group.sample.size() < sampleSize) {
                group.sample.push_back(pick.rate);
                sampleSeeds.push_back(pick);
                if (group.sample.size() < sampleSize) continue;
                group.bands = WinRateBands::FromSample(group.sample);
                for (const Pick& held : sampleSeeds) full = Take(group, held);
                sampleSeeds.clear();
                continue;
            }
            full = Take(group, pick);
        }
        Progress(group, index, count, full && group.aiDemand == 0);
    }
    if (group.undecided > 0) {
        std::fprintf(stderr, "lumo-tool seeds: %s: %llu deals undecided (skipped)\n", group.shape.c_str(),
                     static_cast<unsigned long long>(group.undecided));
    }
    return group.aiDemand == 0 || RunAi(group, index, count);
}

// Goes on with the layout's stream where Run stopped, so no battle seed
// serves another list. A band whose pool is full at the start of a round
// gets no AI measure in that round: its seeds would be dropped anyway.
bool Survey::RunAi(Group& group, size_t index, size_t count) {
    SeedStream stream(group.signature);
    for (uint64_t i = 0; i < group.candidates; ++i) stream.Next();
    const size_t round = options.threads * 16;
    std::vector<int32_t> seeds(round);
    std::vector<DealBoard> boards(round);
    std::vector<std::string> documents(round);
    std::vector<Verdict> verdicts(round);
    bool full = false;
    while (!full) {
        if (LimitReached(group, index, count)) return false;
        if (!Deal(group, stream, seeds, boards, &documents)) return false;
        std::array<bool, kBands> open{};
        for (size_t b = 0; b < kBands; ++b) open[b] = group.aiPools[b].size() < group.aiDemand;
        Judge(boards, verdicts, [&](size_t i, Verdict& verdict) { MeasureAi(group, open, documents[i], verdict); });
        for (size_t i = 0; i < round && !full; ++i) {
            ++group.aiCandidates;
            if (verdicts[i].undecided) ++group.undecided;
            if (!verdicts[i].clearable) continue;
            ++group.aiClearable;
            // Counted here, not where measured, so that the count does not depend on the rounds.
            const bool single = group.bands.Single();
            const auto band = single ? 0 : static_cast<size_t>(group.bands.DifficultyOf(verdicts[i].rate) - 1);
            if (!single && group.aiPools[band].size() >= group.aiDemand) continue;
            ++group.aiMeasured;
            if (verdicts[i].aiKept) full = TakeAi(group, {seeds[i], verdicts[i].rate, std::move(verdicts[i].ai)});
        }
        Progress(group, index, count, full);
    }
    return true;
}

void Survey::MeasureAi(const Group& group, const std::array<bool, kBands>& open, const std::string& document,
                       Verdict& verdict) const {
    // Deals the bands cannot tell apart go to the emptiest pool: judge them at every paired difficulty.
    const bool single = group.bands.Single();
    const size_t band = single ? 0 : static_cast<size_t>(group.bands.DifficultyOf(verdict.rate) - 1);
    if (!single && !open[band]) return;
    const std::vector<int32_t> paired = single ? ai.pairing.All() : ai.pairing.Of(static_cast<int32_t>(band + 1));
    const Json parsed = Json::parse(document, nullptr, false);
    const auto search = [&](int32_t difficulty, int32_t aiSeed) {
        return AiPathClears(parsed, ai.times, difficulty, aiSeed);
    };
    verdict.ai = Lumo::Logic::MeasureAiClears(paired, Lumo::Logic::RuleAiSeeds(), search, true);
    verdict.aiKept = Lumo::Logic::KeepsBattleSeed(verdict.ai, paired);
}

// Puts a judged seed into the pool of its band while that pool wants more;
// true when every pool holds `demand`.
bool TakeInto(std::array<std::vector<Pick>, kBands>& pools, size_t demand, const WinRateBands& bands, const Pick& pick) {
    size_t band = 0;
    if (bands.Single()) {
        // Deals that cannot be told apart: spread them over the difficulties.
        for (size_t b = 1; b < pools.size(); ++b) {
            if (pools[b].size() < pools[band].size()) band = b;
        }
    } else {
        band = static_cast<size_t>(bands.DifficultyOf(pick.rate) - 1);
    }
    if (pools[band].size() < demand) pools[band].push_back(pick);
    return std::all_of(pools.begin(), pools.end(), [&](const auto& pool) { return pool.size() >= demand; });
}

bool Survey::TakeAi(Group& group, const Pick& pick) { return TakeInto(group.aiPools, group.aiDemand, group.bands, pick); }

void Survey::Judge(std::vector<DealBoard>& boards, std::vector<Verdict>& verdicts,
                   const std::function<void(size_t, Verdict&)>& more) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < options.threads; ++t) {
        workers.emplace_back([&, t] {
            for (size_t i = next++; i < boards.size(); i = next++) {
                const auto result = solvers[t].Solve(boards[i]);
                Verdict verdict;
                verdict.undecided = result.verdict == ExactSolver::Verdict::UNDECIDED;
                verdict.clearable = result.verdict == ExactSolver::Verdict::CLEARABLE;
                if (verdict.clearable) verdict.rate = player.WinRate(boards[i], options.plays);
                if (verdict.clearable && more) more(i, verdict);
                verdicts[i] = std::move(verdict);
            }
        });
    }
    for (auto& worker : workers) worker.join();
}

bool Survey::Take(Group& group, const Pick& pick) { return TakeInto(group.pools, group.demand, group.bands, pick); }

void Survey::Progress(const Group& group, size_t index, size_t count, bool done) const {
    size_t held = 0;
    for (const auto& pool : group.pools) held += pool.size();
    for (const auto& pool : group.aiPools) held += pool.size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const uint64_t candidates = group.candidates + group.aiCandidates;
    const uint64_t clearable = group.clearable + group.aiClearable;
    std::fprintf(stderr, "\r[%zu/%zu] %-14s %5zu/%zu seeds, %8llu candidates, %5.1f%% clearable, %6.0f s", index + 1,
                 count, group.shape.c_str(), held, (group.demand + group.aiDemand) * kBands,
                 static_cast<unsigned long long>(candidates),
                 candidates ? 100.0 * static_cast<double>(clearable) / static_cast<double>(candidates) : 0.0, seconds);
    if (done) std::fprintf(stderr, "\n");
}

// ---------------------------------------------------------------- the lists

struct Lists {
    std::vector<std::vector<Entry>> entries;  // per plan
    std::vector<Group> groups;
};

bool LoadLists(Lists& lists) {
    lists.entries.resize(std::size(kLists));
    std::map<std::string, size_t> bySignature;
    for (size_t l = 0; l < std::size(kLists); ++l) {
        const std::string resource = "Data/" + std::string(kLists[l].name);
        const auto loaded = Lumo::Data::StageListLoader::Instance().Load(resource);
        const auto text = platform::Resources::LoadText(resource);
        if (!loaded || !text) {
            std::fprintf(stderr, "lumo-tool seeds: %s does not load: %s\n", resource.c_str(), loaded.error.c_str());
            return false;
        }
        const Json raw = Json::parse(*text, nullptr, false);
        const auto& stages = loaded.list->m_listStage;
        for (size_t i = 0; i < stages.size(); ++i) {
            std::string shape = platform::Format("{0}-{1}", kLists[l].name, i + 1);
            if (raw.is_object() && raw.contains("m_listStage") && raw["m_listStage"].size() > i) {
                shape = raw["m_listStage"][i].value("shape", shape);
            }
            const std::string signature = LayoutSignature(stages[i]);
            auto [it, added] = bySignature.emplace(signature, lists.groups.size());
            if (added) {
                Group group;
                group.signature = signature;
                group.shape = shape;
                group.mode = kLists[l].mode;
                group.stage = static_cast<int32_t>(i + 1);
                lists.groups.push_back(std::move(group));
            }
            Group& group = lists.groups[it->second];
            group.entries.push_back(l);
            (kLists[l].aiFiltered ? group.aiDemand : group.demand) += static_cast<size_t>(kLists[l].perBand);
            lists.entries[l].push_back({l, static_cast<int32_t>(i + 1), shape});
        }
    }
    return true;
}

// The 0th, 10th, ... 100th percentile of a sample.
std::vector<int32_t> Deciles(std::vector<int32_t> sample) {
    std::vector<int32_t> out;
    std::sort(sample.begin(), sample.end());
    for (size_t q = 0; q <= 10 && !sample.empty(); ++q) out.push_back(sample[std::min(sample.size() - 1, q * sample.size() / 10)]);
    return out;
}

OrderedJson Pairs(const std::vector<Pick>& picks) {
    OrderedJson out = OrderedJson::array();
    for (const Pick& pick : picks) out.push_back({pick.seed, pick.rate});
    return out;
}

// One object per line, so a change of seeds shows as a change of lines.
std::string SeedFileText(const ListPlan& plan, const Options& options, const std::vector<Entry>& entries,
                         const std::map<std::string, const Group*>& groupByShape,
                         const std::map<std::pair<size_t, int32_t>, std::array<std::vector<Pick>, kBands>>& picks) {
    std::string text = "{\n  \"generator\": \"lumo-tool seeds\",\n";
    text += "  \"plays\": " + std::to_string(options.plays) + ",\n";
    text += "  \"per_difficulty\": " + std::to_string(plan.perBand) + ",\n  \"layouts\": {\n";
    std::vector<std::string> shapes;
    for (const Entry& entry : entries) {
        if (std::find(shapes.begin(), shapes.end(), entry.shape) == shapes.end()) shapes.push_back(entry.shape);
    }
    for (size_t s = 0; s < shapes.size(); ++s) {
        const Group& group = *groupByShape.at(shapes[s]);
        OrderedJson layout;
        layout["signature"] = group.signature;
        OrderedJson bands = OrderedJson::array();
        for (const auto& band : group.bands.bands) bands.push_back({band.lo, band.hi});
        layout["bands"] = bands;
        layout["sample"] = group.sample.size();
        layout["sample_deciles"] = Deciles(group.sample);
        layout["candidates"] = group.candidates;
        layout["clearable"] = group.clearable;
        if (plan.aiFiltered) {
            layout["ai_candidates"] = group.aiCandidates;
            layout["ai_clearable"] = group.aiClearable;
            layout["ai_measured"] = group.aiMeasured;
        }
        text += "    \"" + shapes[s] + "\": " + layout.dump() + (s + 1 < shapes.size() ? ",\n" : "\n");
    }
    text += "  },\n  \"stages\": [\n";
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto& lists = picks.at({entries[e].list, entries[e].stage});
        OrderedJson stage;
        stage["m_stage"] = entries[e].stage;
        stage["shape"] = entries[e].shape;
        std::vector<Pick> general;
        for (int g = 0; g < plan.general; ++g) {
            for (const auto& list : lists) {
                if (static_cast<size_t>(g) < list.size()) general.push_back(list[static_cast<size_t>(g)]);
            }
        }
        stage["m_seeds"] = Pairs(general);
        for (int d = 0; d < kBands; ++d) stage["m_seeds_" + std::to_string(d + 1)] = Pairs(lists[static_cast<size_t>(d)]);
        text += "    " + stage.dump() + (e + 1 < entries.size() ? ",\n" : "\n");
    }
    text += "  ]\n}\n";
    return text;
}

using Picks = std::map<std::pair<size_t, int32_t>, std::array<std::vector<Pick>, kBands>>;  // (list, stage) -> lists

// Each entry takes the next seeds of its layout's pools (the battle list's
// entries those of the AI pools), so no two entries share a seed.
Picks AssignPicks(const Lists& lists, std::map<std::string, const Group*>& groupByShape) {
    Picks picks;
    for (const Group& group : lists.groups) {
        std::array<size_t, kBands> cursor{};
        std::array<size_t, kBands> aiCursor{};
        for (size_t l = 0; l < lists.entries.size(); ++l) {
            for (const Entry& entry : lists.entries[l]) {
                if (LayoutSignature(Lumo::Data::StageListLoader::Instance()
                                        .Load("Data/" + std::string(kLists[l].name))
                                        .list->m_listStage[static_cast<size_t>(entry.stage - 1)]) != group.signature) {
                    continue;
                }
                groupByShape.emplace(entry.shape, &group);
                auto& mine = picks[{l, entry.stage}];
                for (size_t d = 0; d < kBands; ++d) {
                    const auto& pool = kLists[l].aiFiltered ? group.aiPools[d] : group.pools[d];
                    size_t& at = kLists[l].aiFiltered ? aiCursor[d] : cursor[d];
                    const auto take = static_cast<size_t>(kLists[l].perBand);
                    mine[d].assign(pool.begin() + static_cast<std::ptrdiff_t>(at),
                                   pool.begin() + static_cast<std::ptrdiff_t>(at + take));
                    at += take;
                }
            }
        }
    }
    return picks;
}

bool WriteSeedFiles(const Lists& lists, const Options& options, const std::filesystem::path& folder, const Picks& picks,
                    const std::map<std::string, const Group*>& groupByShape) {
    for (size_t l = 0; l < std::size(kLists); ++l) {
        const auto path = folder / (std::string(kLists[l].name) + ".json");
        if (!platform::storage::WriteFileAtomic(path, SeedFileText(kLists[l], options, lists.entries[l], groupByShape, picks))) {
            std::fprintf(stderr, "lumo-tool seeds: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return true;
}

// The AI's share over the battle list just written, from the measures that kept its seeds.
void PrintAiSummary(const Lists& lists, const Picks& picks) {
    std::vector<AiShareRow> rows;
    for (size_t l = 0; l < std::size(kLists); ++l) {
        if (!kLists[l].aiFiltered) continue;
        for (const Entry& entry : lists.entries[l]) {
            const auto& lists = picks.at({l, entry.stage});
            for (int32_t d = 1; d <= kBands; ++d) {
                AiShareRow row;
                row.stage = entry.stage;
                row.shape = entry.shape;
                row.list = d;
                for (const Pick& pick : lists[static_cast<size_t>(d - 1)]) AddAiMeasure(row, pick.ai, true);
                rows.push_back(std::move(row));
            }
        }
    }
    if (!rows.empty()) PrintAiShare(rows, "1..20", true);
}

void PrintSummary(const Lists& lists) {
    std::printf("\n| layout | clearable | win-rate deciles of the sample | bands 1..6 (%%) |\n|---|---|---|---|\n");
    for (const Group& group : lists.groups) {
        std::string deciles;
        for (int32_t decile : Deciles(group.sample)) {
            if (!deciles.empty()) deciles += ' ';
            deciles += std::to_string(decile);
        }
        std::string bands;
        for (const auto& band : group.bands.bands) bands += platform::Format("{0}{1}-{2}", bands.empty() ? "" : ", ", band.lo, band.hi);
        std::printf("| %s | %.1f %% of %llu | %s | %s |\n", group.shape.c_str(),
                    100.0 * static_cast<double>(group.clearable) / static_cast<double>(std::max<uint64_t>(1, group.candidates)),
                    static_cast<unsigned long long>(group.candidates), deciles.c_str(), bands.c_str());
    }
}

// Runs the stage-list generator, which merges the seed files into the assets.
bool Regenerate(const std::filesystem::path& root) {
    const std::string script = (root / "tools" / "stages" / "gen_stages.py").string();
    std::string program = "python3";
    std::vector<char*> argv{program.data(), const_cast<char*>(script.c_str()), nullptr};
    std::fflush(stdout);  // our lines before the generator's
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "lumo-tool seeds: cannot start python3; run %s yourself\n", script.c_str());
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "lumo-tool seeds: %s failed\n", script.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: lumo-tool seeds [--threads N] [--plays N] [--no-regenerate]\n"
                 "       lumo-tool seeds --ai-share [--threads N] [--ai-seeds FIRST..LAST]\n");
    return 2;
}

}  // namespace

int RunSeeds(Args args) {
    if (std::find(args.begin(), args.end(), "--ai-share") != args.end()) return RunAiShare(args);
    const auto options = ParseOptions(args);
    if (!options) return Usage();
    // Layouts are read from, and seeds written into, the same source tree.
    const std::filesystem::path assets = LUMO_DEFAULT_ASSETS_DIR;
    const std::filesystem::path root = assets.parent_path();
    platform::Resources::SetRoot(assets);
    UseAssetStageLists();

    Lists lists;
    if (!LoadLists(lists)) return 1;
    std::fprintf(stderr, "%zu layouts over %zu lists, %d plays per deal, %u threads\n", lists.groups.size(),
                 std::size(kLists), options->plays, options->threads);
    AiPlan ai{BattlePairing::FromConfig(ConfiguredBattle()), ConfiguredThinkTimes()};
    // Searches stopped at the node cap log a line each.
    platform::log::SetSink([](platform::log::Level, std::string_view) {});
    Survey survey(*options, ai);
    for (size_t g = 0; g < lists.groups.size(); ++g) {
        if (!survey.Run(lists.groups[g], g, lists.groups.size())) return 1;
    }
    platform::log::SetSink({});
    std::map<std::string, const Group*> groupByShape;
    const Picks picks = AssignPicks(lists, groupByShape);
    if (!WriteSeedFiles(lists, *options, root / "tools" / "stages" / "seeds", picks, groupByShape)) return 1;
    PrintSummary(lists);
    PrintAiSummary(lists, picks);
    if (options->regenerate && !Regenerate(root)) return 1;
    return 0;
}

}  // namespace lumo_tool
