#include "app/define/CardData.h"

#include "app/define/InitResult.h"

namespace AppDefine {
namespace {
// The engine's suit bits to the game's suits; the wild kind has no suit here.
CardType TypeOf(Lumo::CARD_KIND kind) {
    switch (kind) {
        case Lumo::CARD_KIND::SPADE: return CardType::Spade;
        case Lumo::CARD_KIND::DIAMOND: return CardType::Diamond;
        case Lumo::CARD_KIND::HEART: return CardType::Heart;
        case Lumo::CARD_KIND::CLOVER: return CardType::Clover;
        default: return CardType::UNKNOWN;
    }
}
}  // namespace

CardData CardData::Parse(const CardResult& rawData, int32_t idOffSet) {
    CardData card;
    card.id = static_cast<int32_t>(static_cast<uint32_t>(rawData.CardID) - static_cast<uint32_t>(idOffSet));
    card.number = rawData.CardNo;
    card.startFront = rawData.CardFront;
    card.startSlotID = rawData.SlotID;
    card.type = TypeOf(rawData.CardKind);
    return card;
}

}  // namespace AppDefine
