// The exact solver: verdicts on tiny layouts with known answers and against
// a plain exhaustive search, clearing paths that keep the rules, memory
// limits, the board read from a document and from a stage, and agreement
// with the AI solver and the engine on real deals.

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "EngineTestSupport.h"
#include "SolverTestSupport.h"
#include "engine/SolutionFinder.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "engine/logic/LogicManager.h"

using Lumo::Logic::DealBoard;
using Lumo::Logic::ExactSolver;
using solver_test::DealDocument;
using solver_test::Json;
using solver_test::TinyCard;
using solver_test::TinySlot;
using solver_test::WILD_KIND;

namespace {

using Verdict = ExactSolver::Verdict;

// A board that fails to load is recorded as a failure and replaced by an empty one, so the caller
// gets an object it can use.
DealBoard Board(const std::vector<TinySlot>& slots, const std::vector<TinyCard>& stock) {
    std::string error;
    auto board = DealBoard::FromDocument(DealDocument(slots, stock), &error);
    EXPECT_TRUE(board) << error;
    return board ? *board : DealBoard{};
}

// The rules, one position at a time, without memory or shortcuts.
class Rules {
public:
    // Keeps a reference, so the board has to outlive this object; a temporary board would leave it
    // dangling.
    explicit Rules(const DealBoard& board) : board(board) {
        for (size_t i = 0; i < board.slots.size(); ++i) {
            if (!board.slots[i].present) initial |= uint64_t{1} << i;
        }
        // One bit for each slot: 3 slots give 7. Shifting a 64-bit value by 64 is undefined, so a
        // board of 64 slots is handled apart.
        full = board.slots.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << board.slots.size()) - 1;
    }

    bool Playable(uint64_t removed, size_t i) const {
        const auto& slot = board.slots[i];
        if (removed & (uint64_t{1} << i)) return false;
        if (slot.touch) return true;
        // The slot opens when no covering card is left: with covers 6 and only bit 1 removed, 6 &
        // ~2 = 4 and it stays shut. Until a first card has been played, no slot without touch
        // opens, not even one whose covering slots were empty from the start.
        return removed != initial && (slot.covers & ~removed) == 0;
    }

    // Every sequence of moves from the opening draw on.
    bool Clearable() const {
        if (initial == full) return true;
        if (board.stock.empty()) return false;
        // The opening draw has turned stock[0], so one card counts as drawn and the next draw
        // reads stock[1].
        return Search(initial, 1, board.stock[0].rank);
    }

    // True when the moves are legal and leave the board empty.
    bool Clears(const std::vector<ExactSolver::Move>& path) const {
        if (board.stock.empty()) return false;
        uint64_t removed = initial;
        size_t drawn = 1;
        int top = board.stock[0].rank;
        for (const auto& move : path) {
            if (move.draw) {
                if (drawn >= board.stock.size()) return false;
                top = board.stock[drawn++].rank;
                continue;
            }
            const auto i = static_cast<size_t>(move.slot);
            if (!Playable(removed, i) || !DealBoard::Matches(board.slots[i].card.rank, top)) return false;
            removed |= uint64_t{1} << i;
            top = board.slots[i].card.rank;
        }
        return removed == full;
    }

    uint64_t full = 0;
    uint64_t initial = 0;

private:
    // Depth-first search over plays, with the draw tried last. Each step removes a slot or uses a
    // stock card, so it ends, but positions reached by several orders are searched again, which
    // makes it fit for tiny boards only.
    bool Search(uint64_t removed, size_t drawn, int top) const {
        if (removed == full) return true;
        for (size_t i = 0; i < board.slots.size(); ++i) {
            if (Playable(removed, i) && DealBoard::Matches(board.slots[i].card.rank, top) &&
                Search(removed | uint64_t{1} << i, drawn, board.slots[i].card.rank)) {
                return true;
            }
        }
        return drawn < board.stock.size() && Search(removed, drawn + 1, board.stock[drawn].rank);
    }

    const DealBoard& board;
};

// Gives ranks alone and leaves the kind at its default; the first rank is the opening waste card.
std::vector<TinyCard> Stock(std::initializer_list<int> ranksFromTop) {
    std::vector<TinyCard> out;
    for (int rank : ranksFromTop) out.push_back({rank});
    return out;
}

struct KnownCase {
    const char* name;
    std::vector<TinySlot> slots;
    std::vector<TinyCard> stock;
    Verdict expected;
};

// A random tiny deal: up to 8 slots, each covered by some later ones, ranks
// from a narrow window so that plays are common, the odd wild card or empty slot.
DealBoard RandomTinyBoard(std::mt19937& random) {
    std::uniform_int_distribution<int> slotCount(2, 8), stockCount(1, 5), window(1, 13), offset(0, 4), percent(0, 99);
    const int n = slotCount(random);
    const int base = window(random);
    // Picks from five neighbouring ranks and wraps past the king: base 12 with offset 4 gives (12
    // + 4 - 1) % 13 + 1 = 3.
    const auto rank = [&] { return (base + offset(random) - 1) % 13 + 1; };
    std::vector<TinySlot> slots;
    for (int id = 1; id <= n; ++id) {
        TinySlot slot{id, rank()};
        // Only slots with higher ids may cover a slot, so covers cannot form a circle that would
        // lock cards for good.
        for (int over = id + 1; over <= n; ++over) {
            if (percent(random) < 30) slot.covers.push_back(over);
        }
        if (percent(random) < 4) slot.kind = WILD_KIND;
        if (percent(random) < 5) slot.empty = true;
        slots.push_back(slot);
    }
    std::vector<TinyCard> stock;
    // Braces evaluate from left to right, so the rank is drawn before the kind and a seed gives
    // the same cards.
    for (int i = stockCount(random); i > 0; --i) stock.push_back({rank(), percent(random) < 4 ? WILD_KIND : 1});
    return Board(slots, stock);
}

}  // namespace

TEST(ExactSolver, KnownTinyLayouts) {
    // The covers list names the slots lying on top of a slot. Where the order matters, 4 on 5
    // frees the 3, which goes on the 4; the draws 2 and 7 then bring a place for the 6. Playing 6
    // first strands the 4, as neither 6, 2 nor 7 is its neighbour. In the case of three twos, each
    // needs its own neighbour beneath it, and the stock has only two aces.
    const KnownCase cases[] = {
        {"an empty board is clear", {{1, 5, {}, 1, true}}, Stock({3}), Verdict::CLEARABLE},
        {"one card on its neighbour", {{1, 6}}, Stock({5}), Verdict::CLEARABLE},
        {"king on ace wraps around", {{1, 13}}, Stock({1}), Verdict::CLEARABLE},
        {"ace on king wraps around", {{1, 1}}, Stock({13}), Verdict::CLEARABLE},
        {"queen on ace does not", {{1, 12}}, Stock({1}), Verdict::UNCLEARABLE},
        {"same rank does not", {{1, 5}}, Stock({5}), Verdict::UNCLEARABLE},
        {"a draw brings the neighbour", {{1, 9}}, Stock({5, 3, 8}), Verdict::CLEARABLE},
        {"without a stock nothing is played", {{1, 9}}, {}, Verdict::UNCLEARABLE},
        {"a covered card opens after its cover", {{1, 3, {2}}, {2, 4}}, Stock({5}), Verdict::CLEARABLE},
        {"a covered card cannot be played first", {{1, 4, {2}}, {2, 7}}, Stock({5, 6}), Verdict::UNCLEARABLE},
        {"a wild board card takes any waste", {{1, 9, {}, WILD_KIND}}, Stock({2}), Verdict::CLEARABLE},
        {"a wild stock card takes any board card", {{1, 9}}, {{2}, {5, WILD_KIND}}, Verdict::CLEARABLE},
        {"a wild waste card takes one card, not the next", {{1, 9}, {2, 3}}, {{5, WILD_KIND}, {12}},
         Verdict::UNCLEARABLE},
        {"a rank with no neighbour anywhere stays", {{1, 4}, {2, 9}}, Stock({5, 3}), Verdict::UNCLEARABLE},
        {"the order of two plays matters", {{1, 4}, {2, 6}, {3, 3, {1}}}, Stock({5, 2, 7}), Verdict::CLEARABLE},
        {"an empty covering slot counts as empty", {{1, 0, {}, 1, true}, {2, 5, {1}}, {3, 4}}, Stock({3}),
         Verdict::CLEARABLE},
        {"a card under an empty slot waits for a first play", {{1, 0, {}, 1, true}, {2, 5, {1}}}, Stock({4}),
         Verdict::UNCLEARABLE},
        {"too many runs for the stock", {{1, 2}, {2, 2}, {3, 2}}, Stock({1, 1, 8}), Verdict::UNCLEARABLE},
        {"two equal free cards, one tried", {{1, 4}, {2, 4}, {3, 5, {}}}, Stock({3, 3}), Verdict::CLEARABLE},
    };
    // One solver serves all cases, so results left over from one board would show up in the next.
    ExactSolver solver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DealBoard board = Board(c.slots, c.stock);
        const Rules rules(board);
        const auto result = solver.Solve(board);
        EXPECT_EQ(result.verdict, c.expected);
        EXPECT_EQ(rules.Clearable(), c.expected == Verdict::CLEARABLE);
        if (result.verdict == Verdict::CLEARABLE) {
            EXPECT_TRUE(rules.Clears(result.path));
        }
    }
}

TEST(ExactSolver, AgreesWithExhaustiveSearchOnRandomTinyLayouts) {
    // The fixed seed repeats the same deals with the same standard library; the distributions may
    // give other numbers with another one.
    std::mt19937 random(20240611);
    ExactSolver solver;
    int clearable = 0;
    const int deals = 3000;
    for (int i = 0; i < deals; ++i) {
        const DealBoard board = RandomTinyBoard(random);
        const Rules rules(board);
        const auto result = solver.Solve(board);
        SCOPED_TRACE("deal " + std::to_string(i));
        // Must come first, since the comparison below would count an undecided result as not
        // clearable.
        ASSERT_NE(result.verdict, Verdict::UNDECIDED) << result.reason;
        ASSERT_EQ(result.verdict == Verdict::CLEARABLE, rules.Clearable());
        if (result.verdict == Verdict::CLEARABLE) {
            ASSERT_TRUE(rules.Clears(result.path));
            ++clearable;
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(clearable, deals / 5);
    EXPECT_LT(clearable, deals * 4 / 5);
}

TEST(ExactSolver, ALayoutBeyondTheLimitsIsUndecided) {
    ExactSolver::Limits limits;
    // The 2, 3, 4 and 5 can be played in order on the 1, so the limit, not the deal, is what keeps
    // the solver from a verdict.
    limits.maxMasks = 4;
    ExactSolver solver(limits);
    const auto result = solver.Solve(Board({{1, 2}, {2, 3}, {3, 4}, {4, 5}}, Stock({1})));
    EXPECT_EQ(result.verdict, Verdict::UNDECIDED);
    EXPECT_FALSE(result.reason.empty());
}

TEST(ExactSolver, RefusesStacksAndFailedDeals) {
    std::string error;
    Json deal = DealDocument({{1, 2}}, Stock({1}));
    // Nests a copy of the card beneath itself, which makes the slot a stack; the reader has to
    // refuse it and say why.
    deal["PlayCard"][0]["Child"] = Json::array({deal["PlayCard"][0]});
    EXPECT_FALSE(DealBoard::FromDocument(deal, &error));
    EXPECT_NE(error.find("stacks"), std::string::npos);
    EXPECT_FALSE(DealBoard::FromDocument(Json{{"ret", 2}}, &error));
}

// The board read from the document equals the one read from the dealt stage,
// for a layout of every list.
TEST(ExactSolver, DocumentAndStageGiveTheSameBoard) {
    engine_test::StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    const std::pair<Lumo::GAME_MODE, int> deals[] = {{Lumo::GAME_MODE::WINNING, 1}, {Lumo::GAME_MODE::LEVEL, 21},
                                                     {Lumo::GAME_MODE::LEVEL, 30},  {Lumo::GAME_MODE::DAILY, 12},
                                                     {Lumo::GAME_MODE::TUTORIAL, 1}, {Lumo::GAME_MODE::BATTLE, 3}};
    for (const auto& [mode, stage] : deals) {
        SCOPED_TRACE("mode " + std::to_string(Lumo::ToInt(mode)) + ", stage " + std::to_string(stage));
        const Json document = engine_test::Deal(mode, stage, 1, 4242);
        const auto fromDocument = DealBoard::FromDocument(document);
        // Reads the stage that the Deal just above left in the manager, so no other deal may come
        // between.
        const auto fromStage = DealBoard::FromStage(*Lumo::Logic::LogicManager::Instance().Stage());
        ASSERT_TRUE(fromDocument && fromStage);
        EXPECT_TRUE(*fromDocument == *fromStage);
        // Guards against two boards that are equal because nothing was read.
        EXPECT_FALSE(fromStage->stock.empty());
    }
}

// Wherever the AI solver clears a battle deal, the exact solver says it can
// be cleared, and its own path, played through the engine, clears it too.
TEST(ExactSolver, AgreesWithTheAiSolverAndItsPathsClearOnTheEngine) {
    engine_test::StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    engine_test::LogCapture log;  // searches stopped at the cap log the threshold
    ExactSolver solver;
    int bothClear = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        for (int seed = 100; seed < 108; ++seed) {
            SCOPED_TRACE("battle stage " + std::to_string(stage) + ", seed " + std::to_string(seed));
            const Json deal = engine_test::Deal(Lumo::GAME_MODE::BATTLE, stage, 1, seed);
            const auto board = DealBoard::FromDocument(deal);
            ASSERT_TRUE(board);
            const auto exact = solver.Solve(*board);
            ASSERT_NE(exact.verdict, Verdict::UNDECIDED);
            SolutionFinder finder(deal, AiThinkTimes{{{1, 1.0f, 2.0f}}});
            finder.FindSolution(1, seed);
            // The check runs one way: a clearing path by the finder proves the deal clearable,
            // while a failed search proves nothing.
            if (finder.PathClearsBoard()) {
                EXPECT_EQ(exact.verdict, Verdict::CLEARABLE);
                ++bothClear;
            }
            if (exact.verdict == Verdict::CLEARABLE) {
                // The replay is given moves and no deal, so it relies on the stage from this
                // round's Deal still being current.
                const auto replay = solver_test::ReplayOnEngine(solver_test::Moves(exact.path));
                EXPECT_TRUE(replay.accepted);
                EXPECT_TRUE(replay.cleared);
            }
        }
    }
    // Without one such deal the comparison with the AI solver would have passed without being
    // tried.
    EXPECT_GT(bothClear, 0);
}
