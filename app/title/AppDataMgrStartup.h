#pragma once
// The data manager's start-up operations the title sequence starts: the
// named task HelperLoadSDK (ad-click callbacks, the services' SDK load, the
// once-per-install and install-day attribution events, the ad counters, the
// analytics user id) and the games-service sign-in.

#include "platform/scene/Task.h"

class AppDataMgr;

namespace AppDataMgrStartup {

// Gives the named task HelperLoadSDK its operation (idempotent).
void RegisterRoutines(AppDataMgr& mgr);
// AppDataMgr.HelperSDKLoad: starts the named task HelperLoadSDK.
void HelperSDKLoad(AppDataMgr& mgr);
// AppDataMgr.LoginPlatform: starts the sign-in; on success the user id
// becomes the signed-in player's and the guest's battle entries move to it.
void LoginPlatform(AppDataMgr& mgr);
// The task itself.
platform::Task HelperLoadSDK(AppDataMgr& mgr);

}  // namespace AppDataMgrStartup
