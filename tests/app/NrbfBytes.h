#pragma once
// Hand-written MS-NRBF streams for tests: files as another writer (an older
// layout of a record, the .NET serialiser's own choices) or a damaged or
// hostile file would have them, byte by byte, without the codec.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

class NrbfBytes {
public:
    static constexpr std::string_view kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view kIntList =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    NrbfBytes& U8(uint8_t v) { out_.push_back(static_cast<char>(v)); return *this; }
    NrbfBytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    NrbfBytes& I64(int64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    NrbfBytes& Text(std::string_view text) {
        auto n = static_cast<uint32_t>(text.size());
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? (b | 0x80) : b);
        } while (n);
        out_.append(text);
        return *this;
    }

    NrbfBytes& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
    NrbfBytes& Library(int32_t id, std::string_view name = kGameLibrary) { return U8(12).I32(id).Text(name); }
    NrbfBytes& End() { return U8(11); }
    NrbfBytes& Ref(int32_t id) { return U8(9).I32(id); }
    NrbfBytes& Null() { return U8(10); }
    NrbfBytes& String(int32_t id, std::string_view text) { return U8(6).I32(id).Text(text); }

    // A member of a class record: its name, type kind (0 primitive, 1 string,
    // 3 system class, 4 class) and the detail that kind needs.
    struct Member {
        std::string name;
        uint8_t kind;
        uint8_t primitive = 0;       // kind 0 and 7
        std::string className = {};  // kinds 3 and 4
        int32_t library = 0;         // kind 4
    };
    static Member Int(std::string name) { return {std::move(name), 0, 8}; }
    static Member Long(std::string name) { return {std::move(name), 0, 9}; }
    static Member Bool(std::string name) { return {std::move(name), 0, 1}; }
    static Member Str(std::string name) { return {std::move(name), 1}; }
    static Member Obj(std::string name, std::string cls, int32_t library) { return {std::move(name), 4, 0, std::move(cls), library}; }
    static Member Sys(std::string name, std::string cls) { return {std::move(name), 3, 0, std::move(cls)}; }

    // ClassWithMembersAndTypes (library > 0) or SystemClassWithMembersAndTypes
    // (library 0); the member values follow.
    NrbfBytes& Class(int32_t id, std::string_view name, std::initializer_list<Member> members, int32_t library) {
        return Class(id, name, std::vector<Member>(members), library);
    }
    NrbfBytes& Class(int32_t id, std::string_view name, const std::vector<Member>& members, int32_t library) {
        U8(library > 0 ? 5 : 4).I32(id).Text(name).I32(static_cast<int32_t>(members.size()));
        for (const auto& m : members) Text(m.name);
        for (const auto& m : members) U8(m.kind);
        for (const auto& m : members) {
            if (m.kind == 0 || m.kind == 7) U8(m.primitive);
            if (m.kind == 3) Text(m.className);
            if (m.kind == 4) Text(m.className).I32(m.library);
        }
        if (library > 0) I32(library);
        return *this;
    }
    NrbfBytes& ClassWithId(int32_t id, int32_t metadataId) { return U8(1).I32(id).I32(metadataId); }
    // A List<int> with its array: the list object, then (later) the array.
    NrbfBytes& IntList(int32_t id, int32_t arrayId, int32_t size) {
        return Class(id, kIntList, {{"_items", 7, 8}, Int("_size"), Int("_version")}, 0).Ref(arrayId).I32(size).I32(0);
    }
    NrbfBytes& IntArray(int32_t id, std::initializer_list<int32_t> values) {
        U8(15).I32(id).I32(static_cast<int32_t>(values.size())).U8(8);
        for (int32_t v : values) I32(v);
        return *this;
    }

    // A single-dimension BinaryArray of system-class elements; the elements follow.
    NrbfBytes& SystemClassArray(int32_t id, int32_t length, std::string_view elementClass) {
        return U8(7).I32(id).U8(0).I32(1).I32(length).U8(3).Text(elementClass);
    }

    const std::string& str() const { return out_; }

private:
    std::string out_;
};

}  // namespace testing_support
