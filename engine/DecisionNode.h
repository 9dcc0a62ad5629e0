#pragma once
// One node of the AI solver's search tree: the move that leads into it and
// the child moves, in the order in which they are tried.

#include <optional>
#include <vector>

#include "engine/CardActionInfo.h"
#include "engine/SeedRnd.h"
#include "engine/SolverRecords.h"

struct AIAction {
    ActionType actionType = ActionType::NONE;
    std::optional<SolverCard> targetCard;  // the card played; none for a draw and the root
};

struct DecisionNode {
    DecisionNode(ActionType type, std::optional<SolverCard> card) : currentAction{type, std::move(card)} {}

    // For i = 0 .. n-1 swaps child i with child random.Range(i, n).
    void ShuffleDecisions(SeedRnd& random);

    AIAction currentAction;
    std::vector<DecisionNode> listAvailableDecisions;
    int indexLastVisit = -1;  // kept with the node; the search does not use it
};
