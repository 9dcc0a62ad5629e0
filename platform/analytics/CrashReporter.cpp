/*
 * Keeps the user id and recent log lines so that a crash can be written with its context.
 * SetUserId and Log build up that state, and RecordCrash snapshots it into one JSON line and one
 * in-memory Crash. Once installed, the terminate handler feeds the same path through the shared
 * instance, then aborts.
 */
#include "platform/analytics/CrashReporter.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/analytics/EventRecord.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

namespace platform::analytics {
namespace {

std::unique_ptr<CrashReporter>& Slot() {
    static std::unique_ptr<CrashReporter> instance;
    return instance;
}

// Indent -1 gives a single line. The replace handler matters because the default one throws on
// invalid UTF-8.
std::string Dump(const nlohmann::json& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

[[noreturn]] void OnTerminate() {
    std::string message = "terminated";
    // Null when std::terminate was reached without an active exception; the message then stays
    // "terminated". Otherwise rethrowing is the way to get at the exception's text.
    if (auto failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            message = std::string("uncaught exception: ") + e.what();
        } catch (...) {
            message = "uncaught exception";
        }
    }
    CrashReporter::Instance().RecordCrash(message);
    // A terminate handler must not return.
    std::abort();
}

}  // namespace

CrashReporter& CrashReporter::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<CrashReporter>(DataFolder::Path());
    return *slot;
}

void CrashReporter::Reset() { Slot().reset(); }

CrashReporter::CrashReporter(std::filesystem::path dataFolder)
    : folder_(std::move(dataFolder)), crashFile_(folder_ / kCrashFileName) {}

bool CrashReporter::SetUserId(std::string_view userId) {
    userId_ = userId;
    const nlohmann::json document = {{"user_id", userId_}, {"time", IsoUtcNow()}};
    return storage::WriteFileAtomic(folder_ / kUserFileName, Dump(document) + "\n");
}

void CrashReporter::Log(std::string_view line) {
    logs_.emplace_back(line);
    if (logs_.size() > kMaxLogLines) logs_.pop_front();
}

void CrashReporter::RecordCrash(std::string_view message) {
    // The log lines are copied, not cleared, so a second crash repeats those still among the last
    // 64.
    Crash crash{userId_, std::string(message), {logs_.begin(), logs_.end()}, IsoUtcNow()};
    crashFile_.Append({{"user_id", crash.userId},
                       {"message", crash.message},
                       {"logs", crash.logs},
                       {"time", crash.time}});
    crashes_.push_back(std::move(crash));
}

void CrashReporter::InstallTerminateHandler() { std::set_terminate(OnTerminate); }

}  // namespace platform::analytics
