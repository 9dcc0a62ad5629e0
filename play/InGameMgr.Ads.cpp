// Interstitials, cross promotion and local reminders. Their pacing comes with
// the ads work; until then the interstitial gate passes straight on (it always
// ends in its continuation) and nothing is promoted or scheduled.

#include "play/InGameMgr.h"

void InGameMgr::ShowInterstitial(AppDefine::GameMode mode, GameStartType startType, Callback continuation) {
    (void)mode, (void)startType;
    if (continuation) continuation();
}

bool InGameMgr::IsNeedToShowInterstitial(AppDefine::GameMode mode, GameStartType startType) {
    (void)mode, (void)startType;
    return false;
}

void InGameMgr::SetAppEventVariables(AppDefine::GameMode mode, GameStartType startType) { (void)mode, (void)startType; }

void InGameMgr::SetLocalPushes() {}

void InGameMgr::CheckCrossPromotionActivateCondition() {}

void InGameMgr::CheckShowCrossPromotion() {}
