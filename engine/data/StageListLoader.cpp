/*
 * Turns the text of a stage-list asset into a DataStageList and keeps each good list under its
 * resource name. Load looks in that cache, then asks the text source and hands the text to Parse.
 * Parse tries the one-pass QuickRead first and falls back to FullRead, which builds a JSON tree
 * and can say what is wrong; lists from both then go through Validate. The two readers must give
 * the same records, so a new layout key has to be added to both.
 */
#include "engine/data/StageListLoader.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/util/JsonPull.h"
#include "platform/core/Format.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

namespace Lumo::Data {
namespace {

using Json = nlohmann::json;

// A fault of the asset's content, with what and where.
struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Copies one value out of a JSON object. A missing or null key leaves out untouched, so the
// record's own default stands; a value of the wrong type becomes an AssetError that names the key.
template <typename T>
void Read(const Json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    // A number outside what T holds is a fault of the file, never a cast
    // whose result is undefined.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // For int32_t digits is 31, so the accepted range is -2^31 up to but not including 2^31:
        // 2147483647 passes and 2147483648 is refused. A double holds both limits exactly. The
        // negated test also refuses NaN, for which both comparisons are false.
        if (it->is_number()) {
            const double value = it->get<double>();
            const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double lower = std::is_signed_v<T> ? -upper : 0.0;
            if (!(value >= lower && value < upper))
                throw AssetError(platform::Format("{0}: the number is out of range", key));
        }
    }
    // The library's exception is turned into an AssetError because that is the type ReadSlot and
    // FullRead catch to add the slot and entry.
    try {
        out = it->get<T>();
    } catch (const Json::exception& e) {
        throw AssetError(platform::Format("{0}: {1}", key, e.what()));
    }
}

// Like Read, a missing or null key keeps the default, here position 0,0,0 or scale 1,1,1. An array
// of any length other than three is a fault and is not padded or cut.
void ReadVector3(const Json& object, const char* key, platform::Vector3& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    const bool numbers = it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() &&
                         (*it)[2].is_number();
    if (!numbers) throw AssetError(platform::Format("{0} must be an array of three numbers", key));
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Returns nullptr for a missing or null key, which callers take as an empty list; any other
// non-array throws. The pointer refers into object and lives no longer than it does.
const Json* ReadArray(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw AssetError(platform::Format("{0} must be an array", key));
    return &*it;
}

void RequireObject(const Json& node, std::string_view what) {
    if (!node.is_object()) throw AssetError(platform::Format("{0} must be an object", what));
}

// Appends to out, so the caller passes a list that is still empty. A field missing from an entry
// stays 0.
void ReadSeeds(const Json& object, const char* key, std::vector<SeedInfo>& out) {
    const Json* seeds = ReadArray(object, key);
    if (!seeds) return;
    for (const Json& entry : *seeds) {
        RequireObject(entry, platform::Format("an entry of {0}", key));
        SeedInfo seed;
        Read(entry, "m_seed", seed.m_seed);
        Read(entry, "m_win_rate", seed.m_win_rate);
        out.push_back(seed);
    }
}

DataSlotCard ReadCondition(const Json& object) {
    RequireObject(object, "m_ConditionCard");
    DataSlotCard condition;
    Read(object, "Notes", condition.Notes);
    Read(object, "m_spade_check", condition.m_spade_check);
    Read(object, "m_heart_check", condition.m_heart_check);
    Read(object, "m_diamond_check", condition.m_diamond_check);
    Read(object, "m_clover_check", condition.m_clover_check);
    Read(object, "m_wild_check", condition.m_wild_check);
    Read(object, "m_card_no_min", condition.m_card_no_min);
    Read(object, "m_card_no_max", condition.m_card_no_max);
    return condition;
}

// Reads one slot and adds its id and one-based position to any fault found in its other fields.
DataSlotInfo ReadSlot(const Json& object, size_t position) {
    RequireObject(object, "a slot");
    DataSlotInfo slot;
    // Read before the try block so that the message below can name the id; a fault in m_id itself
    // passes up without the slot prefix.
    Read(object, "m_id", slot.m_id);
    try {
        ReadVector3(object, "m_pos", slot.m_pos);
        ReadVector3(object, "m_scale", slot.m_scale);
        Read(object, "m_rotate", slot.m_rotate);
        Read(object, "m_sortingOrder", slot.m_sortingOrder);
        Read(object, "m_back", slot.m_back);
        Read(object, "m_child", slot.m_child);
        Read(object, "m_lock", slot.m_lock);
        Read(object, "m_touch_enable", slot.m_touch_enable);
        // Without a condition object the default DataSlotCard stays, which accepts any card.
        if (const auto it = object.find("m_ConditionCard"); it != object.end() && !it->is_null()) {
            slot.m_ConditionCard = ReadCondition(*it);
        }
        Read(object, "m_open_slot", slot.m_open_slot);
        Read(object, "m_link_slot", slot.m_link_slot);
        Read(object, "m_child_slot", slot.m_child_slot);
    } catch (const AssetError& e) {
        throw AssetError(platform::Format("slot {0} (position {1}): {2}", slot.m_id, position + 1, e.what()));
    }
    return slot;
}

// Builds a stage from an object that Resolve has already merged with its shape. Keys absent from
// both keep the defaults of DataStageInfo, such as one deck and 24 stock cards.
DataStageInfo ReadStage(const Json& object) {
    DataStageInfo stage;
    Read(object, "m_stage", stage.m_stage);
    Read(object, "m_stage_name", stage.m_stage_name);
    Read(object, "m_bg", stage.m_bg);
    Read(object, "m_deck_count", stage.m_deck_count);
    Read(object, "m_hand_count", stage.m_hand_count);
    ReadSeeds(object, "m_seeds", stage.m_seeds);
    ReadSeeds(object, "m_seeds_1", stage.m_seeds_1);
    ReadSeeds(object, "m_seeds_2", stage.m_seeds_2);
    ReadSeeds(object, "m_seeds_3", stage.m_seeds_3);
    ReadSeeds(object, "m_seeds_4", stage.m_seeds_4);
    ReadSeeds(object, "m_seeds_5", stage.m_seeds_5);
    ReadSeeds(object, "m_seeds_6", stage.m_seeds_6);
    Read(object, "m_clear", stage.m_clear);
    Read(object, "m_lock", stage.m_lock);
    Read(object, "m_commingsoon", stage.m_commingsoon);
    if (const Json* slots = ReadArray(object, "m_listSlot")) {
        stage.m_listSlot.reserve(slots->size());
        for (size_t i = 0; i < slots->size(); ++i) stage.m_listSlot.push_back(ReadSlot((*slots)[i], i));
    }
    if (const Json* hand = ReadArray(object, "m_listHand")) {
        for (const Json& entry : *hand) {
            RequireObject(entry, "an entry of m_listHand");
            // Read as an int32_t and cast afterwards, so that the range check in Read, which
            // covers integers but not enums, applies to it.
            int32_t kind = ToInt(CARD_KIND::SPADE);
            CARD card;
            Read(entry, "kind", kind);
            Read(entry, "no", card.no);
            card.kind = static_cast<CARD_KIND>(kind);
            stage.m_listHand.push_back(card);
        }
    }
    return stage;
}

// The stage entry with its shape's keys filled in where it gives none itself.
Json Resolve(const Json& entry, const Json* shapes) {
    RequireObject(entry, "a stage entry");
    const auto named = entry.find("shape");
    // An entry that names no shape stands on its own and is used as it is.
    if (named == entry.end()) return entry;
    if (!named->is_string()) throw AssetError("\"shape\" must be a text");
    const auto& name = named->get_ref<const std::string&>();
    const auto shape = shapes ? shapes->find(name) : Json::const_iterator();
    // The test of shapes must come first: without a shapes object the iterator is
    // default-constructed and must not be compared.
    if (!shapes || shape == shapes->end()) throw AssetError(platform::Format("names the unknown shape \"{0}\"", name));
    RequireObject(*shape, platform::Format("shape \"{0}\"", name));
    // Starts from the shape and replaces whole top-level values. An entry with its own m_listSlot
    // therefore drops the shape's slots entirely, and a null in the entry hides the shape's value:
    // a null m_deck_count over a shape's 2 ends as the default 1.
    Json merged = *shape;
    for (const auto& [key, value] : entry.items()) {
        if (key != "shape") merged[key] = value;
    }
    return merged;
}

// Cards in one deck; a layout deals from 0 up to that many decks.
constexpr int32_t kDeckSize = 52;

// The slots that can never be uncovered because their covers form a cycle (or
// lie under one): peel off slots whose covers are all gone, without recursion.
std::vector<int32_t> SlotsUnderACoverCycle(const DataStageInfo& stage, const std::set<int32_t>& ids) {
    std::map<int32_t, int> covers;                 // covering slots not yet peeled
    std::map<int32_t, std::vector<int32_t>> under;  // cover -> slots it lies over
    // Each id gets an entry, even with no covers, so that uncovered slots are found as starting
    // points below.
    for (const auto& slot : stage.m_listSlot) covers.emplace(slot.m_id, 0);
    for (const auto& slot : stage.m_listSlot) {
        for (int32_t cover : slot.m_open_slot) {
            if (cover == slot.m_id || !ids.count(cover)) continue;  // reported on their own
            // The count and the under entry grow together, so a cover listed twice is also taken
            // off twice and the count still reaches 0.
            ++covers[slot.m_id];
            under[cover].push_back(slot.m_id);
        }
    }
    std::vector<int32_t> open;
    for (const auto& [id, count] : covers) {
        if (count == 0) open.push_back(id);
    }
    // Opening a slot takes one cover off each slot below it. If 2 lies over 1 and 3 over 2, the
    // counts are 1, 1 and 0; peeling 3 frees 2 and then 1. If 2 also lies over 3, no count is 0,
    // nothing is peeled and slots 1, 2 and 3 are reported.
    while (!open.empty()) {
        const int32_t id = open.back();
        open.pop_back();
        for (int32_t below : under[id]) {
            if (--covers[below] == 0) open.push_back(below);
        }
    }
    std::vector<int32_t> stuck;
    for (const auto& [id, count] : covers) {
        if (count > 0) stuck.push_back(id);
    }
    return stuck;
}

// Makes the id list of the cycle message: 3 and 7 give "3, 7", and an empty list gives an empty
// text.
std::string Joined(const std::vector<int32_t>& ids) {
    std::string out;
    for (int32_t id : ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

// Checks one layout for faults that a reader cannot see in a single value. Each fault is appended
// to errors and checking goes on, so one load reports them together.
void ValidateStage(const DataStageInfo& stage, const std::string& where, std::vector<std::string>& errors) {
    // A board without slots is empty from the start and never clears.
    if (stage.m_listSlot.empty()) errors.push_back(where + ": the layout has no slots");
    if (stage.m_deck_count < 0 || stage.m_deck_count > kDeckSize) {
        errors.push_back(platform::Format("{0}: deck count {1} is outside 0..{2}", where, stage.m_deck_count, kDeckSize));
    }
    // The ids are gathered before any reference is checked, because a slot may name a cover or
    // child that comes later in the list.
    std::set<int32_t> ids;
    for (const auto& slot : stage.m_listSlot) {
        if (!ids.insert(slot.m_id).second) errors.push_back(platform::Format("{0}, slot {1}: duplicate slot id", where, slot.m_id));
    }
    for (const auto& slot : stage.m_listSlot) {
        const std::string at = platform::Format("{0}, slot {1}", where, slot.m_id);
        for (int32_t cover : slot.m_open_slot) {
            if (cover == slot.m_id) errors.push_back(at + ": covers itself");
            else if (!ids.count(cover)) errors.push_back(platform::Format("{0}: covering slot {1} is not a slot of the layout", at, cover));
        }
        for (int32_t child : slot.m_child_slot) {
            if (child == slot.m_id) errors.push_back(at + ": lists itself as a child slot");
            else if (!ids.count(child)) errors.push_back(platform::Format("{0}: child slot {1} is not a slot of the layout", at, child));
        }
        const auto& condition = slot.m_ConditionCard;
        for (int32_t rank : {condition.m_card_no_min, condition.m_card_no_max}) {
            if (rank < 0 || rank > 13) {
                errors.push_back(platform::Format("{0}: condition rank {1} is outside 0..13", at, rank));
                // One message per slot is enough, even when both ranks are out of range.
                break;
            }
        }
    }
    // Self-covers and unknown covers were reported above and are left out of this search, so they
    // do not show up again as a cycle.
    if (const auto stuck = SlotsUnderACoverCycle(stage, ids); !stuck.empty()) {
        errors.push_back(platform::Format("{0}: covering slots form a cycle; slots {1} can never be uncovered", where,
                                          Joined(stuck)));
    }
}


// The quick reader: the same records as the full reader for every list it
// takes. A key present replaces what the shape gave; null values, escaped or
// non-ASCII texts, numbers out of range and unknown shapes are left to the
// full reader.
bool QuickIntList(JsonPull& in, std::vector<int32_t>& out) {
    // Cleared first so that a key given twice ends with the last list alone and not with both
    // joined.
    out.clear();
    if (!in.BeginArray()) return false;
    while (in.NextItem()) {
        int32_t value = 0;
        if (!in.Int(value)) return false;
        out.push_back(value);
    }
    // The loop ends both at the closing bracket and on a reader fault; Failed tells the two apart.
    return !in.Failed();
}

bool QuickVector3(JsonPull& in, platform::Vector3& out) {
    float values[3];
    int count = 0;
    if (!in.BeginArray()) return false;
    while (in.NextItem()) {
        // The count is tested before the write, so a fourth element is refused instead of landing
        // past the end of values.
        if (count == 3 || !in.Float(values[count++])) return false;
    }
    if (in.Failed() || count != 3) return false;
    out = {values[0], values[1], values[2]};
    return true;
}

bool QuickCondition(JsonPull& in, DataSlotCard& out) {
    // Starts again from the defaults, so a repeated m_ConditionCard does not keep checks from the
    // earlier one.
    out = DataSlotCard{};
    if (!in.BeginObject()) return false;
    std::string_view key;
    while (in.NextKey(key)) {
        // A value starting with n is a null. The full reader treats it like a missing key, so the
        // text is handed over to it.
        if (in.Peek() == 'n') return false;
        bool ok = true;
        if (key == "Notes") ok = in.String(out.Notes);
        else if (key == "m_spade_check") ok = in.Bool(out.m_spade_check);
        else if (key == "m_heart_check") ok = in.Bool(out.m_heart_check);
        else if (key == "m_diamond_check") ok = in.Bool(out.m_diamond_check);
        else if (key == "m_clover_check") ok = in.Bool(out.m_clover_check);
        else if (key == "m_wild_check") ok = in.Bool(out.m_wild_check);
        else if (key == "m_card_no_min") ok = in.Int(out.m_card_no_min);
        else if (key == "m_card_no_max") ok = in.Int(out.m_card_no_max);
        else ok = in.Skip();
        if (!ok) return false;
    }
    return !in.Failed();
}

// Fills a slot in place. The caller passes a freshly made one, so keys that are absent keep the
// same defaults as in ReadSlot. A false return carries no message; it makes QuickRead give up the
// whole text.
bool QuickSlot(JsonPull& in, DataSlotInfo& slot) {
    if (!in.BeginObject()) return false;
    std::string_view key;
    while (in.NextKey(key)) {
        if (in.Peek() == 'n') return false;
        bool ok = true;
        if (key == "m_id") ok = in.Int(slot.m_id);
        else if (key == "m_pos") ok = QuickVector3(in, slot.m_pos);
        else if (key == "m_scale") ok = QuickVector3(in, slot.m_scale);
        else if (key == "m_rotate") ok = in.Int(slot.m_rotate);
        else if (key == "m_sortingOrder") ok = in.Int(slot.m_sortingOrder);
        else if (key == "m_back") ok = in.Bool(slot.m_back);
        else if (key == "m_child") ok = in.Bool(slot.m_child);
        else if (key == "m_lock") ok = in.Bool(slot.m_lock);
        else if (key == "m_touch_enable") ok = in.Bool(slot.m_touch_enable);
        else if (key == "m_ConditionCard") ok = QuickCondition(in, slot.m_ConditionCard);
        else if (key == "m_open_slot") ok = QuickIntList(in, slot.m_open_slot);
        else if (key == "m_link_slot") ok = QuickIntList(in, slot.m_link_slot);
        else if (key == "m_child_slot") ok = QuickIntList(in, slot.m_child_slot);
        else ok = in.Skip();
        if (!ok) return false;
    }
    return !in.Failed();
}

// Quick counterpart of ReadSeeds, except that it replaces the contents of out instead of
// appending.
bool QuickSeeds(JsonPull& in, std::vector<SeedInfo>& out) {
    out.clear();
    if (!in.BeginArray()) return false;
    while (in.NextItem()) {
        SeedInfo seed;
        if (!in.BeginObject()) return false;
        std::string_view key;
        while (in.NextKey(key)) {
            if (in.Peek() == 'n') return false;
            bool ok = true;
            if (key == "m_seed") ok = in.Int(seed.m_seed);
            else if (key == "m_win_rate") ok = in.Int(seed.m_win_rate);
            else ok = in.Skip();
            if (!ok) return false;
        }
        // The inner loop also stops on a fault, so this keeps a half-read seed out of the list.
        if (in.Failed()) return false;
        out.push_back(seed);
    }
    return !in.Failed();
}

// The keys of a stage object, one bit each, so that an entry can be laid
// over its shape: a key the entry gives replaces the shape's value.
enum StageKey : uint32_t {
    // The enumerators are bit positions, not masks: K_DECKS is 3 and its mask is 1u << 3 = 8. The
    // 17 positions, 0 to 16, fit the 32-bit keys field.
    K_STAGE, K_NAME, K_BG, K_DECKS, K_HAND_COUNT, K_SEEDS, K_SEEDS_1, K_SEEDS_2, K_SEEDS_3, K_SEEDS_4, K_SEEDS_5,
    K_SEEDS_6, K_CLEAR, K_LOCK, K_SOON, K_SLOTS, K_HAND,
};

// One stage object as read, together with the record of which keys it gave. Without that record a
// value equal to the default could not be told from a missing one. The shape name is a view into
// the text being read and must not outlive it.
struct QuickEntry {
    DataStageInfo stage;
    uint32_t keys = 0;            // StageKey bits present
    std::string_view shape;       // data() is nullptr when no shape is named
};

// Does for parsed records what Resolve does for JSON: a key the entry gave replaces the whole
// value, even when its list is empty. A key that QuickStage marks but this function omits would
// silently keep the shape's value.
void LayOver(const QuickEntry& entry, DataStageInfo& base) {
    const DataStageInfo& over = entry.stage;
    const auto has = [&](StageKey key) { return (entry.keys >> key) & 1u; };
    if (has(K_STAGE)) base.m_stage = over.m_stage;
    if (has(K_NAME)) base.m_stage_name = over.m_stage_name;
    if (has(K_BG)) base.m_bg = over.m_bg;
    if (has(K_DECKS)) base.m_deck_count = over.m_deck_count;
    if (has(K_HAND_COUNT)) base.m_hand_count = over.m_hand_count;
    if (has(K_SEEDS)) base.m_seeds = over.m_seeds;
    if (has(K_SEEDS_1)) base.m_seeds_1 = over.m_seeds_1;
    if (has(K_SEEDS_2)) base.m_seeds_2 = over.m_seeds_2;
    if (has(K_SEEDS_3)) base.m_seeds_3 = over.m_seeds_3;
    if (has(K_SEEDS_4)) base.m_seeds_4 = over.m_seeds_4;
    if (has(K_SEEDS_5)) base.m_seeds_5 = over.m_seeds_5;
    if (has(K_SEEDS_6)) base.m_seeds_6 = over.m_seeds_6;
    if (has(K_CLEAR)) base.m_clear = over.m_clear;
    if (has(K_LOCK)) base.m_lock = over.m_lock;
    if (has(K_SOON)) base.m_commingsoon = over.m_commingsoon;
    if (has(K_SLOTS)) base.m_listSlot = over.m_listSlot;
    if (has(K_HAND)) base.m_listHand = over.m_listHand;
}

// Reads one stage object (an entry or a shape) at the reader's position.
bool QuickStage(JsonPull& in, QuickEntry& entry) {
    // Serves entries and shapes alike. The values land in entry.stage, and the keys that were
    // present are noted in entry.keys for LayOver.
    DataStageInfo& stage = entry.stage;
    if (!in.BeginObject()) return false;
    std::string_view key;
    while (in.NextKey(key)) {
        if (in.Peek() == 'n') return false;
        bool ok = true;
        const auto mark = [&](StageKey bit) { entry.keys |= 1u << bit; };
        // Assignment binds tighter than the comma, so ok takes the result of the read and mark
        // runs after it. The mark is set even when the read fails, which has no effect because the
        // whole result is then dropped.
        if (key == "m_stage") ok = in.Int(stage.m_stage), mark(K_STAGE);
        else if (key == "m_stage_name") ok = in.String(stage.m_stage_name), mark(K_NAME);
        else if (key == "m_bg") ok = in.String(stage.m_bg), mark(K_BG);
        else if (key == "m_deck_count") ok = in.Int(stage.m_deck_count), mark(K_DECKS);
        else if (key == "m_hand_count") ok = in.Int(stage.m_hand_count), mark(K_HAND_COUNT);
        else if (key == "m_seeds") ok = QuickSeeds(in, stage.m_seeds), mark(K_SEEDS);
        else if (key == "m_seeds_1") ok = QuickSeeds(in, stage.m_seeds_1), mark(K_SEEDS_1);
        else if (key == "m_seeds_2") ok = QuickSeeds(in, stage.m_seeds_2), mark(K_SEEDS_2);
        else if (key == "m_seeds_3") ok = QuickSeeds(in, stage.m_seeds_3), mark(K_SEEDS_3);
        else if (key == "m_seeds_4") ok = QuickSeeds(in, stage.m_seeds_4), mark(K_SEEDS_4);
        else if (key == "m_seeds_5") ok = QuickSeeds(in, stage.m_seeds_5), mark(K_SEEDS_5);
        else if (key == "m_seeds_6") ok = QuickSeeds(in, stage.m_seeds_6), mark(K_SEEDS_6);
        else if (key == "m_clear") ok = in.Int(stage.m_clear), mark(K_CLEAR);
        else if (key == "m_lock") ok = in.Bool(stage.m_lock), mark(K_LOCK);
        else if (key == "m_commingsoon") ok = in.Bool(stage.m_commingsoon), mark(K_SOON);
        else if (key == "shape") {
            // Named twice, or not by a plain text: left to the full reader.
            if (entry.shape.data() || in.Peek() != '"') return false;
            std::string_view raw;
            ok = in.Skip(&raw);
            // raw still has its quotes, which are cut off here. Even an empty name leaves data()
            // non-null, so it counts as a named shape.
            if (ok) entry.shape = raw.substr(1, raw.size() - 2);
        } else if (key == "m_listSlot") {
            // Marked before reading, so an empty array still replaces the slots of the shape.
            mark(K_SLOTS);
            stage.m_listSlot.clear();
            ok = in.BeginArray();
            while (ok && in.NextItem()) {
                DataSlotInfo slot;
                ok = QuickSlot(in, slot);
                // Pushed only after a complete read; a failed slot ends the loop and then the
                // whole quick read.
                if (ok) stage.m_listSlot.push_back(std::move(slot));
            }
            ok = ok && !in.Failed();
        } else if (key == "m_listHand") {
            mark(K_HAND);
            stage.m_listHand.clear();
            ok = in.BeginArray();
            while (ok && in.NextItem()) {
                // Same defaults as in ReadStage: a card object without fields is a spade of rank
                // 1.
                int32_t kind = ToInt(CARD_KIND::SPADE);
                CARD card;
                ok = in.BeginObject();
                std::string_view field;
                while (ok && in.NextKey(field)) {
                    if (in.Peek() == 'n') return false;
                    if (field == "kind") ok = in.Int(kind);
                    else if (field == "no") ok = in.Int(card.no);
                    else ok = in.Skip();
                }
                ok = ok && !in.Failed();
                card.kind = static_cast<CARD_KIND>(kind);
                if (ok) stage.m_listHand.push_back(card);
            }
            ok = ok && !in.Failed();
        } else {
            ok = in.Skip();
        }
        if (!ok) return false;
    }
    return !in.Failed();
}

}  // namespace

std::shared_ptr<DataStageList> StageListLoader::QuickRead(std::string_view text) {
    // One pass over the text: entries are read as they come and laid over
    // their shapes at the end, since "shapes" may follow "m_listStage".
    JsonPull in(text);
    // Shape names and their raw text, both as views into text. Nothing is parsed at this point, so
    // a shape that no entry names is not checked for its content by this reader.
    std::map<std::string_view, std::string_view> shapes;
    std::vector<QuickEntry> entries;
    bool haveStages = false;
    if (!in.BeginObject()) return nullptr;
    std::string_view key;
    while (in.NextKey(key)) {
        if (key == "shapes") {
            // A repeated "shapes" object replaces the earlier one, and a repeated m_listStage does
            // the same below.
            shapes.clear();
            if (!in.BeginObject()) return nullptr;
            std::string_view name;
            while (in.NextKey(name)) {
                std::string_view raw;
                if (!in.Skip(&raw)) return nullptr;
                shapes[name] = raw;
            }
        } else if (key == "m_listStage") {
            entries.clear();
            haveStages = true;
            if (!in.BeginArray()) return nullptr;
            while (in.NextItem()) {
                // The entry is built in place at the end of the vector and filled there; on
                // failure the vector is dropped with the function.
                if (!QuickStage(in, entries.emplace_back())) return nullptr;
            }
        } else if (!in.Skip()) {
            return nullptr;
        }
    }
    // Trailing text or a missing stage list is left to FullRead, which turns it into an error
    // message.
    if (!in.AtEnd() || !haveStages) return nullptr;

    // Each shape is read once; its entries start from a copy.
    std::map<std::string_view, DataStageInfo> readShapes;
    auto list = std::make_shared<DataStageList>();
    list->m_listStage.reserve(entries.size());
    for (QuickEntry& entry : entries) {
        // A null data pointer means no shape was named, so the stage is complete and can be moved
        // out.
        if (!entry.shape.data()) {
            list->m_listStage.push_back(std::move(entry.stage));
            continue;
        }
        auto known = readShapes.find(entry.shape);
        if (known == readShapes.end()) {
            const auto shape = shapes.find(entry.shape);
            // An unknown shape is not reported here; the full reader meets it again and names it
            // in its error.
            if (shape == shapes.end()) return nullptr;
            JsonPull shapeIn(shape->second);
            QuickEntry base;
            // The raw text must hold exactly one stage object. A shape name inside the shape
            // itself is read but not followed, so shapes do not nest; Resolve behaves the same
            // way.
            if (!QuickStage(shapeIn, base) || !shapeIn.AtEnd()) return nullptr;
            known = readShapes.emplace(entry.shape, std::move(base.stage)).first;
        }
        // A copy, because later entries may start from the same shape and LayOver changes the
        // stage it is given.
        DataStageInfo stage = known->second;
        LayOver(entry, stage);
        list->m_listStage.push_back(std::move(stage));
    }
    return list;
}

StageListLoader& StageListLoader::Instance() {
    static StageListLoader instance;
    return instance;
}

// Maps a game mode to the name under which its list is requested and cached. Modes without a case
// of their own share the general list. Validate compares against the battle name to recognise
// battle lists.
std::string_view StageListLoader::ResourceName(GAME_MODE mode) {
    switch (mode) {
        case GAME_MODE::WINNING: return "Data/WinningStageList";
        case GAME_MODE::LEVEL: return "Data/LevelStageList";
        case GAME_MODE::DAILY: return "Data/DailyStageList";
        case GAME_MODE::TUTORIAL: return "Data/TutorialStageList";
        case GAME_MODE::BATTLE: return "Data/BattleStageList";
        default: return "Data/StageDataList";
    }
}

// Drops the cached lists along with the old source, since their text came from it. Lists already
// handed out stay alive through their shared pointers.
void StageListLoader::SetTextSource(TextSource source) {
    m_source = std::move(source);
    m_loaded.clear();
}

// Leaves the loader without a source, so Load reports an error until SetTextSource is called
// again.
void StageListLoader::Reset() {
    SetTextSource(nullptr);
}

// Returns the cached list or reads, checks and caches it. A failure is logged and returned but not
// cached, so the next call asks the source again.
StageListLoader::Result StageListLoader::Load(std::string_view resourceName) {
    if (const auto it = m_loaded.find(resourceName); it != m_loaded.end()) return {it->second, {}};
    Result result;
    if (!m_source) {
        result.error = platform::Format("{0}: no stage-list source is set", resourceName);
    } else if (auto text = m_source(resourceName)) {
        result = Parse(resourceName, *text);
    } else {
        result.error = platform::Format("{0}: the stage-list asset is missing", resourceName);
    }
    if (!result) {
        LUMO_LOG_ERROR(result.error);
        return result;
    }
    m_loaded.emplace(std::string(resourceName), result.list);
    return result;
}

// Reads and validates a text without touching the cache; only Load stores the result.
StageListLoader::Result StageListLoader::Parse(std::string_view resourceName, std::string_view text) {
    // The quick reader takes the lists as the tools write them; the full
    // reader takes the rest of JSON and names what is wrong with the text.
    Result result;
    if (auto quick = QuickRead(text)) {
        result.list = std::move(quick);
    } else {
        result = FullRead(resourceName, text);
        if (!result) return result;
    }
    // Runs after either reader, so a list accepted by the quick path meets the same rules.
    const auto errors = Validate(resourceName, *result.list);
    if (!errors.empty()) {
        // The list is withdrawn even for a single fault, so a caller gets either a valid list or
        // error text. The messages are joined with one line break between them.
        result.list.reset();
        for (const auto& error : errors) result.error += (result.error.empty() ? "" : "\n") + error;
    }
    return result;
}

StageListLoader::Result StageListLoader::FullRead(std::string_view resourceName, std::string_view text) {
    Result result;
    // Bounded before the parse: resolving a shape copies its subtree.
    const auto read = platform::ParseJsonText(text);
    const Json& root = read.value;
    // These two faults keep the parser's own reason, because "not a JSON object" would mislead for
    // a text that is merely too deep or too large.
    if (read.fault == platform::JsonFault::TooDeep || read.fault == platform::JsonFault::TooLarge) {
        result.error = platform::Format("{0}: {1}", resourceName, read.reason);
        return result;
    }
    if (!read || !root.is_object()) {
        result.error = platform::Format("{0}: not a JSON object", resourceName);
        return result;
    }
    const auto shapes = root.find("shapes");
    // A shapes value that is not an object counts as absent; an entry that names a shape then
    // fails in Resolve as naming an unknown one.
    const bool hasShapes = shapes != root.end() && shapes->is_object();
    const auto stages = root.find("m_listStage");
    if (stages == root.end() || !stages->is_array()) {
        result.error = platform::Format("{0}: no m_listStage array", resourceName);
        return result;
    }
    auto list = std::make_shared<DataStageList>();
    list->m_listStage.reserve(stages->size());
    for (size_t i = 0; i < stages->size(); ++i) {
        // The first faulty entry ends the read and the list built so far is discarded. Its number
        // is one-based, so a fault at i = 0 is reported as entry 1.
        try {
            list->m_listStage.push_back(ReadStage(Resolve((*stages)[i], hasShapes ? &*shapes : nullptr)));
        } catch (const AssetError& e) {
            result.error = platform::Format("{0}: entry {1}: {2}", resourceName, i + 1, e.what());
            return result;
        }
    }
    result.list = std::move(list);
    return result;
}

// Collects the faults of the stages in list order; an empty result means the list is accepted. A
// battle stage whose number differs from its position is only logged as a warning and does not
// reject the list.
std::vector<std::string> StageListLoader::Validate(std::string_view resourceName, const DataStageList& list) {
    std::vector<std::string> errors;
    const bool battle = resourceName == ResourceName(GAME_MODE::BATTLE);
    for (size_t i = 0; i < list.m_listStage.size(); ++i) {
        const auto& stage = list.m_listStage[i];
        ValidateStage(stage, platform::Format("{0}: entry {1} (stage {2})", resourceName, i + 1, stage.m_stage), errors);
        // Battle rooms store m_stage but the deal takes a position; they must agree.
        if (battle && stage.m_stage != static_cast<int32_t>(i + 1)) {
            LUMO_LOG_WARNING(platform::Format("{0}: entry {1} has m_stage {2}; battle stages should equal their position",
                                              resourceName, i + 1, stage.m_stage));
        }
    }
    return errors;
}

}  // namespace Lumo::Data
