#pragma once
// One card of a dealt game. A card lies in exactly one list (dummy, slot,
// stock or waste) at a time; the list that holds it owns it.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"

namespace Lumo::Data {

struct DataCard {
    bool m_isCardFront = false;
    bool m_touch_enable = false;
    CARD_KIND m_card_kind = CARD_KIND::SPADE;
    int32_t m_card_no = 1;         // 1 (Ace) to 13 (King); wild cards of play may hold 0 or 1
    int32_t m_card_seq_id = 0;     // unique within a run
    CARD_LOCATION m_card_location = CARD_LOCATION::NONE;  // declared only; nothing sets it

    // A new card; a seq of 0 or less takes the next run-wide card id.
    static std::unique_ptr<DataCard> Create(CARD_KIND kind, int32_t no, int32_t seq, bool isFront, bool touch_enable);
    // A card from a card object ("CardID", "CardKind", "CardNo", "CardFront", "Touch").
    static std::unique_ptr<DataCard> Create(const nlohmann::json& json);

    // "♠7" style text; empty for a kind that is not one suit.
    static std::string Info(CARD_KIND kind, int32_t no);
    std::string Info() const { return Info(m_card_kind, m_card_no); }

    // The card object of the deal document.
    nlohmann::json DataHash() const;
};

}  // namespace Lumo::Data
