#pragma once
// Whole-file reads and writes. Every save goes through WriteFileAtomic so that a
// crash or a full disk never leaves a half-written file: the old contents stay
// until the new ones are complete on disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::storage {

// Writes bytes to a temporary file beside path, flushes and fsyncs it, renames it
// over path and fsyncs the folder. Creates the parent folder when missing. On any
// failure the old file is untouched, the temporary file is removed, the reason is
// logged with the path, and the answer is false.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// How many WriteFileAtomic calls of this process succeeded and failed: the
// game tells the player once when its files cannot be written, and a write
// waiting after a failure tries again once another one succeeded.
struct WriteCounters {
    std::uint64_t successes = 0;
    std::uint64_t failures = 0;
};
WriteCounters WriteCounts();

// While error is not 0, every WriteFileAtomic fails with it before touching
// the disk, as a full disk (ENOSPC) or a read-only folder (EROFS) would. The
// storage layer's seam for those cases, which a test running as root cannot
// make with permissions.
void SimulateWriteFailure(int error);

// Called with the path after each WriteFileAtomic that put its file in place
// (empty: none). Tests use it to stop a process right after a chosen save.
void SetWriteObserver(std::function<void(const std::filesystem::path&)> observer);

// The whole file, or nothing when it is missing or cannot be read (a read error
// other than a missing file is logged).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Renames a file that could not be used to "<path><suffix>" (or "<path><suffix>.1",
// ".2", ... when that name is taken) so its contents survive for inspection.
// Answers the new path, or nothing (logged) when the file is missing or the rename fails.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path,
                                               std::string_view suffix = ".corrupt");

// Removes the temporary files that WriteFileAtomic leaves when the process is
// killed mid-write (".<name>.tmp-<pid>-<n>-<r>"), in folder and the folders
// below it: those of a process that no longer runs, and any older than an
// hour (no write takes that long). Temporaries of this process and of a
// running one are left alone. Answers how many were removed; each is logged.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace platform::storage
