/*
 * Writes the deal document as text straight from a dealt stage, without building a JSON value, and
 * parses such text only when a reader asks for the value. Write goes through the stock, the played
 * cards and the slots in key order, with small helpers adding each object to the one output string
 * through Writer. Since the writer sorts nothing, the order of the calls is the order of the keys,
 * and a new key must be placed where it sorts. WriteFailure makes the short answer for a deal that
 * failed.
 */
#include "engine/logic/DealDocument.h"

#include <charconv>

#include "engine/logic/BaseStage.h"
#include "engine/logic/Command.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace Lumo::Logic {

const nlohmann::json& DealAnswer::Json() const {
    // The text is only a view, so the first call must happen while its buffer is alive; later
    // calls return the stored value. Malformed text makes parse throw. The returned reference
    // lives as long as this answer.
    if (!m_json) m_json = nlohmann::json::parse(m_text);
    return *m_json;
}

namespace {

// Appends JSON tokens to a text. Keys are written in the order nlohmann's
// default object (a sorted map) would print them; the golden tests hold the
// writer to that order.
class Writer {
public:
    explicit Writer(std::string& out) : m_out(out) {}

    void Raw(std::string_view text) { m_out.append(text); }
    void Int(int32_t value) {
        // The longest value, -2147483648, takes 11 characters, so to_chars can't run out of room
        // and its error code needs no check.
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr);
    }
    void Bool(bool value) { m_out.append(value ? "true" : "false"); }
    // ,"key": or {"key": for the first key of an object (key given with its quotes and colon).
    void Key(std::string_view quotedKeyColon, bool& first) {
        // The flag is needed where leading keys are optional, because whichever key is written
        // first has to open the object.
        m_out.push_back(first ? '{' : ',');
        first = false;
        m_out.append(quotedKeyColon);
    }
    void IntArray(const std::vector<int32_t>& values) {
        m_out.push_back('[');
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) m_out.push_back(',');
            Int(values[i]);
        }
        m_out.push_back(']');
    }

private:
    std::string& m_out;
};

// The three lists are left out when empty, so the object may open with "Child", "Link", "OpenSlot"
// or "Order". "Order" is written for every slot, which is why the keys after it can have fixed
// commas.
void WriteSlot(Writer& w, const Data::DataSlotInfo& slot) {
    bool first = true;
    if (!slot.m_child_slot.empty()) {
        w.Key("\"Child\":", first);
        // In a slot "Child" is the number of child slots; in a played card the same key holds an
        // array of cards.
        w.Int(static_cast<int32_t>(slot.m_child_slot.size()));
    }
    if (!slot.m_link_slot.empty()) {
        w.Key("\"Link\":", first);
        w.Raw("[");
        for (size_t i = 0; i < slot.m_link_slot.size(); ++i) {
            // Links 4 and 7 become [{"SlotID":4},{"SlotID":7}].
            w.Raw(i ? ",{\"SlotID\":" : "{\"SlotID\":");
            w.Int(slot.m_link_slot[i]);
            w.Raw("}");
        }
        w.Raw("]");
    }
    if (!slot.m_open_slot.empty()) {
        w.Key("\"OpenSlot\":", first);
        w.IntArray(slot.m_open_slot);
    }
    w.Key("\"Order\":", first);
    w.Int(slot.m_sortingOrder);
    w.Raw(",\"Pos_X\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_pos.x));
    w.Raw(",\"Pos_Y\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_pos.y));
    w.Raw(",\"Pos_Z\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_pos.z));
    w.Raw(",\"Rotate\":");
    w.Int(slot.m_rotate);
    w.Raw(",\"Scale_X\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_scale.x));
    w.Raw(",\"Scale_Y\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_scale.y));
    w.Raw(",\"Scale_Z\":");
    w.Int(Data::DataSlotInfo::Hundredths(slot.m_scale.z));
    w.Raw(",\"SlotID\":");
    w.Int(slot.m_id);
    w.Raw("}");
}

// The card object's keys up to "CardNo"; the caller adds its own keys and the
// closing "Touch".
void WriteCardHead(Writer& w, const Data::DataCard& card) {
    w.Raw("{\"CardFront\":");
    w.Bool(card.m_isCardFront);
    w.Raw(",\"CardID\":");
    w.Int(card.m_card_seq_id);
    w.Raw(",\"CardKind\":");
    w.Int(ToInt(card.m_card_kind));
    w.Raw(",\"CardNo\":");
    w.Int(card.m_card_no);
}

// Keys added between head and tail must sort after "CardNo" and before "Touch", as "Child",
// "HandPos" and "SlotID" do.
void WriteCardTail(Writer& w, const Data::DataCard& card) {
    w.Raw(",\"Touch\":");
    w.Bool(card.m_touch_enable);
    w.Raw("}");
}

void WriteCard(Writer& w, const Data::DataCard& card) {
    WriteCardHead(w, card);
    WriteCardTail(w, card);
}

}  // namespace

namespace DealDocument {

bool Write(const BaseStage& stage, std::string& out) {
    out.clear();
    Writer w(out);
    w.Raw("{\"Command\":");
    w.Int(ToInt(Command::SLOT_INIT));

    w.Raw(",\"HandCard\":[");
    const auto& stock = stage.m_HandCard.Cards();
    for (size_t i = 0; i < stock.size(); ++i) {
        if (i) w.Raw(",");
        WriteCardHead(w, *stock[i]);
        w.Raw(",\"HandPos\":");
        // Position 0 is the bottom of the stock; the highest position is the card drawn first.
        w.Int(static_cast<int32_t>(i));
        WriteCardTail(w, *stock[i]);
    }
    w.Raw("],\"MapID\":");
    w.Int(stage.m_map_idx);

    bool complete = true;
    w.Raw(",\"PlayCard\":[");
    const SlotList& slots = stage.m_slots;
    bool firstCard = true;
    for (const SlotInfo& info : slots.Slots()) {
        // Child slots are passed over because their cards are written inside the parent's "Child"
        // array. As slots can be skipped, the comma depends on firstCard and not on an index.
        if (info.origin->m_child || !info.card) continue;
        if (!firstCard) w.Raw(",");
        firstCard = false;
        WriteCardHead(w, *info.card);
        if (!info.origin->m_child_slot.empty()) {
            w.Raw(",\"Child\":[");
            bool firstChild = true;
            for (int32_t childId : info.origin->m_child_slot) {
                const SlotInfo* child = slots.FindSlot(childId);
                if (!child || !child->card) {
                    LUMO_LOG_ERROR(platform::Format("Slot {0} holds a card but its child slot {1} holds none",
                                                    info.slot.m_id, childId));
                    complete = false;
                    // Writing goes on after a missing child card, so one call logs each of them,
                    // and the false result tells the caller not to use the text.
                    continue;
                }
                if (!firstChild) w.Raw(",");
                firstChild = false;
                WriteCard(w, *child->card);
            }
            w.Raw("]");
        }
        w.Raw(",\"SlotID\":");
        w.Int(info.slot.m_id);
        WriteCardTail(w, *info.card);
    }
    w.Raw("],\"Seed\":");
    w.Int(stage.m_seed_init);

    w.Raw(",\"Slot\":[");
    bool firstSlot = true;
    for (const SlotInfo& info : slots.Slots()) {
        // Child slots get no entry of their own; they show only in the parent's count.
        if (info.origin->m_child) continue;
        if (!firstSlot) w.Raw(",");
        firstSlot = false;
        WriteSlot(w, *info.origin);
    }
    w.Raw("],\"Stage\":");
    w.Int(stage.m_cur_stage);
    w.Raw(",\"Win\":");
    w.Int(stage.m_seed_win);
    // "ret" comes last because lower-case letters sort after upper-case ones in byte order.
    w.Raw(",\"ret\":0}");
    return complete;
}

// Needs no stage. A nonzero ret is what makes DealBoard::FromDocument refuse the answer.
void WriteFailure(int32_t ret, std::string& out) {
    out.clear();
    Writer w(out);
    w.Raw("{\"Command\":");
    w.Int(ToInt(Command::SLOT_INIT));
    w.Raw(",\"ret\":");
    w.Int(ret);
    w.Raw("}");
}

}  // namespace DealDocument

}  // namespace Lumo::Logic
