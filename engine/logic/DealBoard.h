#pragma once
// A dealt game in the compact form the exact solver and the model player
// work on: each shown slot with its card (or none), which slots cover it as
// a bit mask, and the stock in draw order. It holds every card, face down or
// not; the model player is the one that looks only at face-up cards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Lumo::Logic {

class BaseStage;

struct DealBoard {
    // Slots are bits of a 64-bit mask.
    static constexpr int MAX_SLOTS = 64;
    // Ranks 1..13 and the waste-top codes beyond them.
    static constexpr int NO_CARD = 0;
    static constexpr int WILD = 14;

    struct Card {
        int32_t id = 0;
        int32_t rank = 0;  // 1..13; WILD for a wild card
    };

    struct Slot {
        int32_t id = 0;
        uint64_t covers = 0;  // bits of the slots lying over this one
        bool present = false; // holds a card; an empty slot covers nothing
        bool faceUp = false;
        bool touch = false;   // playable at once
        Card card;
    };

    std::vector<Slot> slots;  // the shown slots, in layout order
    std::vector<Card> stock;  // draw order: stock[0] is the opening card

    // Bits of the slots that hold a card.
    uint64_t PresentMask() const;
    // Bits of the slots whose card can be played at once.
    uint64_t TouchMask() const;

    // From a deal document ("Slot", "PlayCard", "HandCard"). Fails for a
    // failed deal, more than MAX_SLOTS slots, or a stack (child slots):
    // stacks go into the stock at positions drawn during play, which this
    // form does not model.
    static std::optional<DealBoard> FromDocument(const nlohmann::json& document, std::string* error = nullptr);
    // The same from a dealt stage, without making the document.
    static std::optional<DealBoard> FromStage(const BaseStage& stage, std::string* error = nullptr);

    // Matches by the play rule on rank codes: either wild, one apart, or King
    // and Ace; nothing matches an empty waste.
    static constexpr bool Matches(int32_t rank, int32_t top) {
        if (rank == NO_CARD || top == NO_CARD) return false;
        if (rank == WILD || top == WILD) return true;
        const int32_t d = rank > top ? rank - top : top - rank;
        return d == 1 || d == 12;
    }

    bool operator==(const DealBoard& other) const;
};

}  // namespace Lumo::Logic
