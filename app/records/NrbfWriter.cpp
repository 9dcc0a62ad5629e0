/*
 * Appends each record to one growing byte string, while a single counter hands out the ids that
 * tie the records together. The constructor writes the header, a caller writes the root object and
 * defers the objects it refers to, and Finish runs the deferred writes in order before closing the
 * stream. Maps of filed classes, texts and shared objects decide whether something is written out
 * or only referred to by its id. A library record must be complete before a record that names its
 * id begins.
 */
#include "app/records/NrbfWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "app/records/NrbfGraph.h"

namespace records::nrbf {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    // The cast keeps bytes from 0x80 up positive, so the mask and range tests work where char is
    // signed.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0) { length = 2; min = 0x80; code = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { length = 3; min = 0x800; code = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { length = 4; min = 0x10000; code = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text counts as invalid, and this test keeps the loop
    // below from reading past the end.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
    // must reach. Surrogates and codes above 0x10FFFF are no characters either.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken one survives: E2
            // 82 41 becomes two U+FFFD followed by "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

Writer::Writer() {
    Tag(RecordType::SerializedStreamHeader);
    // The header names id 1 without taking it from NewId, so the root must be the first object to
    // ask for an id.
    Int32(1);   // root id
    Int32(-1);  // header id
    Int32(1);   // major version
    Int32(0);   // minor version
}

std::string Writer::Finish() {
    // A write may defer further objects, so the loop tests the queue afresh each time, and each
    // entry leaves the queue before it runs.
    while (!queue_.empty()) {
        auto write = std::move(queue_.front());
        queue_.pop_front();
        write();
    }
    Tag(RecordType::MessageEnd);
    // The buffer is moved out, so the writer is spent after this call.
    return std::move(out_);
}

void Writer::Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // Lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
}

void Writer::Int64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
}

void Writer::Single(float v) { Int32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }

void Writer::Date(platform::DateTime v) {
    // The .NET binary form of a date: ticks in the low 62 bits, kind above.
    const uint64_t raw = static_cast<uint64_t>(v.Ticks()) | (static_cast<uint64_t>(v.Kind()) << 62);
    // The two parts are joined by OR, so ticks that did not fit in 62 bits would corrupt the kind.
    Int64(static_cast<int64_t>(raw));
}

// The length counts bytes, not characters, and goes out seven bits at a time, lowest first, with
// the high bit set while more follow: 300 becomes AC 02. The loop body runs at least once, so an
// empty text still gets its single zero byte.
void Writer::LengthPrefixed(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long to save");
    auto length = static_cast<uint32_t>(text.size());
    do {
        uint8_t b = length & 0x7F;
        length >>= 7;
        if (length != 0) b |= 0x80;
        Byte(b);
    } while (length != 0);
    out_.append(text);
}

bool Writer::NeedsGameLibrary(const MemberType& type) const {
    return type.kind == BinaryType::Class && type.gameLibrary;
}

void Writer::EnsureGameLibrary() {
    // Ids start at 1, so 0 can stand for a library not yet written.
    if (gameLibraryId_ != 0) return;
    gameLibraryId_ = NewId();
    Tag(RecordType::BinaryLibrary);
    Int32(gameLibraryId_);
    LengthPrefixed(kGameLibrary);
}

void Writer::TypeInfo(const MemberType& type) { Byte(static_cast<uint8_t>(type.kind)); }

// Must write exactly what the kind byte from TypeInfo announces. The Class case uses the library
// id, so EnsureGameLibrary has to have run before.
void Writer::AdditionalInfo(const MemberType& type) {
    switch (type.kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(type.primitive)); break;
        case BinaryType::SystemClass: LengthPrefixed(type.className); break;
        case BinaryType::Class:
            LengthPrefixed(type.className);
            Int32(gameLibraryId_);
            break;
        default: break;
    }
}

void Writer::BeginClass(int32_t objectId, const ClassLayout& layout) {
    auto& filed = classIds_[layout.name];
    for (const FiledClass& known : filed) {
        if (*known.memberNames != layout.memberNames || *known.memberTypes != layout.memberTypes) continue;
        Tag(RecordType::ClassWithId);
        Int32(objectId);
        // Points at the first object written with this layout, whose record carries the metadata.
        Int32(known.objectId);
        return;
    }
    // A system class can need the library too: a list of game records declares its _items as a
    // game class array. This is settled before the tag below, because the library is a record of
    // its own and cannot stand inside another.
    bool needsLibrary = !layout.system;
    for (const auto& type : layout.memberTypes) needsLibrary = needsLibrary || NeedsGameLibrary(type);
    if (needsLibrary) EnsureGameLibrary();

    filed.push_back({&layout.memberNames, &layout.memberTypes, objectId});
    Tag(layout.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    Int32(objectId);
    LengthPrefixed(layout.name);
    Int32(static_cast<int32_t>(layout.memberNames.size()));
    for (const auto& name : layout.memberNames) LengthPrefixed(name);
    // The format wants all kind bytes together and then all the additional data, so these two
    // loops cannot be merged.
    for (const auto& type : layout.memberTypes) TypeInfo(type);
    for (const auto& type : layout.memberTypes) AdditionalInfo(type);
    if (!layout.system) Int32(gameLibraryId_);
}

void Writer::ArraySinglePrimitive(int32_t objectId, int32_t length, PrimitiveType elementType) {
    Tag(RecordType::ArraySinglePrimitive);
    Int32(objectId);
    Int32(length);
    Byte(static_cast<uint8_t>(elementType));
}

void Writer::ByteArray(int32_t objectId, const std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<std::size_t>(kMaxArrayLength)) throw std::length_error("byte array too long to save");
    ArraySinglePrimitive(objectId, static_cast<int32_t>(bytes.size()), PrimitiveType::Byte);
    out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Writer::ArraySingleString(int32_t objectId, int32_t length) {
    Tag(RecordType::ArraySingleString);
    Int32(objectId);
    Int32(length);
}

// Opens the array only; the caller must follow it with exactly length elements, or nulls that make
// up the number.
void Writer::BinaryArray(int32_t objectId, int32_t length, const MemberType& elementType) {
    if (NeedsGameLibrary(elementType)) EnsureGameLibrary();
    Tag(RecordType::BinaryArray);
    Int32(objectId);
    Byte(static_cast<uint8_t>(BinaryArrayType::Single));
    Int32(1);  // rank
    Int32(length);
    TypeInfo(elementType);
    AdditionalInfo(elementType);
}

void Writer::Reference(int32_t objectId) {
    Tag(RecordType::MemberReference);
    Int32(objectId);
}

void Writer::Null() { Tag(RecordType::ObjectNull); }

// Picks the shortest record for the run: 1 null takes one byte, 200 take two and 300 take five.
void Writer::Nulls(int32_t count) {
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Tag(RecordType::ObjectNullMultiple256);
        Byte(static_cast<uint8_t>(count));
    } else {
        Tag(RecordType::ObjectNullMultiple);
        Int32(count);
    }
}

void Writer::String(std::string_view text) {
    // Repaired before the lookup, so texts that become equal through repair share one object.
    const std::string valid = ValidUtf8(text);
    const auto known = strings_.find(valid);
    if (known != strings_.end()) {
        Reference(known->second);
        return;
    }
    const int32_t id = NewId();
    strings_.emplace(valid, id);
    Tag(RecordType::BinaryObjectString);
    Int32(id);
    LengthPrefixed(valid);
}

// Objects are told apart by address, not by content. They must stay alive and in place until
// writing ends, or a reused address would pass for the earlier object.
std::pair<int32_t, bool> Writer::SharedId(const void* object) {
    const auto known = shared_.find(object);
    if (known != shared_.end()) return {known->second, false};
    const int32_t id = NewId();
    shared_.emplace(object, id);
    return {id, true};
}

}  // namespace records::nrbf
