#pragma once
// How often the AI opponents' path clears the battle deals: the share of AI
// seeds whose path clears the board within the node cap, per stage entry,
// difficulty list and paired AI difficulty.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/logic/BattleSeedRule.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {

// One difficulty list of one battle entry.
struct AiShareRow {
    int32_t stage = 0;
    std::string shape;
    int32_t list = 0;  // 1..6
    size_t seeds = 0;
    size_t seedsKept = 0;                                // seeds meeting the rule (judged on the rule's AI seeds)
    std::map<int32_t, Lumo::Logic::AiClears> byDifficulty;  // paired AI difficulty -> searches and clears
};

// Adds one seed's measure to its row.
void AddAiMeasure(AiShareRow& row, const std::vector<Lumo::Logic::AiClears>& measured, bool kept);

// Prints the rows as a table, then the share over all of them and per AI
// difficulty. ruleSeeds: the AI seeds were the rule's, so the kept column means something.
void PrintAiShare(const std::vector<AiShareRow>& rows, std::string_view aiSeeds, bool ruleSeeds);

// seeds --ai-share [--threads N] [--ai-seeds FIRST..LAST]: measures the
// shipped battle list; writes nothing.
int RunAiShare(Args args);

}  // namespace lumo_tool
