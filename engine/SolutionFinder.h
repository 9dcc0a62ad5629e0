#pragma once
// Plans the moves of an AI opponent on a dealt board: a depth-first search
// with backtracking whose plays are tried in an order shuffled by the
// solver's own seeded generator, the stock draw always last. The search is
// capped at NODE_LIMIT nodes; the result says whether its path clears the
// board. Each move carries a think time drawn from the configured range of
// the AI's difficulty.
//
// The solver reads its own copy of the deal document, so a search never
// changes the cards another reader (the opponent board) holds.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AiThinkTimes.h"
#include "engine/CardActionInfo.h"
#include "engine/DecisionNode.h"
#include "engine/SeedRnd.h"
#include "engine/SolverRecords.h"

class SolutionFinder {
public:
    // The node whose id this is ends the search (the root is node 0).
    static constexpr int32_t NODE_LIMIT = 15000;

    enum class Outcome {
        NOT_RUN,       // no search yet
        CLEARED,       // the path clears the board
        NODE_LIMIT,    // stopped at the cap; the path is the one held then
        NO_PATH,       // the whole tree was searched; the path is empty
        INVALID_DEAL,  // the document is no successful deal; the path is empty
    };

    SolutionFinder(const nlohmann::json& rawData, AiThinkTimes thinkTimes);

    // Plans the path. aiSeed 0 seeds the search from the clock.
    std::vector<AiCardActionInfo> FindSolution(int32_t difficulty, int32_t aiSeed);

    // Stock cards left at the end of the returned path.
    int32_t GetRemainStockCount() const { return static_cast<int32_t>(HandCards.size()); }
    // True only when the returned path clears the board.
    bool PathClearsBoard() const { return outcome == Outcome::CLEARED; }
    Outcome LastOutcome() const { return outcome; }
    // Nodes entered by the last search, the root included.
    int32_t NodesEntered() const { return chooseID; }
    int32_t UsedSeed() const { return rnd.useSeed; }

    // Debugging hooks; they do nothing.
    void Log(std::string_view) const {}
    void LogCurrentState(int32_t) const {}

private:
    struct Frame {
        DecisionNode* node;
        int32_t id;
        size_t next = 0;  // the next child to try
    };

    void Reset(int32_t difficulty, int32_t aiSeed);
    // Enters a node: applies its move and answers whether the search ends
    // here (board clear or node cap); otherwise builds its children.
    bool Enter(DecisionNode& node, int32_t& id);
    void Apply(const DecisionNode& node, int32_t id);
    void Undo(const DecisionNode& node, int32_t id);
    void FindAvailableActions(DecisionNode& node, bool shufflePlayTouch);
    void RecordPath(const std::vector<Frame>& frames, const DecisionNode* clearing);

    bool IsOpen(int32_t slotId) const;
    bool InSlots(int32_t slotId) const;
    void DoTouchPlayCard(int32_t id, const SolverCard& card);
    void UndoTouchPlayCard(int32_t id, const SolverCard& card);
    void TouchStock();
    void UndoTouchStock(int32_t id);
    void RefreshSlotStatus();
    float GetIdleTime();

    SolverDeal rawGameData;
    bool validDeal = false;
    AiThinkTimes thinkTimes;

    std::vector<SolverCard> PlayCards;
    std::vector<SolverCard> HandCards;  // the last entry is the top card
    std::vector<SolverSlot> Slots;      // the slots still holding a card
    std::vector<SolverCard> stackWaste; // the last entry is the top card
    std::vector<SolverSlot> listRemovedSlots;
    std::vector<AiCardActionInfo> listSolutionActions;
    std::unordered_map<int32_t, int32_t> slotsHeld;  // slot id -> copies in Slots

    DecisionNode rootNode{ActionType::NONE, std::nullopt};
    DecisionNode* currentNode = &rootNode;
    int32_t chooseID = 0;
    SeedRnd rnd{1};
    int32_t aiDifficulty = 1;
    Outcome outcome = Outcome::NOT_RUN;
    bool loggedNoThinkTime = false;
};
