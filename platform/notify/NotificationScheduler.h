#pragma once
// Local reminders, scheduled on this machine. The list lives in
// "notifications.json" in the data folder (written atomically after every
// change), so reminders survive the run that scheduled them. Nothing pops up:
// Tick, called while the app runs, logs every reminder that has come due
// (ENABLE_LOG builds) and keeps it as displayed until it is cleared.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::notify {

struct Notification {
    int id = 0;
    int64_t fireUnixMillis = 0;
    std::string title;
    std::string text;
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string ticker;
    std::string largeIcon;
    std::string smallIcon;  // empty: the scheduler's own
    bool displayed = false;

    bool operator==(const Notification&) const = default;
};

class NotificationScheduler {
public:
    static constexpr const char* kFileName = "notifications.json";

    static NotificationScheduler& Instance();
    static void Reset();

    explicit NotificationScheduler(std::filesystem::path dataFolder);

    // A reminder with the id of an earlier one (pending or displayed) replaces it.
    void Schedule(Notification notification);
    // Withdraws the reminder with this id, pending or displayed; false when there is none.
    bool Cancel(int id);
    // Withdraws every pending reminder; displayed ones stay until ClearDisplayed.
    void CancelAll();
    void ClearDisplayed();

    // Both by due time.
    std::vector<Notification> Pending() const { return Select(false); }
    std::vector<Notification> Displayed() const { return Select(true); }

    // Shows (logs) every pending reminder due at `nowUnixMillis` or before, in
    // order of due time, and answers them.
    std::vector<Notification> Tick(int64_t nowUnixMillis);
    // The same at the clock's now.
    std::vector<Notification> Tick();

private:
    void Load();
    void Save() const;
    std::vector<Notification> Select(bool displayed) const;

    std::filesystem::path file_;
    std::vector<Notification> items_;
};

}  // namespace platform::notify
