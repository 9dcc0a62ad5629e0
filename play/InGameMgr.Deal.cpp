// The deal: the request to the solitaire engine, the board built from its
// answer, the pile operations dealing and undo share, and the card-view pool.

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/data/AppDataMgr.h"
#include "app/records/Json.h"
#include "app/util/GameUtils.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Format.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

using AppDefine::GameMode;

namespace {

// Ordinary card ids run from 0 to 51, thirteen per suit: id 17 is number 17 % 13 + 1 = 5 of suit
// 17 / 13 = 1.
constexpr int kDeckCards = 52;

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes the first match only and does nothing when the value is absent.
template <class T>
void EraseValue(std::vector<T>& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// The state is set before the request goes out, so the result that OnResultLogicInit stores can't
// be overwritten, even if the answer arrives during the call. Data_Playing must exist by now.
void InGameMgr::RequestNewStage() {
    stageCreationState = StageCreationState::IN_PROGRES;
    const AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::GamePlayingData& playing = *data.Data_Playing;
    Lumo::GAME_MODE mode = GameUtils::InGameMode2LogicGameMode(playing.NowGameMode);
    // With winning deals as the default mode the two classic lists trade places.
    if (data.NowConfigData.DefaultGameMode == GameMode::WinningDeal) {
        // The second test has to be an else: two separate ifs would turn WINNING into LEVEL and
        // straight back again.
        if (mode == Lumo::GAME_MODE::WINNING) {
            mode = Lumo::GAME_MODE::LEVEL;
        } else if (mode == Lumo::GAME_MODE::LEVEL) {
            mode = Lumo::GAME_MODE::WINNING;
        }
    }
    Lumo::Logic::LogicManager::Instance().RequestInit(
        mode, playing.NowLevel, playing.NowDifficulty, playing.SeedNum,
        [this](const Lumo::Logic::DealAnswer& answer) { OnResultLogicInit(std::string(answer.Text())); }, false);
}

void InGameMgr::OnResultLogicInit(const std::string& json) {
    std::string error;
    std::optional<AppDefine::InitResult> parsed = records::ReadJsonText<AppDefine::InitResult>(json, &error);
    if (!parsed) {
        LUMO_LOG_ERROR("[Error] 로직관리자 초기화 실패 " + error);
        stageCreationState = StageCreationState::FAIL;
        return;
    }
    stageRawData = std::move(*parsed);
    // A readable answer can still report failure through a nonzero ret. Both early exits come
    // before the snapshot is touched.
    if (stageRawData.ret != 0) {
        LUMO_LOG_ERROR("[Error] 로직관리자 초기화 실패");
        stageCreationState = StageCreationState::FAIL;
        return;
    }

    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    // The engine's level, map and seed replace the requested ones, so the snapshot describes the
    // deal actually made.
    playing.NowLevel = stageRawData.Stage;
    playing.MapID = stageRawData.MapID;
    playing.SeedNum = stageRawData.Seed;
    playing.WinRate = stageRawData.Win;
    playing.PlayKey = platform::NewGuidText();
    // The slots must be in place before the cards, since FindSlot searches this list for every
    // layout card.
    playing.slots.clear();
    for (const auto& slot : stageRawData.Slot) playing.slots.push_back(AppDefine::SlotData::Parse(slot));
    listActivateSlots.clear();
    // Starts at the largest value so that the first card always lowers it.
    int32_t lowestID = std::numeric_limits<int32_t>::max();

    for (const auto& raw : stageRawData.PlayCard) {
        const AppDefine::SlotData* slot = FindSlot(raw.SlotID);
        if (!slot) {
            LUMO_LOG_ERROR(platform::Format("[Error] 플레이 카드가 할당된 슬롯 정보  {0}을 찾을 수 없습니다. ", raw.SlotID));
            stageCreationState = StageCreationState::FAIL;
            return;
        }
        CardCtr* view = SpawnCard();
        auto card = std::make_shared<AppDefine::CardData>(AppDefine::CardData::Parse(raw, 0));
        lowestID = std::min(lowestID, card->id);
        view->Init(card, true);
        SetCardUsed(view);
        // Must precede AddCardToPlay, which takes the card's order from its slot.
        view->slotData = *slot;
        // A slot holds one card; a second card naming the same slot fails the whole deal.
        if (Contains(listActivateSlots, slot->slotID)) {
            LUMO_LOG_ERROR("[Error] 중복된 슬롯 ID를 가지는 카드가 있습니다. " + std::to_string(slot->slotID));
            stageCreationState = StageCreationState::FAIL;
            return;
        }
        listActivateSlots.push_back(slot->slotID);
        AddCardToPlay(view);
        view->SetSortingOrder(card->currentOrder);
    }

    for (const auto& raw : stageRawData.HandCard) {
        CardCtr* view = SpawnCard();
        auto card = std::make_shared<AppDefine::CardData>(AppDefine::CardData::Parse(raw, 0));
        lowestID = std::min(lowestID, card->id);
        view->Init(card, true);
        SetCardUsed(view);
        card->startSlotID = kStockSlotID;
        // Each card goes on top, so the document's last hand card is drawn first.
        AddCardToStock(view);
        view->SetSortingOrder(card->currentOrder);
    }

    playing.LowestCardID = lowestID;
    // Reached only once every card has been placed.
    stageCreationState = StageCreationState::SUCCESS;
}

// The result points into the snapshot's slot list and holds only until that list changes; an
// unknown id gives null.
const AppDefine::SlotData* InGameMgr::FindSlot(int32_t slotID) const {
    for (const auto& slot : AppDataMgr::Instance().Data_Playing->slots)
        if (slot.slotID == slotID) return &slot;
    return nullptr;
}

// A reused view is still the pool's first child when returned, so the caller must move it to
// another parent before spawning again, or it gets the same view twice.
CardCtr* InGameMgr::SpawnCard() {
    if (pivotPoolCard && pivotPoolCard->childCount() > 0) {
        if (auto* pooled = pivotPoolCard->GetChild(0).gameObject().GetComponent<CardCtr>()) return pooled;
    }
    CardCtr& made = cardTemplate ? cardTemplate(pivotPoolCard) : CardCtr::Create(pivotPoolCard);
    made.transform().SetLocalPosition({0, 0, 0});
    made.tweenAssetData = tweenAssetData;
    return &made;
}

// Used for dealing and for undo. A card coming back from the waste leaves both waste lists first,
// so the view list and the snapshot list stay in step.
void InGameMgr::AddCardToPlay(CardCtr* card) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    if (Contains(listWasteCards, card)) {
        EraseValue(listWasteCards, card);
        EraseValue(playing.wasteCards, card->data);
    }
    card->transform().SetParent(pivotPlayCard);
    card->data->currentSlotID = card->data->startSlotID;
    if (card->slotData) card->data->currentOrder = card->slotData->order;
    listPlayCards.push_back(card);
    // Compares pointers, not card values. A card the snapshot already holds isn't entered twice.
    if (!Contains(playing.playCards, card->data)) playing.playCards.push_back(card->data);
}

void InGameMgr::AddCardToStock(CardCtr* card) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    // The stock is about to hold a card again, so the offer of extra cards no longer applies.
    if (UI_AddExtraCardButton) UI_AddExtraCardButton->Hide();
    if (Contains(listWasteCards, card)) {
        EraseValue(listWasteCards, card);
        EraseValue(playing.wasteCards, card->data);
    }
    card->transform().SetParent(pivotStockPile);
    card->data->currentSlotID = kStockSlotID;
    // Computed before the insertion: with three cards in the stock the new one gets base + 3. The
    // top card, at index 0, thus has the highest order and is drawn over the rest.
    card->data->currentOrder = kStockOrderBase + static_cast<int>(listStockCards.size());
    listStockCards.insert(listStockCards.begin(), card);
    if (!Contains(playing.stockCards, card->data)) playing.stockCards.insert(playing.stockCards.begin(), card->data);
}

// Draws ids without repeats until the list runs out, then refills it with all 52, after which an
// id can come up again. The list lives in the snapshot, not in this class.
int InGameMgr::GetNotUsedCardID() {
    std::vector<int32_t>& unused = AppDataMgr::Instance().Data_Playing->notUsedCardIndices;
    if (unused.empty())
        for (int i = 0; i < kDeckCards; ++i) unused.push_back(i);
    // The upper bound is exclusive, so a list of three gives 0 to 2 and the index always fits.
    const int at = platform::Random::Range(0, static_cast<int>(unused.size()));
    const int id = unused[static_cast<size_t>(at)];
    unused.erase(unused.begin() + at);
    return id;
}
