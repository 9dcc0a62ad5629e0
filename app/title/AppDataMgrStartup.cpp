/*
 * Runs the services' part of the start-up for the data manager. HelperSDKLoad registers the
 * coroutine under its name and starts it by that name; the coroutine hooks up the ad-click
 * callbacks, waits for the SDKs, and then sends events and loads the ad counters. LoginPlatform is
 * separate and returns before its answer arrives. Both leave callbacks behind in the services, so
 * these look the data manager up when they fire and hold no reference to it.
 */
#include "app/title/AppDataMgrStartup.h"

#include <functional>
#include <string>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/storage/Preferences.h"

namespace {

constexpr const char* kOpenedOnceKey = "LGEV_AFFO";

// The attribution event of each install day that has one.
const char* InstallDayEvent(int day) {
    // Days without an event give nullptr, which the caller skips: day 3 logs "af_d3", day 4 logs
    // nothing.
    switch (day) {
        case 1: return "af_d1";
        case 2: return "af_d2";
        case 3: return "af_d3";
        case 5: return "af_d5";
        case 7: return "af_d7";
        case 14: return "af_d14";
        case 30: return "af_d30";
        default: return nullptr;
    }
}

// The ad-click callbacks reach the data manager while it lives.
template <class Fn>
std::function<void()> OnAdClick(Fn fn) {
    // The check runs at each click, not when the callback is made, so a click after the data
    // manager has gone does nothing.
    return [fn] {
        if (AppDataMgr::isExist()) fn(AppDataMgr::Instance());
    };
}

}  // namespace

namespace AppDataMgrStartup {

void RegisterRoutines(AppDataMgr& mgr) {
    mgr.SetRoutine(AppDataMgr::Name_Routine::HelperLoadSDK,
                   [](AppDataMgr& owner, const void*) { return HelperLoadSDK(owner); });
}

void HelperSDKLoad(AppDataMgr& mgr) {
    RegisterRoutines(mgr);
    mgr.StartCoroutine_Enum(AppDataMgr::Name_Routine::HelperLoadSDK);
}

platform::Task HelperLoadSDK(AppDataMgr& mgr) {
    AppServices& services = AppServices::Get();
    // Set before LoadSDK, so the handlers are in place before loading starts.
    services.Callback_AdClick_Interstitial = OnAdClick([](AppDataMgr& m) { m.OnClickAd_Interstitial(); });
    services.Callback_AdClick_Banner = OnAdClick([](AppDataMgr& m) { m.OnClickAd_Banner(); });
    services.Callback_AdClick_RewardAd = OnAdClick([](AppDataMgr& m) { m.OnClickAd_Reward(); });

    services.LoadSDK();
    co_await platform::WaitUntil([] { return AppServices::Get().LoadSdkComplete(); });

    AppServices& ready = AppServices::Get();
    // A missing key reads as 0, so the first run logs the event and stores 1; later runs skip it.
    if (platform::Preferences::GetInt(kOpenedOnceKey, 0) == 0) {
        ready.LogEventAF("af_app_opened", {"user-id", ready.ev_uuid()});
        platform::Preferences::SetInt(kOpenedOnceKey, 1);
        platform::Preferences::Save();
    }
    mgr.LoadUserAdsData();
    ready.LogSetUserID(ready.ev_uuid());
    if (const char* event = InstallDayEvent(ready.dayFromInstall())) ready.LogEventAF(event, {"user-id", ready.ev_uuid()});
    mgr.EndCoroutine_Enum(AppDataMgr::Name_Routine::HelperLoadSDK);
}

void LoginPlatform(AppDataMgr& mgr) {
    (void)mgr;
    // The answer may come after the title scene has gone: it touches only the
    // data manager, which lives for the whole run.
    AppServices::Get().Init_GPGS_AGC([](bool success) {
        // A failed sign-in leaves UserID as it was, including a stored id that
        // TitleMgr::SignInCheck put there.
        if (!success || !AppDataMgr::isExist()) return;
        AppDataMgr::Instance().Data_User.UserID = AppServices::Get().Vexa_UserID();
        AppServices::Get().OverWriteGuestBattleRank();
    });
}

}  // namespace AppDataMgrStartup
