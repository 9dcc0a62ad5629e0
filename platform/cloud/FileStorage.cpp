/*
 * Copies a stored file out of the bucket folder to a local file after a simulated delay. Download
 * queues the work on m_wire and Copy does it on arrival: ObjectFile checks the path as text,
 * StaysInside checks it again with links resolved, and kind and size are tested before the bytes
 * are read. The first step that fails decides the Error handed to done.
 */
#include "platform/cloud/FileStorage.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "platform/storage/FileIO.h"

namespace fs = std::filesystem;

namespace platform::cloud {
namespace {

// The object's file inside the bucket: relative, "/"-separated names that are
// neither "." nor "..", without backslashes or control characters.
std::optional<fs::path> ObjectFile(const fs::path& bucket, std::string_view objectPath) {
    if (!objectPath.empty() && objectPath.front() == '/') objectPath.remove_prefix(1);
    if (objectPath.empty()) return std::nullopt;
    fs::path file = bucket;
    size_t start = 0;
    // The "<=" allows one more round after a trailing slash: "a/" leaves start at 2, the size, so
    // an empty name is found and refused.
    while (start <= objectPath.size()) {
        size_t slash = objectPath.find('/', start);
        if (slash == std::string_view::npos) slash = objectPath.size();
        const std::string_view name = objectPath.substr(start, slash - start);
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        for (unsigned char c : name) {
            if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
        }
        file /= std::string(name);
        start = slash + 1;
    }
    return file;
}

// Symbolic links inside the bucket must not lead out of it.
bool StaysInside(const fs::path& bucket, const fs::path& file) {
    std::error_code error;
    // weakly_canonical accepts a missing tail, so a file that does not exist passes here and is
    // reported as NotFound by Copy.
    const fs::path root = fs::weakly_canonical(bucket, error);
    if (error) return false;
    const fs::path real = fs::weakly_canonical(file, error);
    if (error) return false;
    // Compares whole path components, so "/data/bucket2" does not count as inside "/data/bucket",
    // which a text prefix test would let through.
    auto [rootEnd, unused] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return rootEnd == root.end();
}

}  // namespace

FileStorage::FileStorage(fs::path bucketFolder) : m_bucket(std::move(bucketFolder)) {}

void FileStorage::Download(std::string_view objectPath, fs::path localFile, std::function<void(const Error&)> done) {
    // The state at the time of the call decides; a later SetOffline does not change a download on
    // its way.
    const bool offline = m_offline;
    // The raw this holds because m_wire is a member: destroying the storage discards the waiting
    // items, and their done is then never called.
    m_wire.Send([this, offline, object = std::string(objectPath), localFile = std::move(localFile),
                 done = std::move(done)] {
        const Error result = offline ? MakeError(ErrorCode::Disconnected, "offline") : Copy(object, localFile);
        if (done) done(result);
    });
}

Error FileStorage::Copy(const std::string& objectPath, const fs::path& localFile) const {
    const auto file = ObjectFile(m_bucket, objectPath);
    if (!file || !StaysInside(m_bucket, *file))
        return MakeError(ErrorCode::InvalidPath, "invalid object path: " + objectPath);
    std::error_code error;
    if (!fs::is_regular_file(*file, error)) return MakeError(ErrorCode::NotFound, "no stored file " + objectPath);
    const std::uintmax_t size = fs::file_size(*file, error);
    if (error || size > m_maxBytes) return MakeError(ErrorCode::InvalidData, "stored file too large: " + objectPath);
    const auto bytes = storage::ReadFile(*file);
    if (!bytes) return MakeError(ErrorCode::NotFound, "stored file unreadable: " + objectPath);
    if (!storage::WriteFileAtomic(localFile, *bytes))
        return MakeError(ErrorCode::WriteFailed, "cannot write " + localFile.filename().string());
    return {};
}

}  // namespace platform::cloud
