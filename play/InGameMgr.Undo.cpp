// Undo: the top waste card goes back where it came from. A drawn card flies
// back onto the stock; a played card flies back to its slot, returns its score
// and covers again the cards it had uncovered. A classic deal allows three
// undos; when they are spent, a rewarded ad gives three more. Survival runs
// the same undo with its large allowance; PvP has its own priced entry.

#include <algorithm>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "app/util/Debug.h"
#include "platform/core/Format.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

using AppDefine::CardType;
using AppDefine::GameMode;

namespace {

constexpr int kRewardAdType = 2;  // analytics ad type of a rewarded video
constexpr int kUndosPerAd = 3;
constexpr const char* kClockFormat = "yyyy-MM-dd HH:mm:ss";

std::string MoveTag(const AppDefine::GamePlayingData& playing) {
    return platform::Format("move{0}", playing.moveCount);
}

}  // namespace

bool InGameMgr::IsUndoAble() const {
    const AppDefine::GamePlayingData* playing = AppDataMgr::Instance().Data_Playing.get();
    return playing && playing->NowGameMode != GameMode::None && GetWastePileCount() > 1;
}

void InGameMgr::OnClickUndo() {
    // The first waste card, turned by the start of the deal, never goes back.
    if (NowGameState() != GameState::PLAYING || GetWastePileCount() <= 1) return;
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    AppServices& services = AppServices::Get();
    CardCtr* card = listWasteCards.front();

    if (playing.remainUndo == 0) {
        // No card moves on this path: no move is counted and a pending
        // extra-card button stays pending.
        if (undoAdPending) return;  // one tap, one ad
        if (services.isRewardAdsAble(0)) {
            undoAdPending = true;
            services.Log_ads_imps(AdsKey_Undo, kRewardAdType, appevt_Ads_Logtype, "undo", 0, "show", 100, "show");
            services.Log_ads("ads_start", AdsKey_Undo, kRewardAdType, appevt_Ads_Logtype, "undo");
            services.ShowRewardedAds(0, [this](bool rewarded) { OnUndoRvComplete(rewarded); });
        } else if (CommonUi* common = CommonUi::Instance()) {
            common->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED", CommonUi::MsgButtonType::OK);
        }
        return;
    }

    const int32_t from = card->data->startSlotID;
    if (from == kNoSlotID) {
        // A waste card that belongs nowhere can't be taken back; spending an
        // undo on it would move nothing.
        Debug::LogErrorFormat("[Undo] waste card without a start slot refused: {0} {1}",
                              AppDefine::ToString(card->data->type), card->data->number);
        return;
    }

    playing.moveCount += 1;  // an undo counts as a move
    StopTask(handleDelayedExtraCard);
    handleDelayedExtraCard.Reset();
    services.Log_item_inout("use", "game_item", "undo", "play", MoveTag(playing));
    card->CancelTween();  // a card still flying turns back from where it is

    if (from == kStockSlotID) {
        AddCardToStock(card);
        card->DoMoveWasteToStock();
        UpdateStockCascade(true);
        if (card->data->type != CardType::Wild) UndoComboByStock();
    } else {
        AddCardToPlay(card);
        if (std::find(listActivateSlots.begin(), listActivateSlots.end(), from) == listActivateSlots.end())
            listActivateSlots.push_back(from);
        card->DoMoveWasteToPlay();
        AddScore(-card->data->earnedScore);
        AddUiScore(-card->data->earnedScore);
        UndoComboByPlay();
        RecoverUncoveredCards();
    }

    playing.remainUndo -= 1;
    playing.countUseUndo += 1;
    NotifyUseUndo.Invoke(*card->data);

    auto& runs = playing.cardRunHistory;
    if (runs.empty()) {
        Debug::LogError("[Undo] no card run to take the card from");
    } else {
        if (!runs.front().empty()) runs.front().pop_back();
        if (runs.front().empty()) runs.erase(runs.begin());
    }

    if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
    if (playing.remainUndo == 0) {
        AdsKey_Undo = services.Time_PST_now().ToString(kClockFormat);
        services.Log_ads_show(AdsKey_Undo, appevt_Ads_Logtype, "undo");
    }
    if (GetWastePileCount() <= 1 && Ui_MainMenu) Ui_MainMenu->SetActiveUndoButton(false);
    if (NowGameMode == GameMode::Tutorial) ShowTutorialCardHint();
}

// Cards dealt face down that a returned card covers again turn face down;
// cards dealt face up stay face up. Judged by the occupied slots only.
void InGameMgr::RecoverUncoveredCards() {
    for (CardCtr* card : listPlayCards) {
        if (!card->data->isFront || card->data->startFront) continue;
        if (!card->slotData) {
            Debug::LogErrorFormat("[Undo] face-up card without a slot: {0} {1}", AppDefine::ToString(card->data->type),
                                  card->data->number);
            continue;
        }
        if (IsBlockedByOtherCards(card)) {
            card->CancelTween();
            card->DoFlipToBack();
        }
    }
}

void InGameMgr::OnUndoRvComplete(bool bResult) {
    undoAdPending = false;
    if (!bResult) {
        CheckGameState();
        return;
    }
    AppDefine::GamePlayingData* playing = AppDataMgr::Instance().Data_Playing.get();
    if (!playing) return;
    AppServices& services = AppServices::Get();
    AppDataMgr::Instance().AddRewardAdsCount(AppDataMgr::RvAdType::AdUndo);
    services.Log_ads("ads_end", AdsKey_Undo, kRewardAdType, appevt_Ads_Logtype, "undo");
    playing->remainUndo = kUndosPerAd;
    services.Log_item_inout("get", "game_item", "undo", "ad", MoveTag(*playing));
    if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
}

void InGameMgr::OnClickBattleUndo() {
    if (NowGameMode == GameMode::Battle_Survival) OnClickUndo();
    else if (NowGameMode == GameMode::Battle_PVP) OnClickPVPUndo();
}

void InGameMgr::CheckBattleUndoActivate() {
    if (NowGameMode == GameMode::Battle_Survival) CheckSurvivalUndoActivate();
    else if (NowGameMode == GameMode::Battle_PVP) CheckPvpUndoActivate();
}
