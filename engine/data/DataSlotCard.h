#pragma once
// The condition on the card a slot receives. Every check false and both
// ranks 0 is a free slot ("Random and 0 is Random").

#include <cstdint>
#include <string>

namespace Lumo::Data {

struct DataSlotCard {
    std::string Notes = "Random and 0 is Random";  // editor remark
    bool m_spade_check = false;
    bool m_heart_check = false;
    bool m_diamond_check = false;
    bool m_clover_check = false;
    bool m_wild_check = false;   // kept with the layout; dealing ignores it
    int32_t m_card_no_min = 0;   // 0: no lower bound
    int32_t m_card_no_max = 0;   // 0: no upper bound

    // The accepted suits as suit bits (spade 1, diamond 2, heart 4, club 8);
    // 0 means any suit. The wild check takes no part.
    int32_t Kind() const;
};

}  // namespace Lumo::Data
