#pragma once
// Small hand-made deals for the solver tests: a deal document from a list of
// slots (rank, suit, covering slots, or empty) and a stock listed from the
// opening card down, plus the play rule checked move by move.

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/CardActionInfo.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"

namespace solver_test {

using Json = nlohmann::json;

constexpr int WILD_KIND = 15;

struct TinySlot {
    TinySlot(int id, int rank, std::vector<int> covers = {}, int kind = 1, bool empty = false)
        : id(id), rank(rank), covers(std::move(covers)), kind(kind), empty(empty) {}

    int id;
    int rank;                 // 1..13
    std::vector<int> covers;  // ids of the slots lying over this one
    int kind;                 // suit bits; 15 for a wild card
    bool empty;               // the slot received no card
};

struct TinyCard {
    TinyCard(int rank, int kind = 1) : rank(rank), kind(kind) {}  // NOLINT: {5} reads as a card of rank 5

    int rank;
    int kind;
};

// A deal document as the engine answers it: "Slot" for every slot,
// "PlayCard" for the slots holding a card (face up and playable exactly
// when nothing covers them), "HandCard" from the bottom up, so that
// stockFromTop[0] is the opening card. Board card ids are the slot ids;
// stock card ids are 100 + the position from the top.
Json DealDocument(const std::vector<TinySlot>& slots, const std::vector<TinyCard>& stockFromTop);

// One move for the engine: a draw, or a play of the card in a slot.
struct PlayMove {
    bool draw = false;
    int slotId = 0;
};
std::vector<PlayMove> Moves(const std::vector<AiCardActionInfo>& path, const Json& document);
std::vector<PlayMove> Moves(const std::vector<Lumo::Logic::ExactSolver::Move>& path);

struct Replay {
    bool accepted = false;  // the engine took every move
    bool cleared = false;   // the last play cleared the board
};
// Plays the moves on the stage of the last deal through the engine's command
// protocol, after the game's opening draw, and stops at the first refusal.
Replay ReplayOnEngine(const std::vector<PlayMove>& moves);

}  // namespace solver_test
