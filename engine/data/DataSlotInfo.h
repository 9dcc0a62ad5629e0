#pragma once
// One slot of a stage layout, as the stage-list asset gives it.

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataSlotCard.h"
#include "platform/core/Math.h"

namespace Lumo::Data {

struct DataSlotInfo {
    int32_t m_id = 0;                              // unique within the layout
    platform::Vector3 m_pos{0, 0, 0};              // layout units
    platform::Vector3 m_scale{1, 1, 1};
    int32_t m_rotate = 0;                          // degrees about the screen axis
    int32_t m_sortingOrder = 0;
    bool m_back = true;                            // the dealt card lies face down
    bool m_child = false;                          // part of another slot's stack, not shown itself
    bool m_lock = false;                           // kept with the layout; dealing ignores it
    bool m_touch_enable = false;                   // the dealt card is playable at once
    DataSlotCard m_ConditionCard;
    std::vector<int32_t> m_open_slot;              // slots lying over this one
    std::vector<int32_t> m_link_slot;              // carried into the document only
    std::vector<int32_t> m_child_slot;             // child slots forming one stack with this one

    // The slot object of the deal document; "Link", "Child" and "OpenSlot"
    // appear only when their lists are not empty.
    nlohmann::json DataHash() const;

    // A layout value times 100, multiplied in single precision and truncated
    // toward zero, as the document carries positions and scales (1.15f -> 115).
    static int32_t Hundredths(float value);
};

}  // namespace Lumo::Data
