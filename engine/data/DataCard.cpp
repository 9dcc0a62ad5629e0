/*
 * Builds cards from explicit values or from a card object and writes them back under the same five
 * keys, so the output of DataHash can be fed to Create again. The card's location takes no part in
 * either direction.
 */
#include "engine/data/DataCard.h"

#include "engine/SequenceID.h"
#include "engine/util/JsonWrapper.h"
#include "platform/core/Format.h"

namespace Lumo::Data {

std::unique_ptr<DataCard> DataCard::Create(CARD_KIND kind, int32_t no, int32_t seq, bool isFront, bool touch_enable) {
    auto card = std::make_unique<DataCard>();
    card->m_card_kind = kind;
    card->m_card_no = no;
    // Only a positive seq is kept. A card object without a CardID falls back to 0 and so receives
    // a fresh id here too.
    card->m_card_seq_id = seq > 0 ? seq : SequenceID::Instance().ID();
    card->m_isCardFront = isFront;
    card->m_touch_enable = touch_enable;
    return card;
}

std::unique_ptr<DataCard> DataCard::Create(const nlohmann::json& json) {
    return Create(static_cast<CARD_KIND>(JsonWrapper::GetInt(json, "CardKind", 0)),
                  JsonWrapper::GetInt(json, "CardNo", 0),
                  JsonWrapper::GetInt(json, "CardID", 0),
                  JsonWrapper::GetBoolean(json, "CardFront", false),
                  JsonWrapper::GetBoolean(json, "Touch", false));
}

std::string DataCard::Info(CARD_KIND kind, int32_t no) {
    switch (kind) {
        case CARD_KIND::SPADE: return platform::Format("\u2660{0}", no);
        case CARD_KIND::DIAMOND: return platform::Format("\u2666{0}", no);
        case CARD_KIND::HEART: return platform::Format("\u2665{0}", no);
        case CARD_KIND::CLOVER: return platform::Format("\u2663{0}", no);
        // A mask of several suits, or no suit, has no single symbol.
        default: return {};
    }
}

nlohmann::json DataCard::DataHash() const {
    return {
        {"CardID", m_card_seq_id},
        {"CardKind", ToInt(m_card_kind)},
        {"CardNo", m_card_no},
        {"CardFront", m_isCardFront},
        {"Touch", m_touch_enable},
    };
}

}  // namespace Lumo::Data
