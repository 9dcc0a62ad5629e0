/*
 * Records analytics calls as EventRecords, each written as a JSON line and kept in memory. The
 * three public logging calls build a record and pass it to Record, which drops it unless
 * Initialise() has run and collection is enabled. Dependency checks take a separate path: their
 * answers are posted through Dispatch, or parked in heldAnswers_ while holding is on.
 */
#include "platform/analytics/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/core/Dispatch.h"
#include "platform/storage/DataFolder.h"

namespace platform::analytics {
namespace {

std::unique_ptr<Analytics>& Slot() {
    static std::unique_ptr<Analytics> instance;
    return instance;
}

}  // namespace

Analytics& Analytics::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<Analytics>(DataFolder::Path());
    return *slot;
}

// The next Instance() builds a fresh, not yet initialised object from the current data folder.
// References taken earlier dangle after this.
void Analytics::Reset() { Slot().reset(); }

Analytics::Analytics(const std::filesystem::path& dataFolder) : file_(dataFolder / kFileName) {}

void Analytics::CheckDependencies(std::function<void(int status)> done) {
    const int status = dependencyStatus_;
    // The status is copied now, so a SetDependencyStatus between the question and its answer
    // affects only later checks.
    auto answer = [done = std::move(done), status] {
        if (done) done(status);
    };
    if (holdAnswers_) {
        heldAnswers_.push_back(std::move(answer));
        return;
    }
    Dispatch::Post(std::move(answer));
}

void Analytics::ReleaseDependencyAnswers() {
    holdAnswers_ = false;
    for (auto& answer : heldAnswers_) Dispatch::Post(std::move(answer));
    heldAnswers_.clear();
}

bool Analytics::LogEvent(std::string_view name, const std::vector<EventParam>& params) {
    if (name.empty()) return false;
    return Record({{}, "event", std::string(name), params, {}});
}

bool Analytics::SetUserId(std::string_view userId) {
    if (userId.empty()) return false;
    return Record({{}, "user_id", "user_id", {EventParam::String("id", userId)}, {}});
}

bool Analytics::SetUserProperty(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    return Record({{}, "user_property", std::string(name), {EventParam::String("value", value)}, {}});
}

std::vector<EventRecord> Analytics::Events(std::string_view name) const {
    std::vector<EventRecord> found;
    for (const auto& record : records_)
        if (record.kind == "event" && record.name == name) found.push_back(record);
    return found;
}

bool Analytics::Record(EventRecord record) {
    // Dropped calls leave no trace in the file or in memory.
    if (!ready_ || !collectionEnabled_) return false;
    record.time = IsoUtcNow();
    file_.Append(record.ToJson());
    records_.push_back(std::move(record));
    // Only memory is capped: the 10001st record pushes out the oldest, while its line stays in the
    // file.
    if (records_.size() > kMaxRecords) records_.pop_front();
    return true;
}

}  // namespace platform::analytics
