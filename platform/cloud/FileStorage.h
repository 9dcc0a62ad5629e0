#pragma once
// Cloud file storage: a bucket of stored files (a folder), from which a file
// is downloaded by its object path ("Images/icon_01.png") to a local file.
// The download completes through the dispatch queue after the latency.
// Object paths that would leave the bucket are refused. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/cloud/DeliveryQueue.h"
#include "platform/cloud/Error.h"

namespace platform::cloud {

class FileStorage {
public:
    explicit FileStorage(std::filesystem::path bucketFolder);

    // Copies the object to `localFile` (atomically; its folder is created).
    // Fails with InvalidPath, NotFound, InvalidData (too large), Disconnected
    // (offline) or WriteFailed.
    void Download(std::string_view objectPath, std::filesystem::path localFile,
                  std::function<void(const Error&)> done);

    void SetLatencyFrames(int frames) { m_wire.SetLatencyFrames(frames); }
    void SetLatencySeconds(double seconds) { m_wire.SetLatencySeconds(seconds); }
    // Objects larger than this many bytes are refused (InvalidData) unread.
    void SetMaxBytes(std::uintmax_t bytes) { m_maxBytes = bytes; }
    // Test fault: downloads fail with Disconnected while offline.
    void SetOffline(bool offline) { m_offline = offline; }

    const std::filesystem::path& bucket() const { return m_bucket; }

private:
    Error Copy(const std::string& objectPath, const std::filesystem::path& localFile) const;

    std::filesystem::path m_bucket;
    bool m_offline = false;
    std::uintmax_t m_maxBytes = UINTMAX_MAX;
    DeliveryQueue m_wire;
};

}  // namespace platform::cloud
