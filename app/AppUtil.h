#pragma once
// The save files of the game: one record per file, "{0}/{1}.bytes" in the
// data folder ({1} the record's name, "DATA_USER"), holding the record's whole
// object graph in the binary form of records::nrbf. Plain files are "{0}/{1}"
// with the file name given whole.
//
// Saves are atomic (temporary file, fsync, rename), so a save that fails
// midway leaves the previous file as it was. A file that cannot be read back
// as the asked type is logged, renamed aside with a ".corrupt" suffix (so the
// next save cannot destroy it) and answered as nothing.
//
// Names come partly from outside (the image cache's "MC_" + a catalogue id),
// so a name that is not a plain file name (letters, digits, '_', '-', '.',
// not "." or "..") is refused and logged.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/records/Nrbf.h"

class AppUtil {
public:
    // The record's file, or nothing for a name that is not a plain file name.
    static std::optional<std::filesystem::path> BinaryFilePath(std::string_view name);
    static std::optional<std::filesystem::path> PersistentFilePath(std::string_view fileName);

    static bool ExistBinaryFile(std::string_view name);

    // Writes obj as the file's whole content, creating or replacing it; false
    // (logged) when the file could not be written.
    template <class T>
    static bool SaveBinaryFile(const T& obj, std::string_view name) {
        std::string bytes;
        try {
            bytes = records::nrbf::Serialize(obj);
        } catch (const std::exception& e) {
            SerializeFailed(name, e.what());
            return false;
        }
        return WriteBinary(name, bytes);
    }

    // The record read back; nothing when the file does not exist (no log) or
    // cannot be read as a T (logged, file kept aside). A file larger than any
    // save is refused by its size, before it is read. report, when given,
    // lists the members the file lacked.
    template <class T>
    static std::optional<T> LoadBinaryData(std::string_view name, records::nrbf::ReadReport* report = nullptr) {
        records::nrbf::ReadReport local;
        auto& used = report ? *report : local;
        const auto bytes = ReadBinary(name, used.error);
        if (!bytes) {
            if (!used.error.empty()) DeserializeFailed(name, used.error);  // refused unread
            return std::nullopt;
        }
        auto record = records::nrbf::Deserialize<T>(*bytes, &used);
        if (!record) DeserializeFailed(name, used.error);
        return record;
    }

    // Deletes the record's file when it exists; false when it could not be deleted.
    static bool DeleteBinaryFile(std::string_view name);
    // Writes bytes as the whole content of the plain file, atomically.
    static bool SaveFilePersistentDataPath(std::string_view bytes, std::string_view fileName);
    static bool DeletePersistentDataPathFile(std::string_view fileName);

private:
    static bool WriteBinary(std::string_view name, const std::string& bytes);
    // The file's bytes; nothing when it is missing (refused empty) or cannot
    // be used unread (refused names why).
    static std::optional<std::string> ReadBinary(std::string_view name, std::string& refused);
    static void SerializeFailed(std::string_view name, const std::string& error);
    static void DeserializeFailed(std::string_view name, const std::string& error);
    static bool DeleteFile(const std::optional<std::filesystem::path>& path);
};
