#pragma once
// One card of the game snapshot. A card view shows the very object held in the
// snapshot's lists, so cards are shared (std::shared_ptr) between them.

#include <cstdint>

#include "app/define/AppDefineEnums.h"
#include "app/records/Record.h"

namespace AppDefine {

struct CardResult;

struct CardData {
    int32_t id = 0;                 // the engine's card id minus the offset given to Parse
    int32_t number = 0;             // rank, 1 (Ace) to 13 (King)
    CardType type = CardType::Spade;
    int32_t startSlotID = -1;       // slot dealt to: -1 none, 1000 stock, 2000 waste, else a layout slot
    bool startFront = false;        // face up when dealt
    int32_t currentSlotID = -1;     // slot now, same numbering
    int32_t currentOrder = 0;       // position within its pile
    int32_t earnedScore = 0;        // points earned when played
    bool isFront = false;           // face up now

    // A new card from one card of the deal document; Touch and HandPos are not taken over.
    static CardData Parse(const CardResult& rawData, int32_t idOffSet);

    LUMO_RECORD(CardData, "AppDefine.CardData", id, number, type, startSlotID, startFront, currentSlotID,
                currentOrder, earnedScore, isFront)
};

}  // namespace AppDefine
