/*
 * Runs the opponent's side of the table: builds the play, stock and waste piles from stage data,
 * then applies moves and undos to them. A move first updates the lists, the card's data and its
 * parent, and only then starts the animation, which ends at the new parent's origin. Index 0 is
 * the top of both stock and waste. Covering is decided by listActivateSlots, the slots still
 * occupied, so that list has to change before cards are flipped either way.
 */
#include "play/GameBoard.h"

#include <algorithm>
#include <limits>

#include "app/util/Debug.h"
#include "platform/core/Log.h"
#include "platform/input/LayerMask.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Completion.h"
#include "play/CardCtr.h"

namespace {

constexpr int kAce = 1;
constexpr int kKing = 13;

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

template <class T>
bool RemoveFrom(std::vector<T>& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

int CardLayer() {
    static const int layer = platform::LayerMask::NameToLayer("Card");
    return layer;
}

}  // namespace

void GameBoard::Initialize(const AppDefine::InitResult& stageRawData, std::function<CardCtr*()> cardSpawner,
                           std::function<void(CardCtr*)> cardDespawner) {
    funcSpawnCard = std::move(cardSpawner);
    actionDespawnCard = std::move(cardDespawner);
    Reset();

    for (const auto& slot : stageRawData.Slot) AddSlot(AppDefine::SlotData::Parse(slot));

    // The offset is one less than the lowest id across both piles: a lowest id of 53 gives 52.
    // With no cards the sentinel survives and the offset is 0.
    int32_t lowest = std::numeric_limits<int32_t>::max();
    for (const auto& card : stageRawData.PlayCard) lowest = std::min(lowest, card.CardID);
    for (const auto& card : stageRawData.HandCard) lowest = std::min(lowest, card.CardID);
    const int32_t offset = lowest == std::numeric_limits<int32_t>::max() ? 0 : lowest - 1;

    for (const auto& raw : stageRawData.PlayCard) {
        const AppDefine::SlotData* slot = GetSlotData(raw.SlotID);
        CardCtr* view = SpawnCard();
        if (!view) return;
        view->Init(std::make_shared<AppDefine::CardData>(AppDefine::CardData::Parse(raw, offset)), false);
        // Without a slot the view can never count as covered, and the flip passes log it and skip
        // it.
        if (slot) view->slotData = *slot;
        listActivateSlots.push_back(raw.SlotID);
        AddCardToPlay(view);
        view->SetSortingOrder(view->data->currentOrder);
    }
    for (const auto& raw : stageRawData.HandCard) {
        CardCtr* view = SpawnCard();
        if (!view) return;
        view->Init(std::make_shared<AppDefine::CardData>(AppDefine::CardData::Parse(raw, offset)), false);
        // OnUndo reads this mark to send the card back to the stock rather than to a play slot.
        view->data->startSlotID = kStockSlotID;
        AddCardToStock(view);  // the document's last hand card ends on top
        view->SetSortingOrder(view->data->currentOrder);
    }
}

// ---- piles ----

const AppDefine::SlotData* GameBoard::GetSlotData(int32_t slotID) const {
    for (const auto& slot : info.slots)
        if (slot.slotID == slotID) return &slot;
    return nullptr;
}

CardCtr* GameBoard::SpawnCard() {
    CardCtr* card = funcSpawnCard ? funcSpawnCard() : nullptr;
    if (!card) return nullptr;
    card->transform().SetParent(pivotSpawnOrigin, false);
    card->transform().SetLocalPosition({0, 0, 0});
    // Off the card layer: a tap on the opponent's cards must not reach the player's rules.
    card->gameObject().SetLayer(0);
    return card;
}

void GameBoard::DespawnCard(CardCtr* card) {
    if (!card) return;
    // Undoes the layer 0 set by SpawnCard before the view is handed back.
    card->gameObject().SetLayer(CardLayer());
    if (actionDespawnCard) actionDespawnCard(card);
}

void GameBoard::AddCardToPlay(CardCtr* card) {
    RemoveFrom(info.wasteCards, card);
    card->transform().SetParent(pivotPlayCard);
    card->data->currentSlotID = card->data->startSlotID;
    if (card->slotData) card->data->currentOrder = card->slotData->order;
    if (!Contains(info.playCards, card)) info.playCards.push_back(card);
}

void GameBoard::AddCardToStock(CardCtr* card) {
    RemoveFrom(info.wasteCards, card);
    card->transform().SetParent(pivotStockPile);
    card->data->currentSlotID = kStockSlotID;
    // Cards enter and leave at the front, so the size gives the top card the highest order: with
    // five cards left at 1000 to 1004, a returned one gets 1005.
    card->data->currentOrder = 1000 + static_cast<int>(info.stockCards.size());
    info.stockCards.insert(info.stockCards.begin(), card);
}

void GameBoard::AddCardToWaste(CardCtr* card) {
    // The stock is searched only when the card was not in play.
    if (!RemoveFrom(info.playCards, card)) RemoveFrom(info.stockCards, card);
    card->transform().SetParent(pivotWaste);
    card->data->currentSlotID = kWasteSlotID;
    card->data->currentOrder = 2000 + static_cast<int>(info.wasteCards.size());
    info.wasteCards.insert(info.wasteCards.begin(), card);
}

void GameBoard::UpdateStockCascade(bool bUndo) {
    for (int i = 0; i < static_cast<int>(info.stockCards.size()); ++i) {
        if (bUndo && i == 0) continue;  // the returned card is flying to the pile origin
        CardCtr* card = info.stockCards[static_cast<size_t>(i)];
        if (i < kStockFanCards) {
            card->DoMoveStockCascade(i);
        } else {
            // Cards below the visible fan jump to the rest position without a tween.
            card->transform().SetLocalPosition({kFanRestX, 0, 0});
        }
    }
}

// ---- dealing ----

void GameBoard::DealPlayCards() {
    StopTask(dealPlay);
    dealPlay = StartTask(DoDealPlayCards());
}

platform::Task GameBoard::DoDealPlayCards() {
    // Iterates over a copy, because the task suspends after each card and a move may alter the
    // pile in between.
    const std::vector<CardCtr*> cards = info.playCards;
    for (CardCtr* card : cards) {
        card->DoDealToPlay();
        co_await platform::NextFrame();
    }
}

void GameBoard::DealStockPile() {
    StopTask(dealStock);
    dealStock = StartTask(DoDealStockPile());
}

platform::Task GameBoard::DoDealStockPile() {
    if (info.stockCards.empty()) co_return;
    // Only the top card is animated; the others snap to the pile origin once it has arrived.
    co_await platform::tween::Completion(info.stockCards.front()->MoveStraightStockPile());
    for (size_t i = 1; i < info.stockCards.size(); ++i) info.stockCards[i]->transform().SetLocalPosition({0, 0, 0});
}

void GameBoard::DealWaste() {
    if (info.stockCards.empty()) return;
    CardCtr* top = info.stockCards.front();
    AddCardToWaste(top);
    top->DoMoveStockToWaste(nullptr);
    UpdateStockCascade(false);
}

// ---- the opponent's moves ----

bool GameBoard::IsMatch(const AppDefine::CardData& waste, const AppDefine::CardData& card) {
    // A wild on either side matches anything. Otherwise the numbers must be neighbours, with king
    // and ace joined: 7 takes 6 or 8, and 13 takes 12 or 1.
    if (waste.type == AppDefine::CardType::Wild || card.type == AppDefine::CardType::Wild) return true;
    const int w = waste.number;
    const int c = card.number;
    if (c == w + 1 || c == w - 1) return true;
    return (w == kAce && c == kKing) || (w == kKing && c == kAce);
}

// One occupied upper slot is enough to cover a card: with upper slots 5 and 6, clearing 5 still
// leaves it covered by 6.
bool GameBoard::IsCovered(const CardCtr& card) const {
    if (!card.slotData) return false;
    for (int32_t upper : card.slotData->upperSlots)
        if (Contains(listActivateSlots, upper)) return true;
    return false;
}

// Plays a card by id onto the waste. Each refusal returns before anything is changed, so a false
// result leaves the board as it was.
bool GameBoard::OnTouchPlayCard(int32_t cardID) {
    const auto it = std::find_if(info.playCards.begin(), info.playCards.end(),
                                 [cardID](const CardCtr* c) { return c->data && c->data->id == cardID; });
    if (it == info.playCards.end()) {
        LUMO_LOG_ERROR("[OnTouchPlayCard] 플레이 카드 정보 없음");
        return false;
    }
    CardCtr* card = *it;
    if (IsCovered(*card)) {
        Debug::LogErrorFormat("[OnTouchPlayCard] card {0} is covered: refused", cardID);
        return false;
    }
    // The empty test has to come first, since front() needs an element.
    if (info.wasteCards.empty() || !IsMatch(*info.wasteCards.front()->data, *card->data)) {
        Debug::LogErrorFormat("[OnTouchPlayCard] card {0} does not match the waste: refused", cardID);
        return false;
    }

    // Must precede AddCardToWaste, which overwrites currentSlotID with the waste's id. Afterwards
    // the real slot would be lost, stay listed as occupied and keep the cards beneath it covered.
    RemoveFrom(listActivateSlots, card->data->currentSlotID);
    AddCardToWaste(card);
    card->DoMovePlayToWaste(-1, nullptr);
    FlipUncoveredCards();
    return true;
}

void GameBoard::FlipUncoveredCards() {
    for (CardCtr* card : info.playCards) {
        if (card->data->isFront) continue;
        if (!card->slotData) {
            LUMO_LOG_ERROR("[OnTouchPlayCard] slot data missing: " + card->gameObject().name());
            continue;
        }
        if (!IsCovered(*card)) card->DoFlipToFront(true);
    }
}

bool GameBoard::OnTouchStock() {
    if (info.stockCards.empty()) {
        LUMO_LOG_ERROR("[OnTouchStock] 스톡 카드 정보 없음");
        return false;
    }
    CardCtr* top = info.stockCards.front();
    AddCardToWaste(top);
    top->DoMoveStockToWaste(nullptr);
    UpdateStockCascade(false);
    return true;
}

// Takes back the top waste card, using startSlotID to choose its destination because currentSlotID
// now names the waste.
bool GameBoard::OnUndo() {
    // The deal's opening waste card never goes back.
    if (info.wasteCards.size() <= 1) {
        LUMO_LOG_ERROR("[OnUndo] nothing to undo: refused");
        return false;
    }
    CardCtr* card = info.wasteCards.front();
    // Stops a flight still in progress before the card changes pile, so two animations do not
    // compete for it.
    card->CancelTween();
    const int32_t from = card->data->startSlotID;
    if (from == kNoSlotID) return true;

    if (from == kStockSlotID) {
        AddCardToStock(card);
        card->DoMoveWasteToStock();
        // The returned card is now index 0 and has its own flight, so the cascade moves only the
        // cards beneath it.
        UpdateStockCascade(true);
        return true;
    }

    AddCardToPlay(card);
    // Marks the slot occupied before CoverAgain reads the list. The check keeps entries unique:
    // RemoveFrom erases just one, so a duplicate would leave the slot occupied after the next
    // play.
    if (!Contains(listActivateSlots, from)) listActivateSlots.push_back(from);
    card->DoMoveWasteToPlay();
    CoverAgain();
    return true;
}

// Reverses FlipUncoveredCards after an undo: face-up cards that are covered again turn face down,
// except those dealt face up.
void GameBoard::CoverAgain() {
    for (CardCtr* card : info.playCards) {
        if (!card->data->isFront || card->data->startFront) continue;
        if (!card->slotData) {
            LUMO_LOG_ERROR("[Error] 플레이 카드 " + card->gameObject().name() + "에 Slot정보 없음 ");
            continue;
        }
        if (IsCovered(*card)) {
            // The card may still be turning up from the move being undone.
            card->CancelTween();
            card->DoFlipToBack();
        }
    }
}

// ---- end ----

void GameBoard::ClearBoard() {
    // The deal tasks touch the cards between frames, so they stop before any view is handed back.
    StopTask(dealPlay);
    StopTask(dealStock);
    for (CardCtr* card : info.playCards) DespawnCard(card);
    for (CardCtr* card : info.stockCards) DespawnCard(card);
    for (CardCtr* card : info.wasteCards) DespawnCard(card);
    Reset();
}

// Only forgets the pointers; ClearBoard despawns the views before calling it.
void GameBoard::Reset() {
    info.slots.clear();
    listActivateSlots.clear();
    info.playCards.clear();
    info.stockCards.clear();
    info.wasteCards.clear();
}
