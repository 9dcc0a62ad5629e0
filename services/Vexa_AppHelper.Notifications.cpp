// Local reminders: scheduled on this device through the platform scheduler,
// withdrawn when the app opens or comes back to the foreground.

#include "platform/core/Clock.h"
#include "platform/notify/NotificationScheduler.h"
#include "services/Vexa_AppHelper.h"

namespace {

// Fills in reminders and hands them to one shared scheduler, where the id given at sending is the
// one used to cancel. Opening the app on a mobile platform withdraws them all.
platform::notify::NotificationScheduler& Scheduler() { return platform::notify::NotificationScheduler::Instance(); }

}  // namespace

void Vexa_AppHelper::LocalPushSend(int64_t afterSec, int id, const std::string& msg, const std::string& title) {
    platform::notify::Notification notification;
    notification.id = id;
    // The delay is in seconds and the scheduler's time in milliseconds: 90 becomes now plus
    // 90,000.
    notification.fireUnixMillis = platform::Clock::UtcNowUnixMillis() + afterSec * 1000;
    notification.title = title.empty() ? kProductName : title;
    notification.text = msg;
    notification.sound = notification.vibrate = notification.lights = true;
    notification.ticker = "Ticker";
    notification.largeIcon = "app_icon";
    Scheduler().Schedule(std::move(notification));
}

void Vexa_AppHelper::LocalPushSend(int afterSec, int id, const std::string& msg, const std::string& title) {
    // The cast selects the 64-bit overload; without it this method would call itself for ever.
    LocalPushSend(static_cast<int64_t>(afterSec), id, msg, title);
}

void Vexa_AppHelper::LocalPushCancel(int id) { Scheduler().Cancel(id); }

void Vexa_AppHelper::LocalPushCancelAll() {
    Scheduler().CancelAll();
    // Cancelling covers reminders still to fire; those already on display are removed separately.
    Scheduler().ClearDisplayed();
}

void Vexa_AppHelper::AppOpenLocalPush_Check_N_Clear() {
    if (!IsMobilePlatform()) return;
    LocalPushCancelAll();
}

void Vexa_AppHelper::ClearLocalPushClickInfo() {
    isClickPush = false;
    Dic_LocalPushUserInfo.clear();
}
