#pragma once
// Decides whether a deal can be cleared, seeing every card: a depth-first
// search over compact states (which slots are empty, how many stock cards
// are drawn, the rank on the waste) with a visited set sized to the layout.
//
// The slot masks a deal can reach are the layout's removable sets. They are
// enumerated once per layout (ExactSolver::Layout, shareable between
// threads) and numbered, with the plays possible from each, so the search
// needs no hashing and its visited set is a plain bit array of
// sets x stock positions x waste ranks whose size is known before it starts.
// Each move either empties a slot or draws a card, so the states form a
// graph without cycles and a state seen once never needs a second look.
//
// Sound prunes only:
// - a board card whose rank has no neighbour left anywhere (waste top, board,
//   undrawn stock, wild cards) can never be played;
// - of two playable cards of the same rank that lie over no card still on
//   the board, playing either leads to the same futures, so only the first
//   is tried.
//
// A solver keeps its visited set between deals; it is not shared between threads.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/logic/DealBoard.h"

namespace Lumo::Logic {

class ExactSolver {
public:
    enum class Verdict { CLEARABLE, UNCLEARABLE, UNDECIDED };

    struct Move {
        bool draw = false;
        int32_t slot = -1;   // index into the board's slots for a play
        int32_t slotId = 0;  // that slot's id
        int32_t cardId = 0;  // the card played or drawn
        int32_t rank = 0;    // its rank code (DealBoard::WILD for a wild card)
    };

    struct Result {
        Verdict verdict = Verdict::UNDECIDED;
        std::vector<Move> path;  // a clearing path after the opening draw; empty otherwise
        uint64_t states = 0;     // states entered
        std::string reason;      // why the deal is undecided
    };

    // Bounds on memory; a layout beyond them is answered UNDECIDED.
    struct Limits {
        uint64_t maxMasks = uint64_t{1} << 22;        // removable slot sets
        uint64_t maxVisitedBits = uint64_t{1} << 30;  // 128 MiB of visited bits
    };

    // The removable sets of one layout (covers, empty slots, cards playable
    // at the deal) and the plays from each. Immutable once built.
    class Layout {
    public:
        struct Edge {
            uint32_t child;  // the set after the play
            int8_t slot;     // the slot played
        };
        // Nullptr (and the reason) when the layout exceeds the limits.
        static std::shared_ptr<const Layout> Build(const DealBoard& board, const Limits& limits, std::string& reason);
        bool Fits(const DealBoard& board) const;
        uint64_t MaskCount() const { return masks.size(); }

    private:
        friend class ExactSolver;
        size_t slotCount = 0;
        uint64_t fullMask = 0;
        uint64_t initialMask = 0;  // slots empty from the start
        uint64_t touchMask = 0;
        std::vector<uint64_t> covers;
        std::vector<uint64_t> masks;         // set number -> slot mask
        std::vector<uint64_t> coverFree;     // per set: slots still on the board that cover no remaining card
        std::vector<uint32_t> edgeStart;     // per set: its plays, best first
        std::vector<Edge> edges;
    };

    ExactSolver() = default;
    explicit ExactSolver(Limits limits) : limits(limits) {}
    // Uses a layout built elsewhere (shared by the solvers of several threads).
    explicit ExactSolver(std::shared_ptr<const Layout> layout);
    ExactSolver(std::shared_ptr<const Layout> layout, Limits limits);

    Result Solve(const DealBoard& board);

    // The layout last used; nullptr before the first solve.
    const Layout* CurrentLayout() const { return layout.get(); }

private:
    struct Frame {
        uint32_t set;    // removable-set number
        uint32_t k;      // stock cards drawn (the opening card included)
        uint32_t edge;   // the next play to try
        uint8_t top;     // waste rank code
        bool drawTried;
        int8_t taken;    // the move that left this frame: a slot, or -1 for the draw
    };

    bool Prepare(const DealBoard& board, std::string& reason);
    bool Visit(uint32_t set, uint32_t k, int top);
    bool Dead(uint32_t set, uint32_t k, int top);
    bool Redundant(const Frame& frame, int slot) const;

    Limits limits;
    std::shared_ptr<const Layout> layout;
    uint32_t stockSize = 0;

    std::vector<uint64_t> visited;
    std::vector<uint32_t> touchedWords;

    // The deal: rank per slot; undrawn stock cards of each rank from each position.
    std::vector<int32_t> slotRank;
    std::vector<std::array<uint8_t, 16>> stockLeft;
    std::array<int32_t, 16> boardLeft{};
    // Per set, from the board cards alone: run starts each rank needs (4 bits
    // per rank) and the runs of plays needed; runs -1 until worked out.
    struct SetNeeds {
        uint64_t starts = 0;
        int16_t runs = -1;
    };
    std::vector<SetNeeds> setNeeds;
    std::vector<Frame> frames;
};

}  // namespace Lumo::Logic
