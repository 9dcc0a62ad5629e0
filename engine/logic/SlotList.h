#pragma once
// The slots of a dealt stage, in the layout's slot order.

#include <cstdint>
#include <vector>

#include "engine/logic/SlotInfo.h"

namespace Lumo::Logic {

class SlotList {
public:
    int32_t Count() const { return static_cast<int32_t>(m_data.size()); }
    std::vector<SlotInfo>& Slots() { return m_data; }
    const std::vector<SlotInfo>& Slots() const { return m_data; }

    void Init() { m_data.clear(); }
    bool HasCard() const;
    // A new empty slot with its own copy of the layout slot's flags and lists.
    void AddSlot(const Data::DataSlotInfo& info);

    SlotInfo* FindSlot(int32_t slot_id);
    const SlotInfo* FindSlot(int32_t slot_id) const;
    // Puts the card into the slot; false (and the card is dropped) when no
    // slot has that id.
    bool AddCard(int32_t slot_id, CardPtr card);
    // Empties the slot and hands back its card; none for an unknown or empty slot.
    CardPtr RemoveCard(int32_t slot_id);

    // Appends the ids of the slots that have just become uncovered: not a
    // child slot, holding a card that is not yet playable, and every covering
    // slot empty. Changes nothing; the caller turns the cards over.
    void OpenSlot(std::vector<int32_t>& open_id) const;

private:
    std::vector<SlotInfo> m_data;
};

}  // namespace Lumo::Logic
