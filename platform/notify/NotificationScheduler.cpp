/*
 * Holds a list of reminders in memory and mirrors it to a JSON file. The constructor reads the
 * file once; from then on each change to items_ is followed by Save, which rewrites the whole
 * list. A reminder enters as pending, Tick marks it displayed once its time has come, and it stays
 * in the list until it is cleared, cancelled or replaced. Nothing here locks, so calls on one
 * scheduler must not overlap.
 */
#include "platform/notify/NotificationScheduler.h"
#include "platform/core/JsonFile.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

namespace platform::notify {
namespace {

using nlohmann::json;

std::unique_ptr<NotificationScheduler>& Slot() {
    static std::unique_ptr<NotificationScheduler> instance;
    return instance;
}

json ToJson(const Notification& n) {
    return {{"id", n.id},         {"fire_time", n.fireUnixMillis}, {"title", n.title},
            {"text", n.text},     {"sound", n.sound},              {"vibrate", n.vibrate},
            {"lights", n.lights}, {"ticker", n.ticker},            {"large_icon", n.largeIcon},
            {"small_icon", n.smallIcon}, {"displayed", n.displayed}};
}

// at() throws for a missing key and get() for a wrong type, so one bad entry makes Load give up
// the whole file.
Notification FromJson(const json& j) {
    Notification n;
    n.id = j.at("id").get<int>();
    n.fireUnixMillis = j.at("fire_time").get<int64_t>();
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.sound = j.at("sound").get<bool>();
    n.vibrate = j.at("vibrate").get<bool>();
    n.lights = j.at("lights").get<bool>();
    n.ticker = j.at("ticker").get<std::string>();
    n.largeIcon = j.at("large_icon").get<std::string>();
    n.smallIcon = j.at("small_icon").get<std::string>();
    n.displayed = j.at("displayed").get<bool>();
    return n;
}

}  // namespace

NotificationScheduler& NotificationScheduler::Instance() {
    auto& slot = Slot();
    // The data folder is asked for on first use. After Reset the next call builds a new scheduler
    // from the file, and references obtained earlier are dangling.
    if (!slot) slot = std::make_unique<NotificationScheduler>(DataFolder::Path());
    return *slot;
}

void NotificationScheduler::Reset() { Slot().reset(); }

NotificationScheduler::NotificationScheduler(std::filesystem::path dataFolder)
    : file_(std::move(dataFolder) / kFileName) {
    Load();
}

void NotificationScheduler::Schedule(Notification notification) {
    // A caller may pass back a reminder that was already shown; left displayed, it would never
    // come due in Tick.
    notification.displayed = false;
    std::erase_if(items_, [&](const Notification& n) { return n.id == notification.id; });
    items_.push_back(std::move(notification));
    Save();
}

bool NotificationScheduler::Cancel(int id) {
    // An unknown id changes nothing, so the file is not written.
    if (std::erase_if(items_, [id](const Notification& n) { return n.id == id; }) == 0) return false;
    Save();
    return true;
}

void NotificationScheduler::CancelAll() {
    if (std::erase_if(items_, [](const Notification& n) { return !n.displayed; }) > 0) Save();
}

void NotificationScheduler::ClearDisplayed() {
    if (std::erase_if(items_, [](const Notification& n) { return n.displayed; }) > 0) Save();
}

std::vector<Notification> NotificationScheduler::Select(bool displayed) const {
    std::vector<Notification> found;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(found),
                 [displayed](const Notification& n) { return n.displayed == displayed; });
    // Stable, so reminders with equal due times keep the order in which they were scheduled.
    std::stable_sort(found.begin(), found.end(),
                     [](const Notification& a, const Notification& b) { return a.fireUnixMillis < b.fireUnixMillis; });
    return found;
}

std::vector<Notification> NotificationScheduler::Tick(int64_t nowUnixMillis) {
    // Pointers let the sort leave items_ in its own order while the flags are still set on the
    // stored reminders. They hold because items_ neither grows nor shrinks before the return.
    std::vector<Notification*> due;
    for (auto& n : items_)
        if (!n.displayed && n.fireUnixMillis <= nowUnixMillis) due.push_back(&n);
    if (due.empty()) return {};
    std::stable_sort(due.begin(), due.end(),
                     [](const Notification* a, const Notification* b) { return a->fireUnixMillis < b->fireUnixMillis; });
    std::vector<Notification> shown;
    for (Notification* n : due) {
        n->displayed = true;
        LUMO_LOG_INFO("notification " + std::to_string(n->id) + ": " + n->title + " - " + n->text);
        // Copied after the flag is set, so the caller sees these as displayed.
        shown.push_back(*n);
    }
    // One write for the whole batch, however many came due.
    Save();
    return shown;
}

std::vector<Notification> NotificationScheduler::Tick() { return Tick(Clock::UtcNowUnixMillis()); }

void NotificationScheduler::Save() const {
    json list = json::array();
    for (const auto& n : items_) list.push_back(ToJson(n));
    // Text that is not valid UTF-8 would make dump throw; `replace` writes a substitute character
    // instead.
    storage::WriteFileAtomic(file_, json{{"notifications", std::move(list)}}.dump(1, ' ', false,
                                                                                json::error_handler_t::replace) +
                                        "\n");
}

// A file that does not read back whole is kept aside; the list starts empty.
void NotificationScheduler::Load() {
    const auto read = ReadJsonFile(file_);
    // No file yet is the normal first run: nothing to log or keep aside.
    if (read.fault == JsonFault::Missing) return;
    if (!read) {
        LUMO_LOG_ERROR("notifications: " + file_.string() + " " + read.reason + "; starting empty");
        storage::KeepAside(file_);
        return;
    }
    try {
        const json& document = read.value;
        // Filled apart from items_, so an entry that throws halfway leaves the list empty rather
        // than partly loaded.
        std::vector<Notification> loaded;
        for (const auto& j : document.at("notifications")) loaded.push_back(FromJson(j));
        items_ = std::move(loaded);
    } catch (const json::exception& e) {
        LUMO_LOG_ERROR("notifications: " + file_.string() + " is unusable (" + e.what() + "); starting empty");
        storage::KeepAside(file_);
    }
}

}  // namespace platform::notify
