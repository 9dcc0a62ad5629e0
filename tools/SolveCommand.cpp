// lumo-tool solve MODE STAGE DIFFICULTY SEED|FIRST..LAST|--seeds FILE [AISEED]
//
// A range or a file prints one JSON line per seed in place of the text:
// the deal's "Seed", "Stage", "MapID" and "Win", the AI's "ai" verdict and
// the exact solver's "exact" verdict.
//
// Deals the stage as the game does and prints the AI opponents' path (the
// solver the battles use, with its think times) and the exact solver's
// verdict with a clearing path. AISEED defaults to 1 so that runs repeat;
// 0 seeds the AI from the clock, as the battles do. Think times come from the
// "Battle" section of the built-in "config" asset when it has one.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/AiThinkTimes.h"
#include "engine/SolutionFinder.h"
#include "engine/data/DataCard.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "engine/SequenceID.h"
#include "engine/logic/LogicManager.h"
#include "tools/BattleSettings.h"
#include "tools/SeedArgs.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

using Json = nlohmann::json;

// The whole word has to be the number. from_chars skips no spaces and takes no plus sign, and it
// stops at the first character it can't use, so "12x" leaves ptr short of the end and is refused.
// An empty word or a value too large for int sets ec and is refused as well; "-3" is accepted.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Returns the exit code, so that a caller can write "return Fail(...)". 2 means bad arguments, as
// distinct from the 1 that RunSolve returns when a deal fails.
int Fail(const std::string& message) {
    std::fprintf(stderr, "lumo-tool solve: %s\nusage: lumo-tool solve MODE STAGE DIFFICULTY SEED|FIRST..LAST|--seeds FILE [AISEED]\n",
                 message.c_str());
    return 2;
}

// Wild is settled before the number is looked at. For other kinds the bare number stands in when
// Info has no text. Missing fields read as 0, so the empty object that callers pass for an unknown
// card id is accepted too.
std::string CardText(const Json& card) {
    const int kind = card.value("CardKind", 0);
    const int no = card.value("CardNo", 0);
    if (kind == Lumo::ToInt(Lumo::CARD_KIND::WILD)) return "wild";
    const std::string text = Lumo::Data::DataCard::Info(static_cast<Lumo::CARD_KIND>(kind), no);
    return text.empty() ? std::to_string(no) : text;
}

// Card objects of the deal by card id, for printing moves.
Json CardsById(const Json& document) {
    Json byId = Json::object();
    for (const char* list : {"PlayCard", "HandCard"}) {
        // JSON object keys are strings, so lookups must build the key with the same to_string
        // call. Both lists must be present, because indexing a const Json does not create a
        // missing one. An id found in both ends up with its HandCard entry, which is read second.
        for (const Json& card : document[list]) byId[std::to_string(card.value("CardID", 0))] = card;
    }
    return byId;
}

// Fixed tokens for the JSON lines, kept apart from the sentences of OutcomeText so that rewording
// the printed text leaves the batch output unchanged.
const char* OutcomeName(SolutionFinder::Outcome outcome) {
    switch (outcome) {
        case SolutionFinder::Outcome::CLEARED: return "cleared";
        case SolutionFinder::Outcome::NODE_LIMIT: return "node_limit";
        case SolutionFinder::Outcome::NO_PATH: return "no_path";
        case SolutionFinder::Outcome::INVALID_DEAL: return "invalid_deal";
        default: return "not_run";
    }
}

const char* OutcomeText(SolutionFinder::Outcome outcome) {
    switch (outcome) {
        case SolutionFinder::Outcome::CLEARED: return "clears the board";
        case SolutionFinder::Outcome::NODE_LIMIT: return "stopped at the node limit; the path does not clear the board";
        case SolutionFinder::Outcome::NO_PATH: return "no path clears the board";
        case SolutionFinder::Outcome::INVALID_DEAL: return "not a deal";
        default: return "not run";
    }
}

void PrintAiPath(const Json& document, int difficulty, int aiSeed) {
    AiThinkTimes times = ConfiguredThinkTimes();
    const bool configured = !times.aiDifficult.empty();
    // With nothing configured, the finder still gets one entry, for the requested difficulty with
    // both times zero. The flag is taken before this push, since afterwards the list is no longer
    // empty and the summary line could not tell the difference.
    if (!configured) times.aiDifficult.push_back({difficulty, 0.0f, 0.0f});
    SolutionFinder finder(document, times);
    const auto path = finder.FindSolution(difficulty, aiSeed);
    // The outcome, node count and remaining stock are read from the finder after FindSolution has
    // run. The seed comes from UsedSeed and not from the argument, so a run started with AISEED 0
    // shows the seed to pass for a repeat.
    std::printf("AI path (seed %d): %s; %zu moves, %d nodes, %d stock cards left%s\n", finder.UsedSeed(),
                OutcomeText(finder.LastOutcome()), path.size(), finder.NodesEntered(), finder.GetRemainStockCount(),
                configured ? "" : "; no think times configured");
    const Json cards = CardsById(document);
    for (size_t i = 0; i < path.size(); ++i) {
        const AiCardActionInfo& move = path[i];
        if (move.type == static_cast<int32_t>(ActionType::STOCK_TOUCH)) {
            std::printf("  %3zu  draw                       after %.2f s\n", i + 1, move.idleSec);
        } else {
            // value() returns a copy, which the const reference keeps alive for this iteration. An
            // id missing from the deal gives an empty object, and the slot then prints as 0.
            const Json& card = cards.value(std::to_string(move.cardID), Json::object());
            std::printf("  %3zu  play %-5s card %-4d slot %-3d after %.2f s\n", i + 1, CardText(card).c_str(), move.cardID,
                        card.value("SlotID", 0), move.idleSec);
        }
    }
}

void PrintExactPath(const Json& document) {
    std::string error;
    // A document the board can't be built from prints the reason and ends this section. The exit
    // code is not affected.
    const auto board = Lumo::Logic::DealBoard::FromDocument(document, &error);
    if (!board) {
        std::printf("exact solver: %s\n", error.c_str());
        return;
    }
    Lumo::Logic::ExactSolver solver;
    const auto result = solver.Solve(*board);
    using Verdict = Lumo::Logic::ExactSolver::Verdict;
    // Whatever is neither of the two proven verdicts counts as undecided; the reason, when there
    // is one, is appended to the summary.
    const char* verdict = result.verdict == Verdict::CLEARABLE     ? "clearable"
                          : result.verdict == Verdict::UNCLEARABLE ? "cannot be cleared"
                                                                   : "undecided";
    std::printf("exact solver: %s; %llu states%s%s\n", verdict, static_cast<unsigned long long>(result.states),
                result.reason.empty() ? "" : "; ", result.reason.c_str());
    const Json cards = CardsById(document);
    for (size_t i = 0; i < result.path.size(); ++i) {
        const auto& move = result.path[i];
        // Looked up before the branch because draws name their card here too, unlike in the AI
        // path.
        const std::string card = CardText(cards.value(std::to_string(move.cardId), Json::object()));
        if (move.draw) {
            std::printf("  %3zu  draw (%s)\n", i + 1, card.c_str());
        } else {
            std::printf("  %3zu  play %-5s card %-4d slot %d\n", i + 1, card.c_str(), move.cardId, move.slotId);
        }
    }
}

// One seed's verdicts as one JSON line.
Json SolveLine(const Json& document, const AiThinkTimes& times, int difficulty, int aiSeed) {
    // A document without "ret" gets -1 and so counts as a failed deal, while the other missing
    // fields read as 0.
    Json line = {{"Seed", document.value("Seed", 0)},   {"Stage", document.value("Stage", 0)},
                 {"MapID", document.value("MapID", 0)}, {"Win", document.value("Win", 0)},
                 {"ret", document.value("ret", -1)}};
    // A failed deal keeps just these five fields: neither solver runs, and the line has no "ai" or
    // "exact" key for a reader to find.
    if (line["ret"] != 0) return line;
    SolutionFinder finder(document, times);
    const auto path = finder.FindSolution(difficulty, aiSeed);
    line["ai"] = {{"seed", finder.UsedSeed()},          {"outcome", OutcomeName(finder.LastOutcome())},
                  {"moves", path.size()},               {"nodes", finder.NodesEntered()},
                  {"stock_left", finder.GetRemainStockCount()}};
    std::string error;
    const auto board = Lumo::Logic::DealBoard::FromDocument(document, &error);
    if (!board) {
        // The AI's result is already in the line and stays there; this form of "exact" has a
        // reason but no "states" or "moves".
        line["exact"] = {{"verdict", "invalid"}, {"reason", error}};
        return line;
    }
    Lumo::Logic::ExactSolver solver;
    const auto result = solver.Solve(*board);
    using Verdict = Lumo::Logic::ExactSolver::Verdict;
    line["exact"] = {{"verdict", result.verdict == Verdict::CLEARABLE     ? "clearable"
                                 : result.verdict == Verdict::UNCLEARABLE ? "unclearable"
                                                                          : "undecided"},
                     {"states", result.states},
                     {"moves", result.path.size()}};
    return line;
}

}  // namespace

// Arguments are checked in full before anything is dealt. The exit code tells whether the deals
// succeeded, not what the solvers found: a board that can't be cleared still returns 0.
int RunSolve(Args args) {
    if (args.size() < 4 || args.size() > 6) return Fail("expects four to six arguments");
    const auto mode = ParseMode(args[0]);
    if (!mode) return Fail("MODE must be 0-5 or one of SIMUL, WINNING, LEVEL, DAILY, TUTORIAL, BATTLE");
    const auto stage = Number(args[1]);
    const auto difficulty = Number(args[2]);
    if (!stage || !difficulty) return Fail("STAGE and DIFFICULTY must be whole numbers");
    // The seed words: "--seeds FILE" or one word; AISEED may follow.
    const size_t seedWords = args[3] == "--seeds" ? 2 : 1;
    // One seed word allows 4 or 5 arguments, "--seeds FILE" allows 5 or 6. This catches what the
    // first count lets through: a plain seed followed by two more words, or "--seeds" with no
    // file, for which the subspan below would reach past the end.
    if (args.size() < 3 + seedWords || args.size() > 4 + seedWords) return Fail("expects the seeds and at most an AISEED");
    std::string error;
    const auto seeds = ParseSeeds(args.subspan(3, seedWords), &error);
    if (!seeds) return Fail(error);
    // AISEED sits right after the seed words, at index 4 or 5. The default is a filled optional,
    // so an empty one can only mean a word that failed to parse.
    const auto aiSeed = args.size() == 4 + seedWords ? Number(args[3 + seedWords]) : std::optional<int>(1);
    if (!aiSeed) return Fail("AISEED must be a whole number");

    UseAssetStageLists();
    auto& manager = Lumo::Logic::LogicManager::Instance();
    if (seeds->batch) {
        const AiThinkTimes configured = ConfiguredThinkTimes();
        AiThinkTimes times = configured;
        // The same zero-time fallback as in PrintAiPath, made once here and shared by the whole
        // batch.
        if (times.aiDifficult.empty()) times.aiDifficult.push_back({*difficulty, 0.0f, 0.0f});
        bool allDealt = true;
        seeds->ForEach([&](int32_t seed) {
            // Restarts the shared sequence before each deal, so that a seed's result does not
            // depend on how many seeds ran ahead of it.
            Lumo::SequenceID::Instance().Init();
            Json line;
            // The callback fills a local that is read right after the call, so it has to run
            // before RequestInit returns.
            manager.RequestInit(*mode, *stage, *difficulty, seed,
                                [&](const Json& document) { line = SolveLine(document, times, *difficulty, *aiSeed); });
            // A failed seed still prints its line and the batch goes on; the failure shows in the
            // final exit code.
            if (line.value("ret", -1) != 0) allDealt = false;
            std::printf("%s\n", line.dump().c_str());
        });
        return allDealt ? 0 : 1;
    }

    Json document;
    // Outside batch mode one seed is dealt, the first listed, so the list must not be empty here.
    // The document is copied out of the callback because both printers below use it.
    manager.RequestInit(*mode, *stage, *difficulty, seeds->listed.front(), [&](const Json& answer) { document = answer; });
    if (document.value("ret", -1) != 0) {
        std::fprintf(stderr, "lumo-tool solve: the deal failed (ret %d)\n", document.value("ret", -1));
        return 1;
    }
    std::printf("deal: stage %d, map %d, seed %d, win rate %d%%, %zu board cards, %zu stock cards\n",
                document.value("Stage", 0), document.value("MapID", 0), document.value("Seed", 0),
                document.value("Win", 0), document["PlayCard"].size(), document["HandCard"].size());
    PrintAiPath(document, *difficulty, *aiSeed);
    PrintExactPath(document);
    return 0;
}

}  // namespace lumo_tool
