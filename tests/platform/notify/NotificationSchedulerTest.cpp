/*
 * Drives a notification scheduler through its life cycle: scheduled reminders wait as pending, a
 * tick with a given time moves the due ones to the displayed list, and cancelling or clearing
 * empties one list or the other. Time is passed in, so no test waits on a clock. Each test has its
 * own temporary directory, and a second scheduler opened on it shows what was stored.
 */
#include "platform/notify/NotificationScheduler.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::notify::Notification;
using platform::notify::NotificationScheduler;

namespace {

constexpr int64_t kHour = 3'600'000;

Notification Reminder(int id, int64_t fireMillis, std::string text = "Come back!") {
    Notification n;
    n.id = id;
    n.fireUnixMillis = fireMillis;
    n.title = "Lumo";
    n.text = std::move(text);
    n.ticker = "Ticker";
    n.largeIcon = "app_icon";
    return n;
}

// Keeps the list's order, so comparing ids also checks the sorting.
std::vector<int> Ids(const std::vector<Notification>& list) {
    std::vector<int> ids;
    for (const auto& n : list) ids.push_back(n.id);
    return ids;
}

}  // namespace

TEST(NotificationScheduler, RemindersSurviveARestartAndFireWhenDue) {
    testing_support::TempDir dir;
    {
        // The inner scope destroys this scheduler before the next one opens the directory, so the
        // reminders found there must come from storage. They are added out of due order on
        // purpose.
        NotificationScheduler scheduler(dir.path());
        scheduler.Schedule(Reminder(84, 84 * kHour));
        scheduler.Schedule(Reminder(36, 36 * kHour, "old"));
        scheduler.Schedule(Reminder(60, 60 * kHour));
        scheduler.Schedule(Reminder(36, 36 * kHour, "new"));  // same id replaces
    }
    NotificationScheduler scheduler(dir.path());
    const auto pending = scheduler.Pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending.front(), Reminder(36, 36 * kHour, "new"));

    EXPECT_TRUE(scheduler.Tick(36 * kHour - 1).empty());
    EXPECT_EQ(Ids(scheduler.Tick(60 * kHour)), (std::vector<int>{36, 60}));  // by due time
    EXPECT_TRUE(scheduler.Tick(60 * kHour).empty());                         // each fires once
    EXPECT_EQ(Ids(scheduler.Displayed()), (std::vector<int>{36, 60}));

    // The earlier scheduler is still alive, so the effects of Tick must be stored at once and not
    // on destruction.
    NotificationScheduler again(dir.path());
    EXPECT_EQ(Ids(again.Pending()), std::vector<int>{84});
    EXPECT_EQ(again.Displayed().size(), 2u);
}

TEST(NotificationScheduler, CancelWithdrawsByIdOrAllAndClearRemovesShownOnes) {
    testing_support::TempDir dir;
    NotificationScheduler scheduler(dir.path());
    for (int id : {36, 60, 84}) scheduler.Schedule(Reminder(id, id * kHour));
    scheduler.Tick(40 * kHour);  // 36 is now shown

    EXPECT_TRUE(scheduler.Cancel(60));
    EXPECT_FALSE(scheduler.Cancel(60));
    scheduler.CancelAll();
    EXPECT_TRUE(scheduler.Pending().empty());
    // CancelAll touches pending reminders only; one already shown stays until ClearDisplayed.
    EXPECT_EQ(Ids(scheduler.Displayed()), std::vector<int>{36});
    scheduler.ClearDisplayed();
    EXPECT_TRUE(scheduler.Displayed().empty());

    EXPECT_TRUE(NotificationScheduler(dir.path()).Pending().empty());
}

TEST(NotificationScheduler, AnUnreadableFileIsKeptAsideAndTheListStartsEmpty) {
    testing_support::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scheduler reads it. The JSON is well formed, but its id is a string where a number belongs.
    std::ofstream(dir.path() / NotificationScheduler::kFileName) << R"({"notifications": [{"id": "x"}]})";
    // Must exist before the scheduler, whose constructor logs the error.
    LogCapture log;
    NotificationScheduler scheduler(dir.path());
    EXPECT_TRUE(scheduler.Pending().empty());
    EXPECT_TRUE(log.HasError("notifications.json")) << log.All();
    EXPECT_TRUE(fs::exists(dir.path() / "notifications.json.corrupt"));
}
