#pragma once
// A dealt stage's own copy of a slot's flags and id lists.

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace Lumo::Data {

struct DataSlotInfo;

struct DataSlot {
    int32_t m_id = 0;
    bool m_back = true;
    bool m_child = false;
    bool m_touch_enable = false;
    std::vector<int32_t> m_open_slot;
    std::vector<int32_t> m_link_slot;
    std::vector<int32_t> m_child_slot;

    // A fresh copy of a layout slot (the lists are copied, not shared).
    static DataSlot From(const DataSlotInfo& info);

    // {"SlotID", "Back", "Touch"}.
    nlohmann::json DataHash() const;
};

}  // namespace Lumo::Data
