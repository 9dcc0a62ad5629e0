// The start-up task's hooks into the attribution, notification and ads
// layers, filled when the facade is made.

#include "services/Vexa_AppHelper.h"

bool Vexa_AppHelper::InstallEventHooks() {
    // The start-up task calls these in its fixed order.
    onAttributionStart = [this] {
        AppsFlyer_SendInfo(Settings ? Settings->AppsFlyerDevKey : std::string(),
                           Settings ? Settings->IOS_AppID : std::string(),
                           Settings ? Settings->PackageName : std::string());
        Adjust_SendInfo();
    };
    onLocalPushInit = [this] { Init_LocalPushUse(); };
    onLocalPushCheck = [this] { AppOpenLocalPush_Check_N_Clear(); };
    onAdsInit = [this] { Init_AppLovinAD(); };
    onAttributionEvent = [this](const std::string& name) { LogEventAF(name); };
    // The resume handler has checked the settings and the platform already.
    onCancelAllLocalPush = [this] { LocalPushCancelAll(); };
    return true;
}
