#pragma once
// The analytics service. Nothing leaves the machine: every event, user id and
// user property is appended to "analytics.jsonl" in the data folder and kept
// in memory (the last kMaxRecords) for tests.
//
// The service must be initialised before it records: until Initialise() every
// call is dropped, as the game's own drop rule expects of a service that is
// not ready. Before that the game asks CheckDependencies, whose answer comes
// through the dispatch queue in a later frame.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/analytics/EventParam.h"
#include "platform/analytics/EventRecord.h"
#include "platform/analytics/JsonLinesFile.h"

namespace platform::analytics {

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr size_t kMaxRecords = 10000;
    // The name of the service's standard sign-up-method user property.
    static constexpr const char* kSignUpMethodProperty = "sign_up_method";
    // Status 0 of a dependency check: the service can be used.
    static constexpr int kDependencyAvailable = 0;

    // The instance of the run, writing into the data folder.
    static Analytics& Instance();
    static void Reset();

    explicit Analytics(const std::filesystem::path& dataFolder);
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Answers the status (kDependencyAvailable or a failure code) in a later
    // frame, on the main thread.
    void CheckDependencies(std::function<void(int status)> done);
    // Tests: the status later checks answer, and holding answers back (a
    // service that answers late or never) until ReleaseDependencyAnswers.
    void SetDependencyStatus(int status) { dependencyStatus_ = status; }
    void HoldDependencyAnswers(bool hold) { holdAnswers_ = hold; }
    void ReleaseDependencyAnswers();

    void Initialise() { ready_ = true; }
    bool IsReady() const { return ready_; }

    // Each returns false when the call was dropped (not ready, or an empty name).
    bool LogEvent(std::string_view name, const std::vector<EventParam>& params = {});
    bool SetUserId(std::string_view userId);
    bool SetUserProperty(std::string_view name, std::string_view value);

    void SetCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool collectionEnabled() const { return collectionEnabled_; }
    void SetSessionTimeoutSeconds(int seconds) { sessionTimeoutSeconds_ = seconds; }
    int sessionTimeoutSeconds() const { return sessionTimeoutSeconds_; }

    const std::deque<EventRecord>& records() const { return records_; }
    // Only the events with this name, oldest first.
    std::vector<EventRecord> Events(std::string_view name) const;
    void ClearRecords() { records_.clear(); }

private:
    bool Record(EventRecord record);

    JsonLinesFile file_;
    std::deque<EventRecord> records_;
    std::vector<std::function<void()>> heldAnswers_;
    int dependencyStatus_ = kDependencyAvailable;
    int sessionTimeoutSeconds_ = 1800;
    bool holdAnswers_ = false;
    bool ready_ = false;
    bool collectionEnabled_ = true;
};

}  // namespace platform::analytics
