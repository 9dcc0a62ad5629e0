/*
 * Appends a JSON document as one line, creating the folder and file when needed. The file is
 * opened and closed for each append, so no descriptor is held between calls.
 */
#include "platform/analytics/JsonLinesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace platform::analytics {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part: if 60 of 100 bytes go out, the next round starts at offset
        // 60 with 40 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool JsonLinesFile::Append(const nlohmann::json& document) {
    std::string line = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, line);
    // Saved before close, which can overwrite errno, so the log names the open or write error.
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok && !failureLogged_) {
        failureLogged_ = true;
        LUMO_LOG_ERROR("cannot append to " + path_.string() + ": " + std::strerror(error));
    }
    return ok;
}

}  // namespace platform::analytics
