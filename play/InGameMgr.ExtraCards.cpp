// Extra cards: when the stock is empty and cards are left on the layout, five
// more stock cards (four cards that are not in the deal and a wild card on
// top), free while the player has won fewer than FreeExtraCardWin games and
// for a rewarded ad after that. The offer comes as a button a second after
// the last stock card lands and as a panel when an unplayable card is tapped;
// so a deal with no move left always leads somewhere: more cards, or the
// panel's question whether to start a new game. Battles have no extra cards.

#include <algorithm>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "app/ui/TweenAssetData.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

using AppDefine::CardType;
using DiffType = AppDataMgrConfigTypes::DifficultyChangeType;

namespace {

constexpr int kRewardAdType = 2;  // analytics ad type of a rewarded video
constexpr int kOrdinaryExtraCards = 4;
constexpr int kWildCardID = 52;
constexpr float kSettleSeconds = 0.5f;  // after the last card starts arriving
constexpr const char* kClockFormat = "yyyy-MM-dd HH:mm:ss";

std::string MoveTag() {
    const AppDefine::GamePlayingData* playing = AppDataMgr::Instance().Data_Playing.get();
    return platform::Format("move{0}", playing ? playing->moveCount : 0);
}

int TotalWon() { return AppDataMgr::Instance().Data_User.Cloud_Statistics.Cnt_TotalWon.Number(); }

}  // namespace

bool InGameMgr::ExtraCardsCostAnAd() { return TotalWon() >= AppDataMgr::Instance().NowConfigData.FreeExtraCardWin; }

void InGameMgr::CancelAddExtraCards() {
    StopTask(handleDelayedExtraCard);
    handleDelayedExtraCard.Reset();
    if (UI_AddExtraCardButton) UI_AddExtraCardButton->Hide();
    if (Obj_PanAddExtraCard) Obj_PanAddExtraCard->SetActive(false);
}

void InGameMgr::ShowExtraCardBtn() {
    handleDelayedExtraCard.Reset();
    if (addExtraCardInProgress || !UI_AddExtraCardButton) return;
    const bool showAD = ExtraCardsCostAnAd();
    if (showAD) {
        AppServices& services = AppServices::Get();
        AdsKey_ExtraCards = services.Time_PST_now().ToString(kClockFormat);
        services.Log_ads_show(AdsKey_ExtraCards, appevt_Ads_Logtype, "extracards");
        UI_AddExtraCardButton->Show(true, [this] { OnClickAddExtraCardBtn(); });
    } else {
        UI_AddExtraCardButton->Show(false, [this] { OnClickAddExtraCardBtnNoADs(); });
    }
}

// There is no skip for a missing ad service here: every run has the ad
// facade, and granting the cards without an ad would count a view nobody saw.
void InGameMgr::OnClickAddExtraCardBtn() {
    AppServices& services = AppServices::Get();
    if (services.isRewardAdsAble(0)) {
        services.Log_ads_imps(AdsKey_ExtraCards, kRewardAdType, appevt_Ads_Logtype, "extracards", 0, "show", 100,
                              "show");
        services.Log_ads("ads_start", AdsKey_ExtraCards, kRewardAdType, appevt_Ads_Logtype, "extracards");
        services.ShowRewardedAds(0, [this](bool rewarded) { OnRvResultAddExtraCardBtn(rewarded); });
        return;
    }
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED", CommonUi::MsgButtonType::OK);
    if (UI_AddExtraCardButton) UI_AddExtraCardButton->ClearPendingClick();
}

void InGameMgr::OnClickAddExtraCardBtnNoADs() { AddExtraCards(false); }

void InGameMgr::OnRvResultAddExtraCardBtn(bool bResult) {
    if (!bResult) {
        if (UI_AddExtraCardButton) UI_AddExtraCardButton->ClearPendingClick();
        return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    AppDefine::GamePlayingData* playing = data.Data_Playing.get();
    if (!playing) return;
    AppServices& services = AppServices::Get();
    data.AddRewardAdsCount(AppDataMgr::RvAdType::AdExtraCard);
    services.Log_ads("ads_end", AdsKey_ExtraCards, kRewardAdType, appevt_Ads_Logtype, "extracards");
    AddExtraCards(true);
    playing->countWatchExtraCardAd += 1;
    services.Log_item_inout("get", "game_item", "extracards", "ad", MoveTag());

    // Adaptive difficulty: every targetCount-th ad for extra cards (-1: every one).
    if (TotalWon() <= data.NowConfigData.DiffLockWonCount) return;
    const auto rule = data.NowConfigData.Dic_DiffInfo.find(DiffType::EXTRACARD_AD);
    if (rule == data.NowConfigData.Dic_DiffInfo.end() || rule->second.targetCount == 0) return;
    const int target = rule->second.targetCount;
    if (target == -1 || playing->countWatchExtraCardAd % target == 0) {
        ChangeDifficulty(DiffType::EXTRACARD_AD, rule->second.impactValue);
        playing->countWatchExtraCardAd = 0;
    }
}

void InGameMgr::AddExtraCards(bool byADs) {
    if (addExtraCardInProgress) {
        if (AppServices::Get().DevMode())
            if (CommonUi* common = CommonUi::Instance()) common->ShowUpperToastMSG(">>추가 카드 팝업 중복 방지<<");
        return;
    }
    addExtraCardInProgress = true;
    CancelAddExtraCards();
    RestartTask(handleAddExtraCards, DoAddExtraCards(byADs));
}

void InGameMgr::StopAddExtraCards() {
    StopTask(handleAddExtraCards);
    handleAddExtraCards.Reset();
    for (platform::tween::Sequence& arrival : extraCardArrivals) arrival.Kill();
    extraCardArrivals.clear();
    addExtraCardInProgress = false;
}

platform::Task InGameMgr::DoAddExtraCards(bool byAds) {
    AppServices& services = AppServices::Get();
    const std::string source = byAds ? "ad" : "play";
    if (extraWildHint) {
        extraWildHint->HideWildGlow();
        extraWildHint = nullptr;
    }
    if (UI_AddExtraCardButton) UI_AddExtraCardButton->Hide();
    if (Obj_PanAddExtraCard) Obj_PanAddExtraCard->SetActive(false);
    if (AppDefine::GamePlayingData* playing = AppDataMgr::Instance().Data_Playing.get())
        playing->countEarnExtraCards += 1;
    services.Log_item_inout("get", "game_item", "extracards", source, MoveTag());
    if (UI_AddExtraCardButton && UI_AddExtraCardButton->DurationHide() > 0)
        co_await platform::WaitSeconds(UI_AddExtraCardButton->DurationHide());

    std::vector<CardCtr*> cards;
    for (int k = 1; k <= kOrdinaryExtraCards; ++k) {
        CardCtr* card = CreateAdditionalCardToStock(false);
        platform::Vector3 p = card->transform().localPosition();
        p.x = static_cast<float>(kOrdinaryExtraCards + 1 - k) * kStockFanStep;
        card->transform().SetLocalPosition(p);
        card->DisableCollider();
        cards.push_back(card);
    }
    CardCtr* wild = CreateAdditionalCardToStock(true);
    extraWildHint = wild;
    wild->transform().SetLocalPosition({0, 0, 0});
    wild->DisableCollider();
    cards.push_back(wild);
    AudioMgr::Instance().PlaySFX_Key("KEY_EXTRACARD_GET");

    // The deepest card first, the wild card last, each `interval` after the one before.
    const float interval = tweenAssetData ? tweenAssetData->addExtraCards.interval : 0.0f;
    extraCardArrivals.clear();
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i > 0 && interval > 0) co_await platform::WaitSeconds(interval);
        extraCardArrivals.push_back(cards[i]->DoAddExtraCard());
    }

    services.Log_item_inout("use", "game_item", "extracards", source, MoveTag());
    wild->ShowWildGlow();
    co_await platform::WaitSeconds(kSettleSeconds);

    for (CardCtr* card : cards) card->EnableCollider();
    extraCardArrivals.clear();
    addExtraCardInProgress = false;
    handleAddExtraCards.Reset();
}

CardCtr* InGameMgr::CreateAdditionalCardToStock(bool isWild) {
    const int id = isWild ? kWildCardID : GetNotUsedCardID();
    CardCtr* card = SpawnCard();
    auto data = std::make_shared<AppDefine::CardData>();
    data->number = id % 13 + 1;
    data->type = static_cast<CardType>(id / 13);
    card->Init(data, true);
    data->startSlotID = kStockSlotID;
    AddCardToStock(card);
    card->SetSortingOrder(data->currentOrder);
    card->transform().SetLocalPosition({0, 0, 0});
    card->SetRendererAlpha(0.0f);
    return card;
}
