/*
 * Copies a JSON deal into plain structs, giving up at the first list entry that is not an object,
 * so a successful deal is never returned half read.
 */
#include "engine/SolverRecords.h"

#include "engine/util/JsonWrapper.h"

namespace {

using Json = nlohmann::json;

SolverCard ReadCard(const Json& card) {
    SolverCard out;
    out.CardID = JsonWrapper::GetInt(card, "CardID", 0);
    out.CardKind = JsonWrapper::GetInt(card, "CardKind", 0);
    out.CardNo = JsonWrapper::GetInt(card, "CardNo", 0);
    out.Touch = JsonWrapper::GetBoolean(card, "Touch", false);
    out.CardFront = JsonWrapper::GetBoolean(card, "CardFront", false);
    out.SlotID = JsonWrapper::GetInt(card, "SlotID", 0);
    out.HandPos = JsonWrapper::GetInt(card, "HandPos", 0);
    return out;
}

}  // namespace

std::optional<SolverDeal> SolverDeal::Read(const Json& document) {
    if (!document.is_object()) return std::nullopt;
    SolverDeal deal;
    // The default of -1 makes a document without ret count as a failed deal.
    deal.ret = JsonWrapper::GetInt(document, "ret", -1);
    const Json* slots = JsonWrapper::GetArray(document, "Slot");
    const Json* play = JsonWrapper::GetArray(document, "PlayCard");
    const Json* hand = JsonWrapper::GetArray(document, "HandCard");
    // Comes before the lists are required, so a failed deal still returns its ret code.
    if (deal.ret != 0) return deal;  // a failed deal carries no lists
    if (!slots || !play || !hand) return std::nullopt;
    for (const Json& slot : *slots) {
        if (!slot.is_object()) return std::nullopt;
        SolverSlot out;
        out.SlotID = JsonWrapper::GetInt(slot, "SlotID", 0);
        // Without this array the slot has no covers and counts as open from the start.
        if (const auto covers = JsonWrapper::GetLongArray(slot, "OpenSlot")) {
            for (int64_t id : *covers) out.OpenSlot.push_back(static_cast<int32_t>(id));
        }
        deal.Slot.push_back(std::move(out));
    }
    for (const Json& card : *play) {
        if (!card.is_object()) return std::nullopt;
        deal.PlayCard.push_back(ReadCard(card));
    }
    // Document order is kept and HandPos is not used for sorting; the solver draws from the back.
    for (const Json& card : *hand) {
        if (!card.is_object()) return std::nullopt;
        deal.HandCard.push_back(ReadCard(card));
    }
    return deal;
}
