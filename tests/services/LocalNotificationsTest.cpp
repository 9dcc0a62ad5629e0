// Reminders through the facade: what is handed to the scheduler, and when
// they are withdrawn or shown.

#include "EventsFixture.h"
#include "services/GameManager.h"

namespace {

using events_test::EventsFixture;
using platform::notify::Notification;
using platform::notify::NotificationScheduler;

struct LocalNotifications : EventsFixture {
    void SetUp() override {
        EventsFixture::SetUp();
        LoadSettings();
    }
    // Ids stay in the scheduler's own order, so comparing them with a list checks the order as
    // well as which reminders remain.
    static std::vector<int> PendingIds() {
        std::vector<int> ids;
        for (const auto& n : NotificationScheduler::Instance().Pending()) ids.push_back(n.id);
        return ids;
    }
};

TEST_F(LocalNotifications, AReminderCarriesTheFixedFieldsAndTheProductNameForAnEmptyTitle) {
    auto& helper = Facade();
    helper.LocalPushSend(int64_t{13} * 3600, 36, "Come back", "");
    helper.LocalPushSend(61 * 3600, 84, "Come back", "Solitaire time");
    const auto pending = NotificationScheduler::Instance().Pending();
    ASSERT_EQ(pending.size(), 2u);
    const Notification& first = pending[0];
    EXPECT_EQ(first.id, 36);
    // The delay goes in as seconds and is kept as an absolute time in milliseconds. Exact equality
    // on 46,800,000 ms needs a clock that stands still between the send and this read.
    EXPECT_EQ(first.fireUnixMillis - platform::Clock::UtcNowUnixMillis(), int64_t{13} * 3600 * 1000);
    EXPECT_EQ(first.title, "Lumo Solitaire");
    EXPECT_EQ(first.text, "Come back");
    EXPECT_TRUE(first.sound && first.vibrate && first.lights);
    EXPECT_EQ(first.ticker, "Ticker");
    EXPECT_EQ(first.largeIcon, "app_icon");
    EXPECT_EQ(first.smallIcon, "");
    EXPECT_EQ(pending[1].title, "Solitaire time");

    // The same id replaces; cancelling by id withdraws that one only.
    helper.LocalPushSend(60, 84, "Sooner", "");
    // Id 84 was second while due after 61 hours. Sent again for 60 seconds it leads id 36, due
    // after 13 hours, so the soonest comes first.
    EXPECT_EQ(PendingIds(), (std::vector<int>{84, 36}));
    helper.LocalPushCancel(84);
    EXPECT_EQ(PendingIds(), std::vector<int>{36});
}

TEST_F(LocalNotifications, OpeningTheAppWithdrawsScheduledAndShownRemindersOnMobileOnly) {
    for (const char* platformName : {"Android", "iOS", "Desktop"}) {
        SCOPED_TRACE(platformName);
        ResetStandIns();
        auto& helper = Facade(platformName);
        helper.LocalPushSend(1, 36, "due soon", "");
        helper.LocalPushSend(3600, 60, "later", "");
        // Two seconds on, id 36 (due after 1 s) is displayed and id 60 (due after an hour) still
        // waits, so the clear meets one reminder of each kind.
        NotificationScheduler::Instance().Tick(platform::Clock::UtcNowUnixMillis() + 2000);
        ASSERT_EQ(NotificationScheduler::Instance().Displayed().size(), 1u);
        helper.AppOpenLocalPush_Check_N_Clear();
        // Desktop is the control: the same call must leave both reminders where they were.
        const bool mobile = std::string(platformName) != "Desktop";
        EXPECT_EQ(NotificationScheduler::Instance().Pending().size(), mobile ? 0u : 1u);
        EXPECT_EQ(NotificationScheduler::Instance().Displayed().size(), mobile ? 0u : 1u);
    }
}

TEST_F(LocalNotifications, StartUpAndResumeWithdrawEveryReminder) {
    auto& helper = Facade("Android");
    helper.LocalPushSend(3600, 36, "m", "");
    helper.LoadSDK();
    engine.RunUntil([&] { return helper.LoadSdkComplete(); }, 300, events_test::kFrame);
    EXPECT_TRUE(PendingIds().empty());

    helper.LocalPushSend(3600, 60, "m", "");
    engine.SendApplicationPause(true);
    engine.SendApplicationPause(false);
    EXPECT_TRUE(PendingIds().empty());
}

TEST_F(LocalNotifications, ARunningGameShowsRemindersThatComeDue) {
    auto& helper = Facade();
    // Called for its effect alone: this test never calls Tick() itself, so the stepped frames must
    // bring the reminder up.
    ZAV::Common::GameManager::Instance();
    helper.LocalPushSend(1, 36, "m", "");
    Step(Frames(0.9f));
    EXPECT_TRUE(NotificationScheduler::Instance().Displayed().empty());
    // 0.9 s was too early for the one-second reminder; 0.2 s more makes 1.1 s.
    Step(Frames(0.2f));
    ASSERT_EQ(NotificationScheduler::Instance().Displayed().size(), 1u);
    EXPECT_EQ(NotificationScheduler::Instance().Displayed()[0].id, 36);
}

}  // namespace
