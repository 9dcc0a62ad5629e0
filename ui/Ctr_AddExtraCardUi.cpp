/*
 * Offers extra cards for free or for a rewarded ad, with a new game as the way out. Enabling the
 * panel picks the free or the ad widgets. Both granting paths go through InGameMgr and then
 * deactivate the panel, but the ad path first waits for a callback, which leads to OnShowAdResult.
 */
#include "ui/Ctr_AddExtraCardUi.h"

#include "app/AppServices.h"
#include "app/ui/CommonUi.h"
#include "platform/scene/GameObject.h"
#include "play/InGameMgr.h"
#include "ui/ScreenUtil.h"

using screens::SetActive;

void Ctr_AddExtraCardUi::OnEnable() {
    // A flag left over from an earlier opening would make OnClickShowAd ignore every tap.
    adPending = false;
    RefreshUi();
    isStart = true;
}

void Ctr_AddExtraCardUi::RefreshUi() {
    const bool ad = InGameMgr::ExtraCardsCostAnAd();
    SetActive(Obj_DescAD, ad);
    SetActive(Obj_BtnAd, ad);
    SetActive(Obj_DescNoAD, !ad);
    SetActive(Obj_BtnNoAD, !ad);
}

void Ctr_AddExtraCardUi::OnClickShowAd() {
    if (adPending) return;  // one tap, one ad
    AppServices& services = AppServices::Get();
    if (services.isRewardAdsAble(0)) {
        // Set before the request: if the callback answered at once, setting it afterwards would
        // leave it true.
        adPending = true;
        std::weak_ptr<const bool> alive = gameObject().AliveToken();
        services.ShowRewardedAds(0, [this, alive](bool rewarded) {
            // The lambda holds a raw this, so the token is tested before any member is touched.
            if (alive.expired()) return;
            adPending = false;
            OnShowAdResult(rewarded);
        });
        return;
    }
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED", CommonUi::MsgButtonType::OK);
}

void Ctr_AddExtraCardUi::OnShowAdResult(bool bResult) {
    if (!bResult) return;  // the offer stays open
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->OnRvResultAddExtraCardBtn(true);
    gameObject().SetActive(false);
}

void Ctr_AddExtraCardUi::OnClickFreeExtraCard() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->AddExtraCards(false);
    gameObject().SetActive(false);
}

void Ctr_AddExtraCardUi::OnClickCloseButton() {
    // Closed before the question is asked. OnClickGoBack does nothing, so going back leads to the
    // board and not to this offer.
    gameObject().SetActive(false);
    CommonUi* common = CommonUi::Instance();
    if (!common) return;
    common->ShowMsgTextPopup(
        "KEY_INGAME_WATCH_AD_QUIT_TITLE", "KEY_COMMON_WANT_TO_QUIT", CommonUi::MsgButtonType::OK_No,
        [this] { OnClickNewGame(); }, [this] { OnClickGoBack(); }, {}, "KEY_GAMES_NEWGAME", "KEY_COMMON_GO_BACK");
}

void Ctr_AddExtraCardUi::OnClickNewGame() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewGame();
}

void Ctr_AddExtraCardUi::OnClickGoBack() {}
