#pragma once
// The opponent's small board in a PvP game: it shows the same deal as the
// player's board and replays the other side's moves on it (a stock draw, a
// card played by id, an undo). It moves card views only: no score, no events,
// nothing written to the snapshot, nothing reacts to taps (its views leave
// the card layer while they are on it).
//
// Card ids are relative to the deal: a view's id is its engine id minus (the
// lowest id of the document's play and hand cards - 1), so the deal's lowest
// card is 1, as the action stream numbers them. Piles and draw orders follow
// the player's board: a play card its slot's order, stock 1000 + n, waste
// 2000 + n (n the cards under it); element 0 of the stock and of the waste is
// the top card.
//
// The stream is the peer's word, so a move the rules would not allow is
// refused and the board stays as it was: a covered card, a card that does not
// match the waste's top card, and an undo of the deal's opening waste card.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/define/CardData.h"
#include "app/define/InitResult.h"
#include "app/define/SlotData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace platform {
class Transform;
}

class CardCtr;

class GameBoard : public platform::ComponentOf<GameBoard> {
public:
    struct Info {
        std::vector<AppDefine::SlotData> slots;
        std::vector<CardCtr*> playCards;
        std::vector<CardCtr*> stockCards;  // element 0 is the top card
        std::vector<CardCtr*> wasteCards;  // element 0 is the top card
    };

    static constexpr int32_t kStockSlotID = 1000;
    static constexpr int32_t kWasteSlotID = 2000;
    static constexpr int32_t kNoSlotID = -1;
    // The fan tweens this many stock cards into place; the rest lie at kFanRestX.
    static constexpr int kStockFanCards = 20;
    static constexpr float kFanRestX = -3.42f;

    // Wired by the scene.
    platform::Transform* pivotPlayCard = nullptr;
    platform::Transform* pivotStockPile = nullptr;
    platform::Transform* pivotWaste = nullptr;
    platform::Transform* pivotSpawnOrigin = nullptr;

    std::vector<int32_t> listActivateSlots;  // slots that still hold a play card
    Info info;
    std::function<CardCtr*()> funcSpawnCard;
    std::function<void(CardCtr*)> actionDespawnCard;

    // Keeps the callbacks, empties the board and builds it from the document.
    void Initialize(const AppDefine::InitResult& stageRawData, std::function<CardCtr*()> cardSpawner,
                    std::function<void(CardCtr*)> cardDespawner);
    void DealPlayCards();  // a task: one card per frame
    void DealStockPile();  // a task: the top card's move, then the rest at once
    void DealWaste();      // the top stock card onto the waste

    // The opponent's three moves; false (board unchanged) when refused.
    bool OnTouchPlayCard(int32_t cardID);
    bool OnTouchStock();
    bool OnUndo();

    int GetRemainPlayCardCount() const { return static_cast<int>(info.playCards.size()); }
    // Every view back to the pool, then Reset.
    void ClearBoard();
    // Empties the slots, listActivateSlots and the piles without returning views.
    void Reset();

    void AddSlot(const AppDefine::SlotData& slot) { info.slots.push_back(slot); }
    const AppDefine::SlotData* GetSlotData(int32_t slotID) const;
    CardCtr* SpawnCard();
    void DespawnCard(CardCtr* card);
    void AddCardToPlay(CardCtr* card);
    void AddCardToStock(CardCtr* card);
    void AddCardToWaste(CardCtr* card);
    void UpdateStockCascade(bool bUndo);

    // The play rule: either card wild, ranks one apart, or King and Ace.
    static bool IsMatch(const AppDefine::CardData& waste, const AppDefine::CardData& card);
    // A slot over the card still holds a card.
    bool IsCovered(const CardCtr& card) const;

    bool IsDealing() const { return dealPlay.IsRunning() || dealStock.IsRunning(); }

private:
    platform::Task DoDealPlayCards();
    platform::Task DoDealStockPile();
    void FlipUncoveredCards();
    void CoverAgain();

    platform::TaskHandle dealPlay;
    platform::TaskHandle dealStock;
};
