/*
 * Copies a layout slot into the dealt stage's own record and reports its state as JSON. Position,
 * scale, rotation and card condition stay behind in the layout.
 */
#include "engine/data/DataSlot.h"

#include "engine/data/DataSlotInfo.h"

namespace Lumo::Data {

DataSlot DataSlot::From(const DataSlotInfo& info) {
    DataSlot slot;
    slot.m_id = info.m_id;
    slot.m_back = info.m_back;
    slot.m_child = info.m_child;
    slot.m_touch_enable = info.m_touch_enable;
    slot.m_open_slot = info.m_open_slot;
    slot.m_link_slot = info.m_link_slot;
    slot.m_child_slot = info.m_child_slot;
    return slot;
}

nlohmann::json DataSlot::DataHash() const {
    return {{"SlotID", m_id}, {"Back", m_back}, {"Touch", m_touch_enable}};
}

}  // namespace Lumo::Data
