#pragma once
// One slot of a dealt stage: the layout slot it was built from, the stage's
// own copy of its flags and lists, and the card lying in it (if any).

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/data/DataSlot.h"
#include "engine/data/DataSlotInfo.h"
#include "engine/logic/CardList.h"

namespace Lumo::Logic {

struct SlotInfo {
    explicit SlotInfo(const Data::DataSlotInfo& info) : origin(&info), slot(Data::DataSlot::From(info)) {}

    const Data::DataSlotInfo* origin;  // owned by the stage list, never changed
    Data::DataSlot slot;
    CardPtr card;                      // empty slot: none

    int32_t OriginCardKind() const { return origin->m_ConditionCard.Kind(); }
    int32_t OriginCardMin() const { return origin->m_ConditionCard.m_card_no_min; }
    int32_t OriginCardMax() const { return origin->m_ConditionCard.m_card_no_max; }

    Data::DataCard* Card() const { return card.get(); }
    Data::DataSlot& Slot() { return slot; }

    // True when the slot holds a playable card.
    bool Touch() const { return card && card->m_touch_enable; }
    // Making a card playable also turns it face up; making it unplayable leaves
    // its face alone. An empty slot ignores the write.
    void SetTouch(bool touch);

    // {"SlotID", "Card"}; the slot must hold a card.
    nlohmann::json DataHash() const;
};

}  // namespace Lumo::Logic
