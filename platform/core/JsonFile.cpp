/*
 * Loads whole files into memory under a size bound and measures JSON nesting without a parser, so
 * that the header's templates can refuse a document before a tree is built. ReadTextFile reports
 * through its fault and reason arguments, which JsonRead then carries to the caller.
 * TooLargeReason words the size refusal for files and in-memory text alike.
 */
#include "platform/core/JsonFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool JsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" stops at the third bracket.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // True does not mean valid: bracket kinds are not matched, and an unclosed array passes on to
    // the parser.
    return true;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::uint64_t maxBytes, JsonFault& fault,
                                        std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fault = errno == ENOENT ? JsonFault::Missing : JsonFault::Unreadable;
        reason = fault == JsonFault::Missing ? "missing" : std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    // Asking the open descriptor, not the path, ties type and size to the file actually read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fault = JsonFault::Unreadable;
        reason = "not a regular file";
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        fault = JsonFault::TooLarge;
        reason = json_detail::TooLargeReason(static_cast<std::uint64_t>(info.st_size), maxBytes);
        return std::nullopt;
    }
    std::string contents;
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(fd);
            fault = JsonFault::Unreadable;
            reason = std::string("cannot be read: ") + std::strerror(error);
            return std::nullopt;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (contents.size() + static_cast<size_t>(got) > maxBytes) {
            ::close(fd);
            fault = JsonFault::TooLarge;
            reason = json_detail::TooLargeReason(contents.size() + static_cast<size_t>(got), maxBytes);
            return std::nullopt;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    fault = JsonFault::None;
    reason.clear();
    return contents;
}

namespace json_detail {

std::string TooLargeReason(std::uint64_t size, std::uint64_t maxBytes) {
    return std::to_string(size) + " bytes, larger than " + std::to_string(maxBytes) + " bytes; not read";
}

std::string TooDeepReason(int maxDepth) { return "nested deeper than " + std::to_string(maxDepth) + " levels"; }

}  // namespace json_detail

}  // namespace platform
