/*
 * Writes a slot's playable flag through to its card, and reports the slot id with the card's data
 * as JSON.
 */
#include "engine/logic/SlotInfo.h"

namespace Lumo::Logic {

void SlotInfo::SetTouch(bool touch) {
    if (!card) return;
    card->m_touch_enable = touch;
    if (touch) card->m_isCardFront = true;
}

nlohmann::json SlotInfo::DataHash() const {
    return {{"SlotID", slot.m_id}, {"Card", card ? card->DataHash() : nlohmann::json()}};
}

}  // namespace Lumo::Logic
