#pragma once
// The byte level of the binary save files: writes the MS-NRBF records that the
// typed serialiser (Nrbf.h) asks for, numbers the objects, files class
// metadata once per class, and keeps the queue of referenced objects that are
// written after the object that refers to them, as the .NET serialiser does.
// Class metadata is reused only for an object of the same name and the same
// members: an empty dictionary has one member fewer than a filled one.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/records/NrbfFormat.h"
#include "platform/core/DateTime.h"

namespace records::nrbf {

// A class as the stream describes it: full name, members and their types.
struct ClassLayout {
    std::string name;
    bool system = false;  // a system class (List`1 ...): no library
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;
};

class Writer {
public:
    // Starts the stream with its header; the root object is always id 1.
    Writer();
    // Writes every queued object, then the message end, and hands over the bytes.
    std::string Finish();

    int32_t NewId() { return nextId_++; }

    // The class record that opens an object's member values: the class's full
    // metadata the first time, a reference to it afterwards. The layout must
    // outlive the writer (the codec's layouts are static).
    void BeginClass(int32_t objectId, const ClassLayout& layout);
    void ArraySinglePrimitive(int32_t objectId, int32_t length, PrimitiveType elementType);
    void ArraySingleString(int32_t objectId, int32_t length);
    // A whole byte[] object: its record and its bytes.
    void ByteArray(int32_t objectId, const std::vector<uint8_t>& bytes);
    void BinaryArray(int32_t objectId, int32_t length, const MemberType& elementType);

    void Reference(int32_t objectId);
    void Null();
    void Nulls(int32_t count);  // a run of null array elements
    // A text in a member or array slot: its first occurrence is written in
    // place, later equal texts refer to it.
    void String(std::string_view text);

    void Bool(bool v) { Byte(v ? 1 : 0); }
    void Int32(int32_t v);
    void Int64(int64_t v);
    void Single(float v);
    void Date(platform::DateTime v);

    // The id of a shared object: (id, true) the first time it is met, so the
    // caller queues it, (its id, false) afterwards.
    std::pair<int32_t, bool> SharedId(const void* object);
    void Defer(std::function<void()> write) { queue_.push_back(std::move(write)); }

private:
    void Byte(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void Tag(RecordType type) { Byte(static_cast<uint8_t>(type)); }
    void LengthPrefixed(std::string_view text);
    void TypeInfo(const MemberType& type);
    void AdditionalInfo(const MemberType& type);
    bool NeedsGameLibrary(const MemberType& type) const;
    void EnsureGameLibrary();

    std::string out_;
    int32_t nextId_ = 1;
    int32_t gameLibraryId_ = 0;
    struct FiledClass {
        const std::vector<std::string>* memberNames;  // of a layout that outlives the writer
        const std::vector<MemberType>* memberTypes;
        int32_t objectId;
    };
    std::unordered_map<std::string, std::vector<FiledClass>> classIds_;
    std::unordered_map<std::string, int32_t> strings_;
    std::unordered_map<const void*, int32_t> shared_;
    std::deque<std::function<void()>> queue_;
};

// Valid UTF-8: the text itself; otherwise each byte that starts no valid
// sequence becomes U+FFFD, so that every written file reads back.
std::string ValidUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace records::nrbf
