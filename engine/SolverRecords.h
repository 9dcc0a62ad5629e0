#pragma once
// The deal document as the AI opponents' solver reads it: the slot and card
// fields it needs, nothing else. The solver keeps its own copies, so a search
// never changes what another reader of the same deal sees.

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

struct SolverCard {
    int32_t CardID = 0;
    int32_t CardKind = 0;  // suit bits; 15 is wild
    int32_t CardNo = 0;
    bool Touch = false;
    bool CardFront = false;
    int32_t SlotID = 0;   // 0 for a stock card
    int32_t HandPos = 0;  // 0-based stock position; the last is the top card
};

struct SolverSlot {
    int32_t SlotID = 0;
    std::vector<int32_t> OpenSlot;  // the slots lying over this one
};

// "ret", "Slot", "PlayCard" and "HandCard" of a deal document.
struct SolverDeal {
    int32_t ret = 0;
    std::vector<SolverSlot> Slot;
    std::vector<SolverCard> PlayCard;
    std::vector<SolverCard> HandCard;

    // Empty when the document is not a deal document (missing lists, wrong types).
    static std::optional<SolverDeal> Read(const nlohmann::json& document);
};
