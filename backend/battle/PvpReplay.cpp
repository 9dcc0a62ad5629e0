/*
 * Rebuilds a room's deal from its seed, runs the submitted actions on that board one after
 * another, and reports what the board is left holding with an upper bound on the score. The first
 * action that cannot be carried out ends the run with a fault naming its index. Draws and plays
 * push the engine's answer onto a stack, and an undo hands the newest one back to the engine. The
 * deal generator's seed and state are saved before the board is dealt and restored on the way out.
 */
#include "backend/battle/PvpReplay.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/RandomSeed.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/Command.h"

namespace backend::battle {
namespace {

using Lumo::Logic::BaseStage;
using Lumo::Logic::Command;
using Lumo::Logic::ToInt;
using nlohmann::json;

// Empty when the key is absent, the value is not a JSON integer (2.0 is refused too), or it does
// not fit 32 bits: 3000000000 yields nothing rather than a wrapped number.
std::optional<int32_t> Int(const json& action, const char* key) {
    auto it = action.find(key);
    if (it == action.end() || !it->is_number_integer()) return std::nullopt;
    const int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

int32_t LowestCardId(const BaseStage& stage) {
    int32_t lowest = std::numeric_limits<int32_t>::max();
    for (const auto& slot : stage.m_slots.Slots())
        if (slot.card) lowest = std::min(lowest, slot.card->m_card_seq_id);
    for (const auto& card : stage.m_HandCard.Cards()) lowest = std::min(lowest, card->m_card_seq_id);
    return lowest;
}

// Gives the slot's own m_id, not its position in the list; -1 means no slot holds the card, as
// after it was played.
int32_t SlotOfCard(const BaseStage& stage, int32_t cardId) {
    for (const auto& slot : stage.m_slots.Slots())
        if (slot.card && slot.card->m_card_seq_id == cardId) return slot.slot.m_id;
    return -1;
}

// The deal generator is one per process: a replay inside the game's own
// process (the embedded cloud) must leave the game's deal where it was.
class KeepDealGenerator {
public:
    KeepDealGenerator() : m_seed(Lumo::Base::RandomSeed::Instance().Seed()), m_state(Lumo::Base::RandomSeed::Generator()) {}
    ~KeepDealGenerator() {
        Lumo::Base::RandomSeed::Instance().Init(m_seed);
        // Put back after Init, so the saved state stands whatever Init does to the generator.
        Lumo::Base::RandomSeed::Generator() = m_state;
    }
    KeepDealGenerator(const KeepDealGenerator&) = delete;
    KeepDealGenerator& operator=(const KeepDealGenerator&) = delete;

private:
    int32_t m_seed;
    Lumo::Base::SubtractiveGenerator m_state;
};

}  // namespace

PvpReplayResult ReplayPvpStream(int32_t stage, int32_t difficult, int32_t seed, const json& actions,
                                const PvpScoreCap& cap) {
    // Must come before the board's Init; as a local it restores the generator on every return,
    // refusals included.
    const KeepDealGenerator keep;
    PvpReplayResult result;
    auto refuse = [&](size_t index, std::string why) {
        result.legal = false;
        result.fault = "action " + std::to_string(index) + ": " + std::move(why);
        return result;
    };
    if (!actions.is_array() && !actions.is_null()) return refuse(0, "the actions are not a list");
    std::unique_ptr<BaseStage> board = BaseStage::NEW(Lumo::GAME_MODE::BATTLE, stage);
    if (board->Init(difficult, seed, false) != Lumo::Logic::DealStatus::OK) {
        result.fault = "the room's deal cannot be made";
        return result;
    }
    // Taken before anything moves: later the lowest card could leave the slots and the stock, and
    // every id would shift.
    const int32_t lowest = LowestCardId(*board);
    // The deal itself turns the first stock card onto the waste, as the game
    // does before play starts: the stream's actions come after it, and it is
    // no action an undo can take back.
    if (board->m_HandCard.Count() > 0) {
        json opening = json::object();
        board->HandOpenHash(opening);
    }

    // What an undo takes back: the engine's answer, and whether it was a play.
    struct Done {
        json answer;
        bool play = false;
    };
    // Newest last, so undos run in reverse order of the actions.
    std::vector<Done> undoable;
    int plays = 0;
    const json none = json::array();
    const json& list = actions.is_array() ? actions : none;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& action = list[i];
        if (!action.is_object()) return refuse(i, "not an object");
        const auto type = Int(action, "type");
        json answer = json::object();
        // A missing or malformed type is an empty optional, equal to no number, and ends as an
        // unknown type.
        if (type == 1) {
            board->HandOpenHash(answer);
            // An answer without "ret" counts as a failure, since the default is 1.
            if (answer.value("ret", 1) != 0) return refuse(i, "the stock is empty");
            // An accepted answer carrying another command changes nothing here: a later undo skips
            // it.
            if (answer.value("Command", -1) == ToInt(Command::HAND_OPEN)) undoable.push_back({std::move(answer), false});
        } else if (type == 2) {
            const auto cardId = Int(action, "cardID");
            if (!cardId) return refuse(i, "no card id");
            // Stream ids count from 1: with a lowest id of 101, cardID 5 is card 105.
            const int32_t slot = SlotOfCard(*board, *cardId + lowest - 1);
            if (slot < 0) return refuse(i, "the card is not on the board");
            board->SlotTouchHash(slot, answer);
            if (answer.value("ret", 1) != 0) return refuse(i, "the card cannot be played");
            ++plays;
            undoable.push_back({std::move(answer), true});
        } else if (type == 3) {
            if (undoable.empty()) return refuse(i, "nothing to undo");
            json ignored = json::object();
            board->Undo(ignored, undoable.back().answer);
            // A play taken back earns nothing, so play, undo, play counts once.
            if (undoable.back().play) --plays;
            undoable.pop_back();
        } else {
            return refuse(i, "unknown type");
        }
    }
    result.legal = true;
    result.remainCard = static_cast<int>(std::count_if(board->m_slots.Slots().begin(), board->m_slots.Slots().end(),
                                                       [](const auto& slot) { return slot.card != nullptr; }));
    result.stockLeft = board->m_HandCard.Count();
    result.cleared = result.remainCard == 0;
    // With the default caps, 30 plays give 13500; clearing with 3 stock cards left adds 50 + 300 +
    // 16667, making 30517.
    result.scoreCap = static_cast<int64_t>(plays) * cap.perCard;
    if (result.cleared)
        result.scoreCap += cap.clearBonus + static_cast<int64_t>(result.stockLeft) * cap.perStockCardLeft +
                           cap.timeBonusMost;
    return result;
}

}  // namespace backend::battle
