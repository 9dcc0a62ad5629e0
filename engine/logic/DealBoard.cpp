/*
 * Builds the compact board from a deal document or straight from a dealt stage, and compares two
 * boards. Both builders first gather the slots with their covering ids set aside, then reverse the
 * stock, and call ResolveCovers last, because an id may name a slot that comes later in the list.
 * A slot's index in slots is its bit number in covers, PresentMask and TouchMask, so reordering
 * the slots afterwards would break the masks. On failure both return nullopt and put the reason in
 * error.
 */
#include "engine/logic/DealBoard.h"

#include <unordered_map>

#include "engine/Enums.h"
#include "engine/logic/BaseStage.h"
#include "engine/util/JsonWrapper.h"
#include "platform/core/Format.h"

namespace Lumo::Logic {
namespace {

using Json = nlohmann::json;

// A wild card takes rank code 14 whatever number it carries, so Matches can decide from the rank
// alone and the suit need not be kept.
DealBoard::Card CardOf(int32_t id, int32_t kind, int32_t no) {
    return {id, kind == ToInt(CARD_KIND::WILD) ? DealBoard::WILD : no};
}

// Callers may pass a null error when they don't need the reason.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Turns the covering ids into bits; ids that name no shown slot never cover.
void ResolveCovers(DealBoard& board, const std::vector<std::vector<int32_t>>& coverIds) {
    std::unordered_map<int32_t, int> index;
    // If an id occurs twice, emplace keeps the first index, as byId does in FromDocument. Indices
    // must stay below 64 for the shift below, so both builders check MAX_SLOTS before calling
    // this.
    for (size_t i = 0; i < board.slots.size(); ++i) index.emplace(board.slots[i].id, static_cast<int>(i));
    for (size_t i = 0; i < board.slots.size(); ++i) {
        for (int32_t id : coverIds[i]) {
            const auto it = index.find(id);
            // A covering slot at index 5 sets bit 5, adding 32 to the mask. The 64-bit one is
            // needed because a plain int can't be shifted as far as index 63.
            if (it != index.end()) board.slots[i].covers |= uint64_t{1} << it->second;
        }
    }
}

}  // namespace

uint64_t DealBoard::PresentMask() const {
    uint64_t mask = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Cards in slots 0 and 2 alone give 1 + 4 = 5.
        if (slots[i].present) mask |= uint64_t{1} << i;
    }
    return mask;
}

uint64_t DealBoard::TouchMask() const {
    uint64_t mask = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].present && slots[i].touch) mask |= uint64_t{1} << i;
    }
    return mask;
}

std::optional<DealBoard> DealBoard::FromDocument(const Json& document, std::string* error) {
    // The default of -1 makes a document without "ret" count as failed.
    if (JsonWrapper::GetInt(document, "ret", -1) != 0) {
        Fail(error, "not a successful deal document");
        return std::nullopt;
    }
    const Json* slots = JsonWrapper::GetArray(document, "Slot");
    const Json* play = JsonWrapper::GetArray(document, "PlayCard");
    const Json* hand = JsonWrapper::GetArray(document, "HandCard");
    if (!slots || !play || !hand) {
        Fail(error, "the document lacks \"Slot\", \"PlayCard\" or \"HandCard\"");
        return std::nullopt;
    }
    if (slots->size() > MAX_SLOTS) {
        Fail(error, platform::Format("{0} slots; at most {1} are supported", slots->size(), MAX_SLOTS));
        return std::nullopt;
    }
    DealBoard board;
    std::vector<std::vector<int32_t>> coverIds;
    std::unordered_map<int32_t, size_t> byId;
    for (const Json& slot : *slots) {
        Slot out;
        out.id = JsonWrapper::GetInt(slot, "SlotID", 0);
        std::vector<int32_t> covers;
        if (const auto ids = JsonWrapper::GetLongArray(slot, "OpenSlot")) {
            for (int64_t id : *ids) covers.push_back(static_cast<int32_t>(id));
        }
        // The size before push_back is the index the new slot is about to get, so this line must
        // come first.
        byId.emplace(out.id, board.slots.size());
        board.slots.push_back(out);
        coverIds.push_back(std::move(covers));
    }
    for (const Json& card : *play) {
        // The key's presence is enough to refuse the deal; its contents are not read.
        if (JsonWrapper::HasKey(card, "Child")) {
            Fail(error, "the deal has stacks (child slots)");
            return std::nullopt;
        }
        const auto it = byId.find(JsonWrapper::GetInt(card, "SlotID", 0));
        // A card whose slot is not listed is skipped without failing the deal. Slots that no card
        // names keep present false.
        if (it == byId.end()) continue;
        Slot& slot = board.slots[it->second];
        slot.present = true;
        slot.faceUp = JsonWrapper::GetBoolean(card, "CardFront", false);
        slot.touch = JsonWrapper::GetBoolean(card, "Touch", false);
        slot.card = CardOf(JsonWrapper::GetInt(card, "CardID", 0), JsonWrapper::GetInt(card, "CardKind", 0),
                           JsonWrapper::GetInt(card, "CardNo", 0));
    }
    // The document lists the stock from the bottom up; the top is drawn first.
    for (auto it = hand->rbegin(); it != hand->rend(); ++it) {
        // A document stock of A, B, C becomes C, B, A, which puts the opening card at stock[0].
        board.stock.push_back(CardOf(JsonWrapper::GetInt(*it, "CardID", 0), JsonWrapper::GetInt(*it, "CardKind", 0),
                                     JsonWrapper::GetInt(*it, "CardNo", 0)));
    }
    ResolveCovers(board, coverIds);
    return board;
}

std::optional<DealBoard> DealBoard::FromStage(const BaseStage& stage, std::string* error) {
    DealBoard board;
    std::vector<std::vector<int32_t>> coverIds;
    for (const SlotInfo& info : stage.m_slots.Slots()) {
        // Here the slot's layout alone marks a stack, on the parent or the child side, even if no
        // card lies there. FromDocument recognises one only by the "Child" key of a card.
        if (info.origin->m_child || !info.origin->m_child_slot.empty()) {
            Fail(error, "the deal has stacks (child slots)");
            return std::nullopt;
        }
        Slot out;
        out.id = info.slot.m_id;
        if (const Data::DataCard* card = info.Card()) {
            out.present = true;
            out.faceUp = card->m_isCardFront;
            out.touch = card->m_touch_enable;
            out.card = CardOf(card->m_card_seq_id, ToInt(card->m_card_kind), card->m_card_no);
        }
        board.slots.push_back(out);
        coverIds.push_back(info.slot.m_open_slot);
    }
    // The count is known only after the loop, and it must be checked before ResolveCovers shifts
    // by slot index.
    if (board.slots.size() > MAX_SLOTS) {
        Fail(error, platform::Format("{0} slots; at most {1} are supported", board.slots.size(), MAX_SLOTS));
        return std::nullopt;
    }
    const auto& stock = stage.m_HandCard.Cards();
    for (auto it = stock.rbegin(); it != stock.rend(); ++it) {
        board.stock.push_back(CardOf((*it)->m_card_seq_id, ToInt((*it)->m_card_kind), (*it)->m_card_no));
    }
    ResolveCovers(board, coverIds);
    return board;
}

bool DealBoard::operator==(const DealBoard& other) const {
    const auto sameCard = [](const Card& a, const Card& b) { return a.id == b.id && a.rank == b.rank; };
    // Equal sizes are required first, since the loops below index both boards with the same i.
    if (slots.size() != other.slots.size() || stock.size() != other.stock.size()) return false;
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& a = slots[i];
        const Slot& b = other.slots[i];
        if (a.id != b.id || a.covers != b.covers || a.present != b.present) return false;
        // For an empty slot the face, touch flag and card have no meaning, so they are not
        // compared.
        if (a.present && (a.faceUp != b.faceUp || a.touch != b.touch || !sameCard(a.card, b.card))) return false;
    }
    // The stock is compared in draw order: the same cards in another order make a different board.
    for (size_t i = 0; i < stock.size(); ++i) {
        if (!sameCard(stock[i], other.stock[i])) return false;
    }
    return true;
}

}  // namespace Lumo::Logic
