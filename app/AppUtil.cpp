/*
 * Maps a record or plain-file name to a path in the data folder and does the disk work behind the
 * save and load templates. Each path comes from InDataFolder, so a refused name arrives as nullopt
 * and the callers answer false or nothing before touching the disk. On a load, ReadBinary supplies
 * the bytes, and DeserializeFailed moves the file aside when they are refused or cannot be
 * decoded.
 */
#include "app/AppUtil.h"

#include <system_error>

#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

namespace {

// The length limit counts the name alone, before any extension is added. The ranges are ASCII
// only, so "DATA_USER" passes while "a/b" stops at the slash and an accented letter stops at its
// first byte.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// "<data folder>/<fileName><extension>", or nothing (logged) for a name that is
// not a plain file name.
std::optional<std::filesystem::path> InDataFolder(std::string_view fileName, std::string_view extension) {
    if (!IsPlainFileName(fileName)) {
        LUMO_LOG_ERROR("[AppUtil] refused file name \"" + std::string(fileName) + "\"");
        return std::nullopt;
    }
    // The extension is joined to the name before the path operator, which would otherwise make it
    // a separate path component.
    return platform::DataFolder::Path() / (std::string(fileName) + std::string(extension));
}

}  // namespace

std::optional<std::filesystem::path> AppUtil::BinaryFilePath(std::string_view name) {
    return InDataFolder(name, ".bytes");
}

std::optional<std::filesystem::path> AppUtil::PersistentFilePath(std::string_view fileName) {
    return InDataFolder(fileName, "");
}

bool AppUtil::ExistBinaryFile(std::string_view name) {
    const auto path = BinaryFilePath(name);
    std::error_code ec;
    // The error_code overload answers false instead of throwing; a directory of that name is false
    // too.
    return path && std::filesystem::is_regular_file(*path, ec);
}

bool AppUtil::WriteBinary(std::string_view name, const std::string& bytes) {
    const auto path = BinaryFilePath(name);
    return path && platform::storage::WriteFileAtomic(*path, bytes);
}

std::optional<std::string> AppUtil::ReadBinary(std::string_view name, std::string& refused) {
    const auto path = BinaryFilePath(name);
    std::error_code ec;
    if (!path || !std::filesystem::exists(*path, ec)) return std::nullopt;
    // The size first: a file far larger than any save is not read into memory.
    const auto size = std::filesystem::file_size(*path, ec);
    // When the size cannot be determined, file_size returns the largest possible value, so ec is
    // tested first to keep that from counting as an oversized file. The text put in refused is
    // what makes LoadBinaryData call DeserializeFailed.
    if (!ec && size > records::nrbf::kMaxStreamBytes) {
        refused = std::to_string(size) + " bytes, larger than any save (" + std::to_string(records::nrbf::kMaxStreamBytes) +
                  " bytes); not read";
        return std::nullopt;
    }
    return platform::storage::ReadFile(*path);
}

void AppUtil::SerializeFailed(std::string_view name, const std::string& error) {
    LUMO_LOG_ERROR("[AppUtil] cannot save " + std::string(name) + ": " + error);
}

void AppUtil::DeserializeFailed(std::string_view name, const std::string& error) {
    const auto path = BinaryFilePath(name);
    if (!path) return;
    LUMO_LOG_ERROR("=== Deserialize Failed - " + error + "\n" + path->string());
    platform::storage::KeepAside(*path, ".corrupt");
}

bool AppUtil::DeleteFile(const std::optional<std::filesystem::path>& path) {
    if (!path) return false;
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) LUMO_LOG_ERROR("[AppUtil] cannot delete " + path->string() + ": " + ec.message());
    // Removing a file that is not there sets no error, so deleting a missing file counts as
    // success.
    return !ec;
}

bool AppUtil::DeleteBinaryFile(std::string_view name) { return DeleteFile(BinaryFilePath(name)); }

bool AppUtil::SaveFilePersistentDataPath(std::string_view bytes, std::string_view fileName) {
    const auto path = PersistentFilePath(fileName);
    return path && platform::storage::WriteFileAtomic(*path, bytes);
}

bool AppUtil::DeletePersistentDataPathFile(std::string_view fileName) {
    return DeleteFile(PersistentFilePath(fileName));
}
