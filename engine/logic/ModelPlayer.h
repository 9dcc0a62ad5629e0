#pragma once
// A model player for measuring how hard a deal is. It sees what a person
// sees: the face-up board cards, the waste's top card, how many stock cards
// are left, and the cards that have already shown their face. It always
// plays when it can; among the cards it can play it takes the one that
// starts the best run through the face-up cards (longer, turning over more
// cards, ending on a rank with more unseen neighbours), with a little noise
// and an occasional random pick. It draws only when nothing can be played.
//
// Every play is seeded from the deal's cards, so a deal's win rate is the
// same on every run, and two seeds that deal the same cards get the same rate.

#include <cstdint>

#include "engine/logic/DealBoard.h"

namespace Lumo::Logic {

class ModelPlayer {
public:
    struct Policy {
        double randomPick = 0.08;  // share of decisions taken at random
        double noise = 3.0;        // score noise, in the units below
        int runWeight = 8;         // per card of the run
        int revealWeight = 3;      // per card the run turns face up
        int lookaheadNodes = 400;  // budget of the run search per decision
    };

    ModelPlayer() = default;
    explicit ModelPlayer(Policy policy) : policy(policy) {}

    // One play; true when it clears the board.
    bool Play(const DealBoard& board, uint64_t playSeed) const;

    // Percent of `plays` plays that clear the board, rounded to the nearest
    // whole percent. Play i is seeded from DealKey(board) and i.
    int32_t WinRate(const DealBoard& board, int32_t plays) const;

    // A hash of the layout and the cards where they lie.
    static uint64_t DealKey(const DealBoard& board);

private:
    Policy policy;
};

}  // namespace Lumo::Logic
