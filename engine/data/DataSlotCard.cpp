/*
 * Folds the four suit checks into one bit mask; spade and heart together give 1 | 4 = 5.
 */
#include "engine/data/DataSlotCard.h"

#include "engine/Enums.h"

namespace Lumo::Data {

int32_t DataSlotCard::Kind() const {
    int32_t kind = 0;
    if (m_spade_check) kind |= ToInt(CARD_KIND::SPADE);
    if (m_diamond_check) kind |= ToInt(CARD_KIND::DIAMOND);
    if (m_heart_check) kind |= ToInt(CARD_KIND::HEART);
    if (m_clover_check) kind |= ToInt(CARD_KIND::CLOVER);
    return kind;
}

}  // namespace Lumo::Data
