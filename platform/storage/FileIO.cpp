/*
 * Replaces whole files by writing a temporary neighbour and renaming it over the target, and deals
 * with what failed or interrupted saves leave behind. The public write call wraps a single attempt
 * and counts its outcome; the attempt runs in a fixed order of create, write, fsync, close, rename
 * and folder fsync. Temporary names carry the writer's process id, which the cleanup parses back
 * to tell abandoned files from those still being written. Files that cannot be used are moved to a
 * free name instead of being overwritten. Write counters, the simulated error and the observer are
 * shared by the whole process.
 */
#include "platform/storage/FileIO.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::storage {
namespace {

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Also used for outcomes that are not failures, such as a file kept aside or a stale temporary
// removed; these too are logged at error level.
void LogFailure(std::string_view operation, const fs::path& path, std::string_view reason) {
    std::string text(operation);
    text += ": ";
    text += Quoted(path);
    text += ": ";
    text += reason;
    LUMO_LOG_ERROR(text);
}

std::string ErrnoText(int error) { return std::strerror(error); }

std::function<void(const fs::path&)>& WriteObserver() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}

// A name no other writer (another thread or process) picks at the same moment.
fs::path TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    // The process id separates processes and the counter separates writes within one.
    // TemporaryWriter() parses this format, so the two must change together. A target "a.json" may
    // give ".a.json.tmp-412-0-77".
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" + std::to_string(random() & 0xffffff);
    return target.parent_path() / name;
}

// write() may accept fewer bytes than asked: if 4 of 10 are taken, the next round starts at byte 4
// with 6 left. A signal that interrupts the call before anything is written leads to a retry.
// Empty input succeeds without a write, leaving an empty file.
bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// New files are private to the user; a file being replaced keeps its permissions.
mode_t ModeFor(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0600;
}

// O_EXCL makes open fail on an existing name, so another writer's file is never opened; a clash
// leads to a new name, up to 16 times. On failure errno still holds the reason for the caller to
// log.
int OpenTemporary(const fs::path& target, fs::path& temporary) {
    const mode_t mode = ModeFor(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryNameFor(target);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Syncing the folder is what makes the rename itself durable; fsync on the file covers its
// contents, not its name.
bool SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // File systems without no-replace renames: the caller checked the name is free.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::atomic<std::uint64_t> g_writeSuccesses{0};
std::atomic<std::uint64_t> g_writeFailures{0};
std::atomic<int> g_simulatedWriteError{0};

// Declared early because WriteFileAtomic() calls it before its definition further down.
bool WriteFileAtomicOnce(const fs::path& path, std::string_view bytes);

}  // namespace

WriteCounters WriteCounts() { return {g_writeSuccesses.load(), g_writeFailures.load()}; }

void SimulateWriteFailure(int error) { g_simulatedWriteError = error; }

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const bool written = WriteFileAtomicOnce(path, bytes);
    // The conditional picks the counter itself, so exactly one grows per call. Simulated failures
    // are counted too.
    ++(written ? g_writeSuccesses : g_writeFailures);
    return written;
}

namespace {

bool WriteFileAtomicOnce(const fs::path& path, std::string_view bytes) {
    if (const int simulated = g_simulatedWriteError.load()) {
        LogFailure("WriteFileAtomic", path, "cannot create temporary file: " + ErrnoText(simulated));
        return false;
    }
    // A path such as "saves/" ends in a separator and names no file.
    if (path.empty() || !path.has_filename()) {
        LogFailure("WriteFileAtomic", path, "not a file name");
        return false;
    }
    // A bare "a.json" has an empty parent path, which can be neither created nor opened for the
    // sync, so "." stands in for it.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        LogFailure("WriteFileAtomic", path, "cannot create folder: " + ec.message());
        return false;
    }

    fs::path temporary;
    // The temporary file goes in the target's own folder, since a rename cannot cross file
    // systems.
    int fd = OpenTemporary(folder / path.filename(), temporary);
    if (fd < 0) {
        LogFailure("WriteFileAtomic", path, "cannot create temporary file: " + ErrnoText(errno));
        return false;
    }
    auto abandon = [&](std::string_view step) {
        // Saved first, because close and unlink can overwrite errno before the reason is logged.
        int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        LogFailure("WriteFileAtomic", path, std::string(step) + ": " + ErrnoText(error));
        return false;
    };
    if (!WriteAll(fd, bytes)) return abandon("write failed");
    // Must come before the rename: otherwise a power cut could leave the target's name pointing at
    // contents that never reached the disk.
    if (::fsync(fd) != 0) return abandon("fsync failed");
    int closed = ::close(fd);
    // Cleared before the result is checked, so that abandon() does not close the descriptor a
    // second time.
    fd = -1;
    if (closed != 0) return abandon("close failed");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("rename failed");

    // The new contents are in place; a folder that cannot be synced only weakens
    // durability across a power cut, so the write still counts as done.
    if (!SyncFolder(folder)) LogFailure("WriteFileAtomic", path, "folder fsync failed: " + ErrnoText(errno));
    if (WriteObserver()) WriteObserver()(path);
    return true;
}

}  // namespace

void SetWriteObserver(std::function<void(const fs::path&)> observer) { WriteObserver() = std::move(observer); }

std::optional<std::string> ReadFile(const fs::path& path) {
    JsonFault fault = JsonFault::None;
    std::string reason;
    auto contents = ReadTextFile(path, std::numeric_limits<std::uint64_t>::max(), fault, reason);
    // A missing file gives an empty result without a log entry; other faults are logged with the
    // reason ReadTextFile() supplied.
    if (!contents && fault != JsonFault::Missing) LogFailure("ReadFile", path, reason);
    return contents;
}

std::optional<fs::path> KeepAside(const fs::path& path, std::string_view suffix) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present, here and in the check for a free name.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        LogFailure("KeepAside", path, "no such file");
        return std::nullopt;
    }
    const std::string base = path.string() + std::string(suffix);
    // Tries "a.json.corrupt", then "a.json.corrupt.1" and so on up to ".9999", and gives up after
    // that.
    for (int n = 0; n < 10000; ++n) {
        fs::path candidate = n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n));
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        if (RenameNoReplace(path, candidate)) {
            LogFailure("KeepAside", path, "kept aside as " + Quoted(candidate));
            return candidate;
        }
        if (errno == EEXIST) continue;  // taken between the check and the rename
        LogFailure("KeepAside", path, "rename failed: " + ErrnoText(errno));
        return std::nullopt;
    }
    LogFailure("KeepAside", path, "no free name");
    return std::nullopt;
}

namespace {

// The writer's process id of a temporary file name, or nothing for any other name.
std::optional<long> TemporaryWriter(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    // Searches from the right, so a target whose own name contains ".tmp-" is still parsed at the
    // suffix that was added. In ".a.json.tmp-412-0-77" the marker is at 7, the digits start at 12
    // and the answer is 412.
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return std::nullopt;
    // "<pid>-<n>-<r>": three groups of digits.
    long numbers[3] = {};
    size_t pos = at + 5;
    for (int group = 0; group < 3; ++group) {
        size_t end = pos;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
        // The limit of 12 digits keeps stol within the range of a 64-bit long, so it does not
        // throw.
        if (end == pos || end - pos > 12) return std::nullopt;
        numbers[group] = std::stol(name.substr(pos, end - pos));
        if (group < 2) {
            if (end >= name.size() || name[end] != '-') return std::nullopt;
            // The last group must reach the end of the name, so ".a.tmp-1-2-3.bak" is not taken
            // for a temporary file.
            pos = end + 1;
        } else if (end != name.size()) {
            return std::nullopt;
        }
    }
    return numbers[0];
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
// belongs to another user. Zero and negative ids address process groups, so they are refused
// first.
bool ProcessRuns(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int RemoveStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::hours(1);
    int removed = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in the folder have depth 0; anything deeper than 4 is neither examined
        // nor entered.
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        // Kept apart from ec, which ends the walk, so trouble with one entry does not stop the
        // rest.
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        const auto writer = TemporaryWriter(it->path().filename().string());
        // Another thread of this process may be in the middle of a save.
        if (!writer || *writer == static_cast<long>(::getpid())) continue;
        const auto written = fs::last_write_time(it->path(), entryError);
        // The age limit covers process ids that were reused. With process 412 running, its file
        // from ten minutes ago stays and one from two hours ago goes; once 412 has ended, both go.
        if (ProcessRuns(*writer) && !entryError && written > oldest) continue;
        if (fs::remove(it->path(), entryError)) {
            ++removed;
            LogFailure("RemoveStaleTemporaries", it->path(), "removed a temporary file left by an interrupted save");
        }
    }
    return removed;
}

}  // namespace platform::storage
