/*
 * Trades one rewarded ad for one extra point of tier experience on the result screen. Init locks
 * the button and clears the flags for a new result, and SetRewardADButton unlocks it if the tier
 * allows. A tap then runs from OnClickRewardTier through the ad callback to OnAdResult and, when
 * rewarded, to Grant. adPending blocks a second request while one is open, and m_bRewarded blocks
 * a second grant.
 */
#include "ui/ResultUIADReward.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "services/GameManager.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/battle/TierProgress.h"

void ResultUIADReward::SetInteractable(bool interactable) {
    if (btnAdReward) btnAdReward->SetInteractable(interactable);
    if (Obj_WhyLocked) Obj_WhyLocked->SetActive(!interactable);
}

void ResultUIADReward::OnClickLocked() {
    CommonUi* common = CommonUi::Instance();
    if (!common) return;
    // Tested first, because a player of sufficient tier would otherwise leave at the tier check
    // below without any message.
    if (m_bRewarded) {
        common->ShowMiddleToastMSG(CommonUi::GetLocalizeTextCheckString(kUsedTerm));
        return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    // Still presenting the star: the button wakes when the screen is done.
    if (data.NowUserTier() >= kMinimumTier) return;
    const std::string tier = TierProgress::NameOfLevel(data.TableDataList_Tier, kMinimumTier);
    common->ShowMiddleToastMSG(platform::Format(CommonUi::GetLocalizeTextCheckString(kLockedTerm), tier));
}

void ResultUIADReward::Init() {
    SetInteractable(false);
    m_bRewarded = false;
    adPending = false;
}

void ResultUIADReward::SetRewardADButton() {
    SetInteractable(AppDataMgr::Instance().NowUserTier() >= kMinimumTier && !m_bRewarded);
}

void ResultUIADReward::OnClickRewardTier() {
    if (m_bRewarded || adPending) return;  // one tap, one ad
    if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(true);
    adPending = true;
    // The answer can come after this screen is gone, so the callback checks the token before it
    // touches any member.
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    AppServices::Get().ShowRewardedAds(0, [this, alive](bool rewarded) {
        if (alive.expired()) return;
        adPending = false;
        OnAdResult(rewarded);
    });
}

void ResultUIADReward::OnAdResult(bool rewarded) {
    if (!rewarded) {
        if (CommonUi* common = CommonUi::Instance()) {
            common->SetVisibleLoading(false);
            common->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED", CommonUi::MsgButtonType::OK);
        }
        // m_bRewarded is still false here, so the player can tap again for another ad.
        return;
    }
    ZAV::Common::GameManager::Instance().IsWatchTierUpRewardAD = true;
    Grant();
}

void ResultUIADReward::Grant() {
    m_bRewarded = true;
    SetInteractable(false);
    if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(false);
    AppDataMgr& data = AppDataMgr::Instance();
    data.Data_User.Tier_Exp.SetNumber(data.Data_User.Tier_Exp.Number() + 1);
    // The ad has been watched: keep its star even if the app ends before the
    // next save.
    data.SaveUserData();
    // The refresh comes last, when the new experience is saved and m_bRewarded is set; a call to
    // SetRewardADButton from then on keeps the button locked.
    if (resultUI) resultUI->RefreshUi();
}
