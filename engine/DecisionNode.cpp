/*
 * A Fisher-Yates shuffle: position i draws from the children not yet placed, so each step settles
 * one position.
 */
#include "engine/DecisionNode.h"

#include <utility>

void DecisionNode::ShuffleDecisions(SeedRnd& random) {
    const auto n = static_cast<int32_t>(listAvailableDecisions.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = random.Range(i, n);
        std::swap(listAvailableDecisions[static_cast<size_t>(i)], listAvailableDecisions[static_cast<size_t>(j)]);
    }
}
