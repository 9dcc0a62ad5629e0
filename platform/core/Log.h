#pragma once
// The log sink under the game's Debug wrapper. Errors are always written;
// info and warnings exist only in builds with ENABLE_LOG, and without it the
// macros do not evaluate their argument at all.
//
// By default messages go to stderr and, once OpenFile has been called, also to
// a rotating "lumo.log" in the data folder. Never pass secret values here.

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);

// Replaces where messages go (tests capture them); an empty function restores
// the default sink.
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);

// Adds the rotating file <dataDir>/lumo.log (1 MiB, three old files kept) to
// the default sink; false when it cannot be opened (stderr still works).
// Opening another folder replaces the previous file.
bool OpenFile(const std::filesystem::path& dataDir);
// Stops writing the file (tests, shutdown).
void CloseFile();

}  // namespace platform::log

#define LUMO_LOG_ERROR(message) ::platform::log::Write(::platform::log::Level::Error, (message))
#ifdef ENABLE_LOG
#define LUMO_LOG_INFO(message) ::platform::log::Write(::platform::log::Level::Info, (message))
#define LUMO_LOG_WARNING(message) ::platform::log::Write(::platform::log::Level::Warning, (message))
#else
#define LUMO_LOG_INFO(message) ((void)0)
#define LUMO_LOG_WARNING(message) ((void)0)
#endif
