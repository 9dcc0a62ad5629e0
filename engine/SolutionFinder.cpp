/*
 * Searches for a sequence of plays and draws that empties the board, changing one shared set of
 * piles in place. FindSolution resets the piles from the kept deal, then walks the tree with its
 * own stack of frames: Enter applies a node's move and lists its children, and Undo takes the move
 * back once they are exhausted. Moves must be undone in exact reverse order, because each undo
 * pops the top of the waste. When the search stops, the path is read off the frames.
 */
#include "engine/SolutionFinder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

constexpr int32_t WILD = 15;

// The play rule: either card wild, ranks one apart, or King and Ace.
bool CheckCardCard(const SolverCard& card, const SolverCard& top) {
    // A wild card matches whatever the ranks are, so this comes before the rank tests.
    if (card.CardKind == WILD || top.CardKind == WILD) return true;
    if (std::abs(card.CardNo - top.CardNo) == 1) return true;
    // King and Ace are 12 apart, so the step test above misses them.
    return (card.CardNo == 13 && top.CardNo == 1) || (card.CardNo == 1 && top.CardNo == 13);
}

// Moves the first match into out and erases it, keeping the order of the rest; out is left as it
// was when nothing matches.
template <typename T, typename Pred>
bool TakeFirst(std::vector<T>& list, Pred pred, T& out) {
    const auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return false;
    out = std::move(*it);
    list.erase(it);
    return true;
}

}  // namespace

SolutionFinder::SolutionFinder(const nlohmann::json& rawData, AiThinkTimes times) : thinkTimes(std::move(times)) {
    // An unreadable document or a nonzero ret leaves validDeal false, and FindSolution then
    // returns an empty path.
    if (auto deal = SolverDeal::Read(rawData); deal && deal->ret == 0) {
        rawGameData = std::move(*deal);
        validDeal = true;
    }
}

std::vector<AiCardActionInfo> SolutionFinder::FindSolution(int32_t difficulty, int32_t aiSeed) {
    Reset(difficulty, aiSeed);
    if (!validDeal) {
        LUMO_LOG_ERROR("SolutionFinder: the document is not a successful deal; no path");
        outcome = Outcome::INVALID_DEAL;
        return {};
    }
    // The game's own opening draw; it is not part of the path.
    if (!HandCards.empty()) TouchStock();

    // Depth-first over an explicit stack: the depth is bounded by the cards
    // in play, not by the call stack.
    std::vector<Frame> frames;
    int32_t id = 0;
    // The root carries no move, so this only tests for a board that starts empty and lists the
    // first children.
    if (Enter(rootNode, id)) {
        RecordPath(frames, nullptr);
        return listSolutionActions;
    }
    frames.push_back({&rootNode, id});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next < frame.node->listAvailableDecisions.size()) {
            DecisionNode& child = frame.node->listAvailableDecisions[frame.next++];
            int32_t childId = 0;
            if (Enter(child, childId)) {
                // A clearing child has no frame yet, so its move is passed separately. At the node
                // cap the child's move was already taken back, so it is left out.
                RecordPath(frames, outcome == Outcome::CLEARED ? &child : nullptr);
                return listSolutionActions;
            }
            // The push may reallocate frames and leave the frame reference dangling, so the loop
            // restarts and fetches it again. The node pointers stay valid, since a node's child
            // list does not change while a descendant is on the stack.
            frames.push_back({&child, childId});
            continue;
        }
        Undo(*frame.node, frame.id);
        frame.node->listAvailableDecisions.clear();  // an exhausted subtree is never visited again
        frames.pop_back();
    }
    outcome = Outcome::NO_PATH;
    return listSolutionActions;
}

void SolutionFinder::Reset(int32_t difficulty, int32_t aiSeed) {
    // The search consumes its lists, so each run starts from fresh copies and FindSolution can be
    // called again.
    PlayCards = rawGameData.PlayCard;
    HandCards = rawGameData.HandCard;
    // A listed slot that received no card lies empty from the start: it must
    // not keep the cards under it covered.
    Slots.clear();
    slotsHeld.clear();
    for (const SolverSlot& slot : rawGameData.Slot) {
        const bool holdsCard = std::any_of(PlayCards.begin(), PlayCards.end(),
                                           [&](const SolverCard& card) { return card.SlotID == slot.SlotID; });
        if (!holdsCard) continue;
        Slots.push_back(slot);
        // A count rather than a flag: a slot id listed twice stays held until both copies are
        // removed.
        ++slotsHeld[slot.SlotID];
    }
    stackWaste.clear();
    listRemovedSlots.clear();
    listSolutionActions.clear();
    chooseID = 0;
    aiDifficulty = difficulty;
    rnd = SeedRnd(aiSeed);
    rootNode = DecisionNode(ActionType::NONE, std::nullopt);
    currentNode = &rootNode;
    outcome = Outcome::NOT_RUN;
    loggedNoThinkTime = false;
}

bool SolutionFinder::Enter(DecisionNode& node, int32_t& id) {
    id = chooseID++;
    Apply(node, id);
    // Tested before the cap, so a move that clears the board on the last permitted node still
    // counts as a clear.
    if (PlayCards.empty()) {
        outcome = Outcome::CLEARED;
        return true;
    }
    // Ids start at 0, so the node with id 15000 is the 15001st entered.
    if (id == NODE_LIMIT) {
        LUMO_LOG_ERROR(platform::Format("THRESHOLD {0}", id));
        // The path ends at this node's parent; take the move back so the
        // stock left matches the path returned.
        Undo(node, id);
        outcome = Outcome::NODE_LIMIT;
        return true;
    }
    FindAvailableActions(node, true);
    return false;
}

void SolutionFinder::Apply(const DecisionNode& node, int32_t id) {
    switch (node.currentAction.actionType) {
        case ActionType::STOCK_TOUCH: TouchStock(); break;
        // The dereference relies on FindAvailableActions giving each play node a card.
        case ActionType::PLAY_CARD_TOUCH: DoTouchPlayCard(id, *node.currentAction.targetCard); break;
        default: break;
    }
}

void SolutionFinder::Undo(const DecisionNode& node, int32_t id) {
    switch (node.currentAction.actionType) {
        case ActionType::STOCK_TOUCH: UndoTouchStock(id); break;
        case ActionType::PLAY_CARD_TOUCH: UndoTouchPlayCard(id, *node.currentAction.targetCard); break;
        default: break;
    }
}

void SolutionFinder::FindAvailableActions(DecisionNode& node, bool shufflePlayTouch) {
    auto& children = node.listAvailableDecisions;
    children.clear();
    // With an empty waste there is nothing to play on, and the draw is the only possible child.
    if (!stackWaste.empty()) {
        const SolverCard& top = stackWaste.back();
        for (const SolverCard& card : PlayCards) {
            // Touch begins as the deal document gives it, while IsOpen is worked out from the
            // slots still held; both must agree. On a waste top of 5, an open 4, 6 or wild card
            // passes.
            if (card.Touch && CheckCardCard(card, top) && IsOpen(card.SlotID)) {
                children.emplace_back(ActionType::PLAY_CARD_TOUCH, card);
            }
        }
    }
    if (shufflePlayTouch) node.ShuffleDecisions(rnd);
    // After the shuffle: a draw is always tried after every play.
    if (!HandCards.empty()) children.emplace_back(ActionType::STOCK_TOUCH, std::nullopt);
}

// Moves are recorded while the search unwinds, so the think times are drawn
// for the last move first.
void SolutionFinder::RecordPath(const std::vector<Frame>& frames, const DecisionNode* clearing) {
    std::vector<const DecisionNode*> path;
    // Starts at 1 to skip the root, which has no move.
    for (size_t i = 1; i < frames.size(); ++i) path.push_back(frames[i].node);
    if (clearing && clearing != &rootNode) path.push_back(clearing);
    listSolutionActions.assign(path.size(), AiCardActionInfo{});
    // The index is tested before it is decremented, so three moves run 2, 1, 0 and an empty path
    // is skipped without unsigned wraparound.
    for (size_t i = path.size(); i-- > 0;) {
        listSolutionActions[i] = AiCardActionInfo::Parse(path[i]->currentAction, GetIdleTime());
    }
}

bool SolutionFinder::InSlots(int32_t slotId) const {
    const auto it = slotsHeld.find(slotId);
    // An emptied slot keeps its key with a count of 0, so finding the key is not enough.
    return it != slotsHeld.end() && it->second > 0;
}

bool SolutionFinder::IsOpen(int32_t slotId) const {
    const auto slot = std::find_if(Slots.begin(), Slots.end(), [&](const SolverSlot& s) { return s.SlotID == slotId; });
    // A slot no longer in Slots counts as closed.
    if (slot == Slots.end()) return false;
    return std::none_of(slot->OpenSlot.begin(), slot->OpenSlot.end(), [&](int32_t cover) { return InSlots(cover); });
}

void SolutionFinder::DoTouchPlayCard(int32_t id, const SolverCard& card) {
    // Starts as the node's copy, so the waste still receives a card if the removal below fails.
    SolverCard played = card;
    if (!TakeFirst(PlayCards, [&](const SolverCard& c) { return c.CardID == card.CardID; }, played)) {
        LUMO_LOG_ERROR(platform::Format("[{0}] 플레이카드 터치 - 카드 제거 실패", id));
    }
    SolverSlot slot;
    if (TakeFirst(Slots, [&](const SolverSlot& s) { return s.SlotID == card.SlotID; }, slot)) {
        --slotsHeld[slot.SlotID];
        // Kept so that the undo can put the slot back with its list of covers.
        listRemovedSlots.push_back(std::move(slot));
    } else {
        LUMO_LOG_ERROR(platform::Format("[{0}] 플레이카드 터치 - 할당된 슬롯 찾기 실패", id));
    }
    // Must follow the slot's removal, so that cards it was covering can become touchable.
    RefreshSlotStatus();
    stackWaste.push_back(played);
}

void SolutionFinder::UndoTouchPlayCard(int32_t id, const SolverCard& card) {
    if (stackWaste.empty()) {
        LUMO_LOG_ERROR(platform::Format("[{0}] UndoTouchPlayCard - 언두할 카드 ID가 맞지 않음", id));
        return;
    }
    SolverCard popped = stackWaste.back();
    stackWaste.pop_back();
    if (popped.CardID != card.CardID) {
        LUMO_LOG_ERROR(platform::Format("[{0}] UndoTouchPlayCard - 언두할 카드 ID가 맞지 않음", id));
    }
    // A provisional value: once the slot is back, RefreshSlotStatus sets Touch from the covering
    // slots.
    popped.Touch = popped.CardFront;
    // The card goes to the end, not to its old place, so moves undone earlier influence the order
    // in which later nodes list their plays.
    PlayCards.push_back(popped);
    SolverSlot slot;
    if (TakeFirst(listRemovedSlots, [&](const SolverSlot& s) { return s.SlotID == card.SlotID; }, slot)) {
        ++slotsHeld[slot.SlotID];
        Slots.push_back(std::move(slot));
    } else {
        LUMO_LOG_ERROR(platform::Format("[{0}] UndoTouchPlayCard - 할당된 슬롯 찾기 실패", id));
    }
    RefreshSlotStatus();
}

// Needs a card in the stock: FindSolution checks before the opening draw, and draw nodes are
// listed only while the stock has cards.
void SolutionFinder::TouchStock() {
    stackWaste.push_back(HandCards.back());
    HandCards.pop_back();
}

void SolutionFinder::UndoTouchStock(int32_t /*id*/) {
    if (stackWaste.empty()) return;
    SolverCard popped = stackWaste.back();
    stackWaste.pop_back();
    // Stock cards have slot 0, so another value is logged; the card still goes back to the stock.
    if (popped.SlotID != 0) LUMO_LOG_ERROR("UndoTouchStock - 슬롯아이디가 있음");
    HandCards.push_back(popped);
}

// Runs after a play or its undo, once Slots and slotsHeld agree. Draws leave the slots alone and
// need no refresh.
void SolutionFinder::RefreshSlotStatus() {
    for (const SolverSlot& slot : Slots) {
        const bool uncovered =
            std::none_of(slot.OpenSlot.begin(), slot.OpenSlot.end(), [&](int32_t cover) { return InSlots(cover); });
        const auto card = std::find_if(PlayCards.begin(), PlayCards.end(),
                                       [&](const SolverCard& c) { return c.SlotID == slot.SlotID; });
        if (card != PlayCards.end()) card->Touch = uncovered;
    }
}

float SolutionFinder::GetIdleTime() {
    const auto& rows = thinkTimes.aiDifficult;
    if (rows.empty()) {
        // Called once per move of the path; the flag limits the message to one per search.
        if (!loggedNoThinkTime) LUMO_LOG_ERROR("SolutionFinder: no AI think-time rows; moves get no pause");
        loggedNoThinkTime = true;
        return 0.0f;
    }
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const AiThinkTime& r) { return r.diff == aiDifficulty; });
    const AiThinkTime& range = row == rows.end() ? rows.front() : *row;
    // Drawn from the generator that also shuffles the plays, so the pauses depend on how many
    // shuffles the search made.
    return rnd.Range(range.min, range.max);
}
