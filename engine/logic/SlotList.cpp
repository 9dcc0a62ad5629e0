/*
 * Keeps a stage's slots in one vector and reaches them by scanning for an id, so placing and
 * taking cards and the cover test all rest on FindSlot, where the first slot with a given id wins.
 */
#include "engine/logic/SlotList.h"

#include <algorithm>

namespace Lumo::Logic {

bool SlotList::HasCard() const {
    return std::any_of(m_data.begin(), m_data.end(), [](const SlotInfo& info) { return info.card != nullptr; });
}

void SlotList::AddSlot(const Data::DataSlotInfo& info) {
    m_data.emplace_back(info);
}

// The pointer goes into the vector, so a later AddSlot or Init can leave it dangling.
SlotInfo* SlotList::FindSlot(int32_t slot_id) {
    const auto it = std::find_if(m_data.begin(), m_data.end(), [&](const SlotInfo& info) { return info.slot.m_id == slot_id; });
    return it == m_data.end() ? nullptr : &*it;
}

const SlotInfo* SlotList::FindSlot(int32_t slot_id) const {
    // The cast is sound because the other overload changes nothing itself.
    return const_cast<SlotList*>(this)->FindSlot(slot_id);
}

bool SlotList::AddCard(int32_t slot_id, CardPtr card) {
    SlotInfo* info = FindSlot(slot_id);
    if (!info) return false;
    info->card = std::move(card);
    return true;
}

CardPtr SlotList::RemoveCard(int32_t slot_id) {
    SlotInfo* info = FindSlot(slot_id);
    if (!info) return nullptr;
    return std::move(info->card);
}

void SlotList::OpenSlot(std::vector<int32_t>& open_id) const {
    for (const SlotInfo& info : m_data) {
        if (info.slot.m_child) continue;
        if (!info.card || info.card->m_touch_enable) continue;
        // A covering id that names no slot counts as empty (the loader rejects such layouts).
        const bool uncovered = std::all_of(info.slot.m_open_slot.begin(), info.slot.m_open_slot.end(), [&](int32_t id) {
            const SlotInfo* cover = FindSlot(id);
            return !cover || !cover->card;
        });
        // A slot with no covering ids gets here too, since all_of is true for an empty list.
        if (uncovered) open_id.push_back(info.slot.m_id);
    }
}

}  // namespace Lumo::Logic
