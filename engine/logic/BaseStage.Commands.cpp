// The stage's command operations: draw, play a slot's card, uncover, add to
// the stock, wild cards, one AI move, the combo step and undo.

#include "engine/logic/BaseStage.h"

#include "engine/logic/Command.h"
#include "engine/util/JsonWrapper.h"
#include "platform/core/Random.h"

namespace Lumo::Logic {
namespace {

using Json = nlohmann::json;

CardPtr NewWildCard(int32_t no, bool isFront) {
    return Data::DataCard::Create(CARD_KIND::WILD, no, 0, isFront, false);
}

// A null object and an object without "CardID" both give 0, so the undo code can hand over
// whatever it found in a logged answer without testing it first.
int32_t CardIdOf(const Json* cardObject) {
    return cardObject ? JsonWrapper::GetInt(*cardObject, "CardID", 0) : 0;
}

}  // namespace

// Turns the top stock card face up onto the waste and resets the combo. An empty stock answers ret
// 1 and leaves the combo and move count as they were.
void BaseStage::HandOpenHash(Json& table) {
    if (m_HandCard.Count() == 0) {
        table["ret"] = 1;
        table["Command"] = ToInt(Command::HAND_OPEN);
        return;
    }
    CardPtr card = m_HandCard.Remove(m_HandCard.Last());
    card->m_isCardFront = true;
    table["ret"] = 0;
    // The test comes before the increment: at -1 the draw answers HAND_OPEN_FIRST and the count
    // becomes 0, so the next draw answers HAND_OPEN.
    table["Command"] = ToInt(m_move_count < 0 ? Command::HAND_OPEN_FIRST : Command::HAND_OPEN);
    ++m_move_count;
    m_cnt_combo = 0;
    table["Card"] = card->DataHash();
    m_TrashCard.Add(std::move(card));
    table["HandCount"] = m_HandCard.Count();
    table["ComboCount"] = 0;
}

// Refusals leave the stage unchanged because every check comes before the card is removed: ret 1
// for an unknown slot, 2 for an empty one, 3 for a card that is not touchable or does not fit the
// top of the waste.
void BaseStage::SlotTouchHash(int32_t slotid, Json& table) {
    table["Command"] = ToInt(Command::SLOT_TOUCH);
    table["SlotID"] = slotid;
    const SlotInfo* slot = m_slots.FindSlot(slotid);
    if (!slot) {
        table["ret"] = 1;
        return;
    }
    if (!slot->card) {
        table["ret"] = 2;
        return;
    }
    if (!slot->card->m_touch_enable || !CheckCardCard(slot->card.get(), m_TrashCard.Last())) {
        table["ret"] = 3;
        return;
    }
    CardPtr card = m_slots.RemoveCard(slotid);
    table["ret"] = 0;
    table["Card"] = card->DataHash();
    m_TrashCard.Add(std::move(card));
    // Must follow the removal, since the slots to uncover depend on which cards are still lying on
    // them.
    Open(table);
    // Tested after Open because dissolving a stack also empties slots; a board whose last cards
    // went into the stock this way counts as cleared.
    if (!m_slots.HasCard()) table["GameClear"] = {{"Success", 1}, {"Coin", 100}};
}

// The returned index is reported as "HandPos". It refers to the stock as it stands at that insert,
// so several entries only fit when they are applied in order.
int32_t BaseStage::InsertIntoStock(CardPtr card) {
    // The position is drawn before the card goes in.
    const int32_t position = m_HandCard.RandomPos();
    m_HandCard.Insert(position, std::move(card));
    return position;
}

// A stack whose top is uncovered goes into the stock: the top card first,
// then its children in list order, each at its own random position.
void BaseStage::DissolveStack(SlotInfo& top, Json& multiCard) {
    Json inserted = Json::array();
    const auto insert = [&](CardPtr card) {
        if (!card) return;
        Json entry = card->DataHash();
        entry["HandPos"] = InsertIntoStock(std::move(card));
        inserted.push_back(std::move(entry));
    };
    // UndoSlotTouch relies on this order: it reads entry 0 as the stack's own card and entry i as
    // the card of child i - 1.
    insert(std::move(top.card));
    for (int32_t childId : top.slot.m_child_slot) insert(m_slots.RemoveCard(childId));
    multiCard.push_back({{"SlotID", top.slot.m_id}, {"Child", std::move(inserted)}});
}

// Collects what a removed card uncovers. "OpenSlot" is always written, even when empty, while
// "MultiCard" appears only if a stack dissolved.
void BaseStage::Open(Json& table) {
    Json multiCard = Json::array();
    Json opened = Json::array();
    bool dissolved = true;
    // An emptied stack may uncover more slots, so go round again after one.
    while (dissolved) {
        dissolved = false;
        std::vector<int32_t> ids;
        m_slots.OpenSlot(ids);
        for (int32_t id : ids) {
            SlotInfo* slot = m_slots.FindSlot(id);
            // A slot with children is a stack. Its cards move to the stock and it is not made
            // touchable, which is why it is missing from "OpenSlot".
            if (!slot->slot.m_child_slot.empty()) {
                DissolveStack(*slot, multiCard);
                dissolved = true;
                continue;
            }
            slot->SetTouch(true);
            opened.push_back(slot->DataHash());
        }
    }
    if (!multiCard.empty()) table["MultiCard"] = std::move(multiCard);
    table["OpenSlot"] = std::move(opened);
}

// Asks the undealt rest for four cards and adds one face-up wild. The wild goes in last, so it
// lies on top of the stock and is the next card drawn; with four cards found its "Order" is 4.
void BaseStage::AddHand5(Json& table) {
    std::vector<CardPtr> added;
    m_DummyCard.ChooseCard(4, added);
    added.push_back(NewWildCard(1, true));
    Json cards = Json::array();
    for (size_t i = 0; i < added.size(); ++i) {
        Json entry = added[i]->DataHash();
        entry["Order"] = static_cast<int32_t>(i);
        cards.push_back(std::move(entry));
        m_HandCard.Add(std::move(added[i]));
    }
    table["ret"] = 0;
    table["Command"] = ToInt(Command::HAND_CARD_ADD);
    table["Card"] = std::move(cards);
}

// The wild goes straight onto the waste, where CheckCardCard lets any touchable card follow it.
// "Card" is an array here, which Undo has to unwrap.
void BaseStage::WildAddHash(Json& table) {
    CardPtr wild = NewWildCard(0, false);
    table["ret"] = 0;
    table["Command"] = ToInt(Command::TRASH_WILD_ADD);
    table["Card"] = Json::array({wild->DataHash()});
    m_TrashCard.Add(std::move(wild));
}

// Plays one random fitting slot, or draws from the stock if none fits. The chosen method fills the
// whole answer, so a draw from an empty stock still ends with ret 1.
void BaseStage::AIRun(Json& table) {
    if (!m_slots.HasCard()) {
        table["ret"] = 1;
        table["Command"] = ToInt(Command::SLOT_TOUCH);
        return;
    }
    std::vector<int32_t> playable;
    for (const SlotInfo& info : m_slots.Slots()) {
        if (info.Touch() && CheckCardCard(info.card.get(), m_TrashCard.Last())) playable.push_back(info.slot.m_id);
    }
    int32_t picked = 0;
    if (!playable.empty()) {
        // The upper bound is exclusive: three playable slots give an index from 0 to 2.
        picked = playable[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(playable.size())))];
    }
    // 0 means that nothing was picked, so only slots with positive ids can be played here.
    if (picked > 0) SlotTouchHash(picked, table);
    else HandOpenHash(table);
}

// Every fifth step earns a wild card in the stock. From a count of 4 the answer holds
// ComboCount_Pre 4, ComboCount 5 and ComboCount_After 0; Undo reads the first of these to restore
// the count.
void BaseStage::Commbo(Json& table) {
    table["ComboCount_Pre"] = m_cnt_combo;
    ++m_cnt_combo;
    table["ComboCount"] = m_cnt_combo;
    if (m_cnt_combo > 4) {
        m_cnt_combo -= 5;
        CardPtr wild = NewWildCard(0, false);
        Json entry = wild->DataHash();
        entry["HandPos"] = InsertIntoStock(std::move(wild));
        table["Combo"] = Json::array({std::move(entry)});
    }
    table["ComboCount_After"] = m_cnt_combo;
}

void BaseStage::Undo(Json& /*table*/, const Json& jData) {
    m_cnt_combo = JsonWrapper::GetInt(jData, "ComboCount_Pre", 0);
    const int32_t command = JsonWrapper::GetInt(jData, "Command", -1);

    // The wild-card answer holds its card in an array; the others hold one object.
    const Json* cardObject = JsonWrapper::GetObject(jData, "Card");
    if (command == ToInt(Command::TRASH_WILD_ADD)) {
        const Json* cards = JsonWrapper::GetArray(jData, "Card");
        cardObject = cards && !cards->empty() ? &cards->front() : nullptr;
    }
    // Both a drawn and a played card lie on the waste, so one lookup by id serves every command
    // below.
    Data::DataCard* card = m_TrashCard.Find(CardIdOf(cardObject));

    switch (command) {
        case ToInt(Command::HAND_OPEN):
            if (!card) return;
            // A wild card keeps the face it shows on the waste; other cards turn face down before
            // they return to the top of the stock.
            if (card->m_card_kind != CARD_KIND::WILD) card->m_isCardFront = false;
            m_HandCard.Add(m_TrashCard.Remove(card));
            return;
        case ToInt(Command::TRASH_WILD_ADD):
            if (card) m_TrashCard.Remove(card);
            return;
        case ToInt(Command::SLOT_TOUCH):
            UndoSlotTouch(jData, card);
            return;
        default:
            return;
    }
}

// Takes a slot move back in steps: the played card returns to its slot, dissolved stacks are
// rebuilt from the stock, the combo's wild is dropped, and the uncovered slots are closed again.
void BaseStage::UndoSlotTouch(const Json& jData, Data::DataCard* played) {
    if (played) m_slots.AddCard(JsonWrapper::GetInt(jData, "SlotID", 0), m_TrashCard.Remove(played));

    if (const Json* records = JsonWrapper::GetArray(jData, "MultiCard")) {
        for (const Json& record : *records) {
            const int32_t stackId = JsonWrapper::GetInt(record, "SlotID", 0);
            SlotInfo* stack = m_slots.FindSlot(stackId);
            const Json* children = JsonWrapper::GetArray(record, "Child");
            if (!stack || !children) continue;
            // The first card went in from the stack's own slot, the rest from its children in order.
            for (size_t i = 0; i < children->size(); ++i) {
                // Cards are found by id, not by "HandPos", because later inserts may have shifted
                // their positions.
                Data::DataCard* card = m_HandCard.Find(CardIdOf(&(*children)[i]));
                if (!card) continue;
                const bool own = i == 0;
                // Entry 2, for example, belongs to m_child_slot[1]. Entries beyond the child list
                // are skipped to keep the index in range.
                if (!own && i - 1 >= stack->slot.m_child_slot.size()) continue;
                const int32_t target = own ? stackId : stack->slot.m_child_slot[i - 1];
                m_slots.AddCard(target, m_HandCard.Remove(card));
            }
            if (stack->card) stack->card->m_touch_enable = false;
        }
    }
    if (const Json* combo = JsonWrapper::GetArray(jData, "Combo")) {
        for (const Json& entry : *combo) {
            if (Data::DataCard* card = m_HandCard.Find(CardIdOf(&entry))) m_HandCard.Remove(card);
        }
    }
    if (const Json* opened = JsonWrapper::GetArray(jData, "OpenSlot")) {
        for (const Json& entry : *opened) {
            SlotInfo* slot = m_slots.FindSlot(JsonWrapper::GetInt(entry, "SlotID", 0));
            if (!slot || !slot->card) continue;
            slot->card->m_touch_enable = false;
            // Restores the face the layout asks for, by the same rule FillSlots uses when dealing.
            slot->card->m_isCardFront = !slot->origin->m_back;
        }
    }
}

}  // namespace Lumo::Logic
