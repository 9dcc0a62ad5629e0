// The rule core of classic play: when a face-up card may go onto the waste,
// what a match does, drawing from the stock, the stock fan, and taps on cards
// that can't be played. A match changes the piles and the snapshot at once,
// before the card's flight; the end-of-move check runs when the flight lands.

#include <algorithm>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/ScoreRules.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

using AppDefine::CardType;
using AppDefine::GameMode;

namespace {

// Caps the run number handed to the flight, not the one that scores: a run of 9 flies as 7 but
// still earns its score as 9.
constexpr int kMaxRunSound = 7;
constexpr int kAce = 1;
constexpr int kKing = 13;

// A slot listed here still holds a card on the board; OnMatchPlayCard takes the id out when that
// card is played.
bool IsActive(const std::vector<int32_t>& slots, int32_t id) {
    return std::find(slots.begin(), slots.end(), id) != slots.end();
}

// Takes out the first equal element only. The result tells callers whether it was there:
// AddCardToWaste uses it to find the card's pile, SetCardUsed to catch a card used twice.
template <class T>
bool RemoveFrom(std::vector<T>& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// The front of the list is the top of the waste, because AddCardToWaste inserts there. On an empty
// waste the out parameter is set to null and the result is false.
bool InGameMgr::TryGetWasteCard(CardCtr*& card) const {
    card = listWasteCards.empty() ? nullptr : listWasteCards.front();
    return card != nullptr;
}

int InGameMgr::GetWastePileCount() const { return static_cast<int>(listWasteCards.size()); }

// Turns true while the last card is still in flight, since a match takes it off the list before
// the animation.
bool InGameMgr::IsAllPlayCardUsed() const { return listPlayCards.empty(); }

// A card is blocked while at least one slot lying over it is occupied. A card without slot data
// counts as not blocked, so callers that need a slot must check for it themselves.
bool InGameMgr::IsBlockedByOtherCards(const CardCtr* card) const {
    if (!card || !card->slotData) return false;
    for (int32_t upper : card->slotData->upperSlots)
        if (IsActive(listActivateSlots, upper)) return true;
    return false;
}

// The card must be face up and uncovered before numbers count. A Wild on either side then matches;
// otherwise the numbers must differ by one: on a 7 go a 6 or an 8, but not another 7.
bool InGameMgr::IsMatchWithWaste(const CardCtr* card) const {
    CardCtr* waste = nullptr;
    if (!TryGetWasteCard(waste) || !card || !card->data) return false;
    if (!card->data->isFront) return false;
    if (IsBlockedByOtherCards(card)) return false;
    if (waste->data->type == CardType::Wild || card->data->type == CardType::Wild) return true;
    const int w = waste->data->number;
    const int c = card->data->number;
    if (c == w + 1 || c == w - 1) return true;
    // Ace and King are neighbours both ways; suits never matter.
    return (w == kAce && c == kKing) || (w == kKing && c == kAce);
}

// Makes the move without checking it, so the caller must have confirmed IsMatchWithWaste first.
void InGameMgr::OnMatchPlayCard(CardCtr* playCard) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    playing.moveCount += 1;
    playCard->CancelTween();
    AudioMgr::Instance().PlaySFX_Key("KEY_PLAY_CARD_MATCH");
    if (IsBattleMode()) {
        CheckBattleUndoActivate();
    } else if (Ui_MainMenu) {
        Ui_MainMenu->SetActiveUndoButton(true);
    }

    // Must come before AddCardToWaste, which overwrites currentSlotID. Otherwise the board slot
    // would stay occupied and the cards under it would never turn over.
    RemoveFrom(listActivateSlots, playCard->data->currentSlotID);
    AddCardToWaste(playCard);
    if (playing.cardRunHistory.empty()) playing.cardRunHistory.emplace_back();
    playing.cardRunHistory.front().push_back(playCard->data->number);

    const int run = playing.CardRun();
    playCard->data->earnedScore = AppDefine::ScoreRules::RunCardScore(run);
    AddScore(playCard->data->earnedScore);
    AddUiScore(playCard->data->earnedScore);

    // Listeners see the piles, run and score already updated. In PvP against a person this is what
    // sends the move to the match.
    NotifyPlayCardMatch.Invoke(*playCard->data);
    AddCardToCombo(playCard->data->type, playCard->data->number);
    playCard->DoMovePlayToWaste(std::min(run, kMaxRunSound), [this] { CheckGameState(); });

    if (listPlayCards.empty() && UI_AddExtraCardButton) UI_AddExtraCardButton->Hide();

    // The played card has left both the list and its slot by now, so each face-down card it alone
    // was covering turns over in this pass.
    for (CardCtr* card : listPlayCards) {
        if (card->data->isFront) continue;
        // Needed because IsBlockedByOtherCards reports a card without a slot as free, which would
        // flip it here.
        if (!card->slotData) {
            LUMO_LOG_ERROR(platform::Format("Face-down card {0} {1} has no slot", AppDefine::ToString(card->data->type),
                                            card->data->number));
            continue;
        }
        if (!IsBlockedByOtherCards(card)) card->DoFlipToFront(true);
    }

    if (NowGameMode == GameMode::Tutorial) ShowTutorialCardHint();
}

// Moves the card in the scene lists and the saved snapshot together, so a save made during the
// flight already has it on the waste. The play pile is tried first, then the stock.
void InGameMgr::AddCardToWaste(CardCtr* card) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    if (RemoveFrom(listPlayCards, card)) {
        RemoveFrom(playing.playCards, card->data);
    } else if (RemoveFrom(listStockCards, card)) {
        RemoveFrom(playing.stockCards, card->data);
    }
    card->transform().SetParent(pivotWaste);
    card->data->currentSlotID = kWasteSlotID;
    // Read before the insert: with three cards on the waste the new one gets base + 3, above those
    // already there.
    card->data->currentOrder = kWasteOrderBase + static_cast<int>(listWasteCards.size());
    listWasteCards.insert(listWasteCards.begin(), card);
    if (std::find(playing.wasteCards.begin(), playing.wasteCards.end(), card->data) == playing.wasteCards.end())
        playing.wasteCards.insert(playing.wasteCards.begin(), card->data);
}

// In the tutorial only the card currently hinted may be drawn; other taps on the stock do nothing.
void InGameMgr::MoveStockToWaste() {
    if (listStockCards.empty()) return;
    CardCtr* top = listStockCards.front();
    if (NowGameMode == GameMode::Tutorial && top != prevHintCard) return;
    if (Ui_MainMenu) Ui_MainMenu->SetActiveUndoButton(true);

    AddCardToWaste(top);
    // A draw opens a new run: the next card played scores run 1.
    auto& runs = AppDataMgr::Instance().Data_Playing->cardRunHistory;
    // The newest run sits at the front and starts with the drawn card's number; later matches
    // append to it.
    runs.insert(runs.begin(), std::vector<int32_t>{top->data->number});
    NotifyStockOpen.Invoke(*top->data);
    AudioMgr::Instance().PlaySFX_Key("KEY_CARD_STOCK_TO_WASTE");
    top->DoMoveStockToWaste([this] { CheckGameState(); });
    UpdateStockCascade(false);

    if (NowGameMode == GameMode::Tutorial) ShowTutorialCardHint();
}

// Expects the stock list to be up to date already, as index 0 is the new top card. Cards within
// the fan slide to their place, deeper ones are set there at once.
void InGameMgr::UpdateStockCascade(bool bUndo) {
    for (int i = 0; i < static_cast<int>(listStockCards.size()); ++i) {
        // On undo the top card is flying back from the waste to the pile origin.
        if (bUndo && i == 0) continue;
        CardCtr* card = listStockCards[static_cast<size_t>(i)];
        if (i < kStockFanCards) {
            card->DoMoveStockCascade(i);
        } else {
            card->transform().SetLocalPosition({StockFanX(i), 0, 0});
        }
    }
}

// Animates the cards that could be played, not the one that was tapped.
void InGameMgr::CheckMissClick() {
    if (listWasteCards.empty()) return;
    for (CardCtr* card : listPlayCards)
        if (IsMatchWithWaste(card)) card->DoMissClick();
}

// The extra card is offered only outside battle and once the stock is empty. While one is already
// being added, a further tap does not open the panel again.
void InGameMgr::OnPlayCardMissClick(CardCtr* card) {
    (void)card;
    if (IsBattleMode() || !listStockCards.empty()) return;
    if (!addExtraCardInProgress) {
        if (Obj_PanAddExtraCard) Obj_PanAddExtraCard->SetActive(true);
        return;
    }
    if (AppServices::Get().DevMode())
        if (CommonUi* common = CommonUi::Instance()) common->ShowUpperToastMSG("추가 카드 팝업 중복!");
}

// Resets pose and alpha so the next user of the pooled card inherits nothing from its last flight.
// The card lists are not touched here.
void InGameMgr::DespawnCard(CardCtr* card) {
    card->OnDespawn();
    platform::Transform& t = card->transform();
    t.SetParent(pivotPoolCard, false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalEulerAngles({0, 0, 0});
    card->gameObject().SetActive(true);
    card->SetRendererAlpha(1.0f);
}

void InGameMgr::SetCardUsed(const CardCtr* card) {
    if (NowGameMode == GameMode::Tutorial) return;
    // Thirteen ids per type, counted from 0: a type of value 2 with number 5 gives 2 * 13 + 5 - 1
    // = 30.
    const int id = static_cast<int>(card->data->type) * 13 + card->data->number - 1;
    auto& unused = AppDataMgr::Instance().Data_Playing->notUsedCardIndices;
    if (!RemoveFrom(unused, static_cast<int32_t>(id)))
        LUMO_LOG_ERROR(platform::Format("[에러] 이미 사용된 카드 사용 : ID:{0}  type:{1} numb:{2}", id,
                                        AppDefine::ToString(card->data->type), card->data->number));
}

// Reuses the first idle effect under the panel; when all are running, the touch shows none. The
// position is set before activation so the effect starts in the right place.
void InGameMgr::ShowTouchFX(platform::Vector3 _pos) {
    if (!TR_PanTouchFX) return;
    for (int i = 0; i < TR_PanTouchFX->childCount(); ++i) {
        platform::GameObject& fx = TR_PanTouchFX->GetChild(i).gameObject();
        if (fx.activeSelf()) continue;
        fx.transform().SetPosition(_pos);
        fx.SetActive(true);
        return;
    }
}

// Maps by name, so the two enums need not share numeric values.
AppDefine::CardType InGameMgr::CardKindToType(Lumo::CARD_KIND kind) {
    switch (kind) {
        case Lumo::CARD_KIND::SPADE: return CardType::Spade;
        case Lumo::CARD_KIND::DIAMOND: return CardType::Diamond;
        case Lumo::CARD_KIND::HEART: return CardType::Heart;
        case Lumo::CARD_KIND::CLOVER: return CardType::Clover;
        default: return CardType::UNKNOWN;
    }
}

// Both battle modes return early and so get no auto hint timer. PvP has no network check here
// because StartPvpTimer starts it.
void InGameMgr::OnEnterStatePlaying() {
    if (NowGameMode == GameMode::Battle_Survival) {
        StartNetworkChecker();
        return;
    }
    if (NowGameMode == GameMode::Battle_PVP) {
        StartPvpTimer();
        return;
    }
    StartAutoHintTimer();
    if (NowGameMode == GameMode::Tutorial) Invoke("ShowTutorialCardHint", [this] { ShowTutorialCardHint(); }, 0.5f);
}

void InGameMgr::OnEnterStateClear() { KillGameTimer(); }
