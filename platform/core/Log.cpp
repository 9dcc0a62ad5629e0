/*
 * Sends each message either to an installed sink or to a lazily built logger that writes to stderr
 * and, while one is open, to a rotating file. The public functions take one mutex, which guards
 * the sink, the logger and the file sink together. The helpers above them take no lock and rely on
 * the caller holding it.
 */
#include "platform/core/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace platform::log {
namespace {

constexpr size_t kFileBytes = 1024 * 1024;
constexpr size_t kOldFiles = 3;
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";

// A sink that logs from inside itself must not deadlock, hence recursive.
std::recursive_mutex g_mutex;
Sink g_sink;
std::shared_ptr<spdlog::logger> g_logger;
std::shared_ptr<spdlog::sinks::sink> g_fileSink;

spdlog::logger& Logger() {
    if (!g_logger) {
        auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        console->set_pattern(kPattern);
        g_logger = std::make_shared<spdlog::logger>("lumo", console);
        g_logger->set_level(spdlog::level::info);
        g_logger->flush_on(spdlog::level::info);
    }
    return *g_logger;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info: return spdlog::level::info;
        case Level::Warning: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    // A value outside the enumeration is logged as an error rather than lost.
    return spdlog::level::err;
}

void RemoveFileSink() {
    if (!g_fileSink) return;
    auto& sinks = Logger().sinks();
    // The logger and g_fileSink share ownership, so both must let go before the file is closed.
    std::erase(sinks, g_fileSink);
    g_fileSink->flush();
    g_fileSink.reset();
}

}  // namespace

void Write(Level level, std::string_view message) {
    std::lock_guard lock(g_mutex);
    // An installed sink replaces stderr and the file; nothing reaches the logger while it is set.
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    Logger().log(ToSpd(level), spdlog::string_view_t(message.data(), message.size()));
}

void SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

bool OpenFile(const std::filesystem::path& dataDir) {
    std::lock_guard lock(g_mutex);
    // The old file goes first, so a failed open leaves stderr alone.
    RemoveFileSink();
    std::error_code ec;
    // A failure here is not tested; it shows up when the sink cannot open its file and throws.
    std::filesystem::create_directories(dataDir, ec);
    try {
        auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((dataDir / "lumo.log").string(),
                                                                           kFileBytes, kOldFiles);
        file->set_pattern(kPattern);
        Logger().sinks().push_back(file);
        g_fileSink = std::move(file);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        Logger().log(spdlog::level::err, "log file could not be opened in " + dataDir.string());
        return false;
    }
}

void CloseFile() {
    std::lock_guard lock(g_mutex);
    RemoveFileSink();
}

}  // namespace platform::log
