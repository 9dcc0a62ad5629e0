/*
 * Builds deal documents from short slot and card lists, turns solver paths into engine moves and
 * replays them. Both Moves overloads bring their path type to the same PlayMove list; the one for
 * card actions needs the deal document to find the slot of a card. ReplayOnEngine sends that list
 * to the shared LogicManager, where a stage must already be dealt, because it issues only the
 * opening draw and the moves.
 */
#include "SolverTestSupport.h"

#include <map>
#include <string>

#include "engine/logic/LogicManager.h"

namespace solver_test {

Json DealDocument(const std::vector<TinySlot>& slots, const std::vector<TinyCard>& stockFromTop) {
    Json document = {{"ret", 0}, {"Command", 0}, {"Seed", 1}, {"Win", 0}, {"Stage", 1}, {"MapID", 1}};
    Json slotList = Json::array();
    Json play = Json::array();
    for (const TinySlot& slot : slots) {
        Json entry = {{"SlotID", slot.id}, {"Order", slot.id * 10}};
        if (!slot.covers.empty()) entry["OpenSlot"] = slot.covers;
        slotList.push_back(entry);
        if (slot.empty) continue;
        const bool open = slot.covers.empty();
        play.push_back({{"CardID", slot.id}, {"CardKind", slot.kind}, {"CardNo", slot.rank}, {"CardFront", open},
                        {"Touch", open}, {"SlotID", slot.id}});
    }
    Json hand = Json::array();
    for (size_t pos = 0; pos < stockFromTop.size(); ++pos) {
        // The hand array runs from the bottom up, so the list is walked backwards: with three
        // stock cards, pos 0 takes index 2 and id 102, and pos 2 takes the opening card with id
        // 100.
        const size_t fromTop = stockFromTop.size() - 1 - pos;
        const TinyCard& card = stockFromTop[fromTop];
        hand.push_back({{"CardID", 100 + static_cast<int>(fromTop)}, {"CardKind", card.kind}, {"CardNo", card.rank},
                        {"CardFront", false}, {"Touch", false}, {"HandPos", static_cast<int>(pos)}});
    }
    document["Slot"] = slotList;
    document["PlayCard"] = play;
    document["HandCard"] = hand;
    return document;
}

std::vector<PlayMove> Moves(const std::vector<AiCardActionInfo>& path, const Json& document) {
    std::map<int, int> slotOf;
    for (const Json& card : document["PlayCard"]) slotOf[card["CardID"].get<int>()] = card["SlotID"].get<int>();
    std::vector<PlayMove> moves;
    for (const auto& action : path) {
        const bool draw = action.type == static_cast<int>(ActionType::STOCK_TOUCH);
        moves.push_back({draw, draw ? 0 : slotOf[action.cardID]});
    }
    return moves;
}

std::vector<PlayMove> Moves(const std::vector<Lumo::Logic::ExactSolver::Move>& path) {
    std::vector<PlayMove> moves;
    for (const auto& move : path) moves.push_back({move.draw, move.slotId});
    return moves;
}

Replay ReplayOnEngine(const std::vector<PlayMove>& moves) {
    auto& manager = Lumo::Logic::LogicManager::Instance();
    Json answer;
    // The answer is read right after each request, so the replay relies on the callback running
    // before the request returns.
    const auto keep = [&](const Json& value) { answer = value; };
    manager.RequestHandOpen(keep);
    if (answer.value("ret", -1) != 0) return {};
    Replay replay;
    for (const PlayMove& move : moves) {
        if (move.draw) manager.RequestHandOpen(keep);
        else manager.RequestSlotTouch(move.slotId, keep);
        if (answer.value("ret", -1) != 0) return replay;
        // Overwritten by each accepted move, so the last one decides; a refusal returns earlier
        // with accepted still false.
        replay.cleared = answer.contains("GameClear");
    }
    replay.accepted = true;
    return replay;
}

}  // namespace solver_test
