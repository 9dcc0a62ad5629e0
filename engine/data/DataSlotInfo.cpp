/*
 * Converts a layout slot into the slot object of the deal document, with positions and scales as
 * whole hundredths. The flags and the card condition are left out of that object.
 */
#include "engine/data/DataSlotInfo.h"

#include <cmath>

namespace Lumo::Data {

int32_t DataSlotInfo::Hundredths(float value) {
    // The product must stay a float: in double precision 1.15f * 100 is 114.99...
    const float scaled = value * 100.0f;
    // NaN and infinity, including a product that overflowed to infinity, become 0 here and do not
    // saturate below.
    if (!std::isfinite(scaled)) return 0;
    // Out-of-range conversions are undefined; absurd layout values saturate.
    if (scaled >= 2147483648.0f) return INT32_MAX;
    if (scaled < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

nlohmann::json DataSlotInfo::DataHash() const {
    nlohmann::json slot = {
        {"SlotID", m_id},
        {"Pos_X", Hundredths(m_pos.x)},
        {"Pos_Y", Hundredths(m_pos.y)},
        {"Pos_Z", Hundredths(m_pos.z)},
        {"Scale_X", Hundredths(m_scale.x)},
        {"Scale_Y", Hundredths(m_scale.y)},
        {"Scale_Z", Hundredths(m_scale.z)},
        {"Rotate", m_rotate},
        {"Order", m_sortingOrder},
    };
    if (!m_link_slot.empty()) {
        auto& links = slot["Link"] = nlohmann::json::array();
        for (int32_t id : m_link_slot) links.push_back({{"SlotID", id}});
    }
    // Child carries the number of child slots, not their ids: three children give 3.
    if (!m_child_slot.empty()) slot["Child"] = static_cast<int32_t>(m_child_slot.size());
    if (!m_open_slot.empty()) slot["OpenSlot"] = m_open_slot;
    return slot;
}

}  // namespace Lumo::Data
