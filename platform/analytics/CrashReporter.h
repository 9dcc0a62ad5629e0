#pragma once
// Crash reporting, kept on this machine. The user id goes to
// "crash_user.json" in the data folder (written atomically); each crash
// (a recorded failure, or an exception that ends the run once the terminate
// handler is installed) is appended to "crashes.jsonl" with the user id, the
// failure's text and the last log lines given to Log.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/JsonLinesFile.h"

namespace platform::analytics {

class CrashReporter {
public:
    static constexpr const char* kUserFileName = "crash_user.json";
    static constexpr const char* kCrashFileName = "crashes.jsonl";
    static constexpr size_t kMaxLogLines = 64;

    struct Crash {
        std::string userId;
        std::string message;
        std::vector<std::string> logs;
        std::string time;
    };

    static CrashReporter& Instance();
    static void Reset();

    explicit CrashReporter(std::filesystem::path dataFolder);

    // Remembered for every later crash; false when the file could not be written.
    bool SetUserId(std::string_view userId);
    const std::string& userId() const { return userId_; }

    // A line of context kept for the next crash (the last kMaxLogLines).
    void Log(std::string_view line);
    void RecordCrash(std::string_view message);
    const std::vector<Crash>& crashes() const { return crashes_; }

    // Records an uncaught exception of the run with Instance() before the
    // process ends.
    static void InstallTerminateHandler();

private:
    std::filesystem::path folder_;
    JsonLinesFile crashFile_;
    std::string userId_;
    std::deque<std::string> logs_;
    std::vector<Crash> crashes_;
};

}  // namespace platform::analytics
