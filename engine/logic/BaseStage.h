#pragma once
// One dealt game: the layout's slots with their cards, the undealt rest, the
// stock and the waste, plus the play rule and the stage's command operations.

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"
#include "engine/data/DataStageList.h"
#include "engine/logic/CardList.h"
#include "engine/logic/SlotList.h"

namespace Lumo::Logic {

// Why a deal could not be made; the deal answer carries it as "ret".
enum class DealStatus : int32_t {
    OK = 0,
    STAGE_LIST_UNAVAILABLE = 1,  // missing, unreadable or failed its checks
    STAGE_LIST_EMPTY = 2,
    NEGATIVE_STAGE = 3,
    CHILD_SLOT_EMPTY = 4,        // a stack's parent holds a card, a child slot none
};

class BaseStage {
public:
    BaseStage(GAME_MODE game_mode, int32_t cur_stage);
    virtual ~BaseStage() = default;

    static std::unique_ptr<BaseStage> NEW(GAME_MODE game_mode, int32_t stage);

    // Deals: picks the layout, difficulty and seed, seeds the deal generator,
    // makes and shuffles the deck, fills the slots and the stock.
    // diffcult 0 = random; seed 0 = chosen from the layout's list (or made).
    virtual DealStatus Init(int32_t diffcult, int32_t seed, bool test_wild);

    // Fills the slots from the dummy in three passes: exact cards, then
    // conditioned slots, then the rest.
    void PlayCardInit();
    // A random stock: the next m_hand_count cards of the dummy, the last one on top.
    void HandCardInit();

    static bool TryGetWinRate(const std::vector<Data::SeedInfo>& listData, int32_t seed, int32_t& winRate);

    // The play rule: ranks one apart (King and Ace adjacent) or either card
    // wild; suits never matter. False when either card is missing.
    static bool CheckCardCard(const Data::DataCard* card1, const Data::DataCard* card2);

    // The command protocol on this stage. Each fills the answer table.
    void HandOpenHash(nlohmann::json& table);
    void SlotTouchHash(int32_t slotid, nlohmann::json& table);
    void Open(nlohmann::json& table);
    void AddHand5(nlohmann::json& table);
    void WildAddHash(nlohmann::json& table);
    void AIRun(nlohmann::json& table);
    void Commbo(nlohmann::json& table);
    // Reverts a logged answer (commands 4, 6 and 7).
    void Undo(nlohmann::json& table, const nlohmann::json& jData);

    // The layout dealt; none before a successful Init.
    const Data::DataStageInfo* Layout() const { return m_layout; }

    SlotList m_slots;
    CardList m_DummyCard;  // the undealt remainder of the shuffled deck
    CardList m_DeckCard;   // emptied by Init; nothing fills it
    CardList m_HandCard;   // the stock; last card on top
    CardList m_TrashCard;  // the waste; last card on top
    GAME_MODE m_game_mode;
    int32_t m_cur_stage;   // as asked; the 1-based position picked when 0 was asked
    int32_t m_map_idx = 0; // m_stage of the layout used
    int32_t m_deck_count = 0;
    int32_t m_hand_count = 0;
    int32_t m_cnt_combo = 0;
    int32_t m_seed_init = 0;
    int32_t m_seed_win = 0;
    int32_t m_move_count = -1;  // -1 until the first draw

private:
    template <typename Pass>
    void FillSlots(Pass accepts);
    void PredefinedHandInit(const std::vector<Data::CARD>& listHand);
    void PickSeed(int32_t diffcult, int32_t& seed);
    int32_t InsertIntoStock(CardPtr card);
    void DissolveStack(SlotInfo& top, nlohmann::json& multiCard);
    void UndoSlotTouch(const nlohmann::json& jData, Data::DataCard* played);

    std::shared_ptr<const Data::DataStageList> m_stageList;  // keeps the layout alive
    const Data::DataStageInfo* m_layout = nullptr;
};

}  // namespace Lumo::Logic
