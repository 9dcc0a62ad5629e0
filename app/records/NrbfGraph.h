#pragma once
// The first half of reading a binary save file: the whole MS-NRBF stream is
// parsed into a table of objects by id, checking the grammar as it goes
// (every length, count and id), before anything typed is built from it. Only
// the record kinds our files use are accepted; the second half (Nrbf.h) then
// checks that the classes are ours with the members we declare.

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/records/NrbfFormat.h"
#include "app/records/NrbfWriter.h"

namespace records::nrbf {

// Thrown inside the reader for any stream it refuses; the reader's entry
// point turns it into a failed result.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits far above any save of the game, so that a damaged or hostile file
// cannot make the reader allocate or recurse without bound.
inline constexpr std::size_t kMaxStreamBytes = 16u << 20;
inline constexpr std::size_t kMaxObjects = 1u << 18;
inline constexpr int32_t kMaxMembers = 1024;
inline constexpr int32_t kMaxArrayLength = 1 << 20;
inline constexpr std::size_t kMaxValues = 1u << 21;
inline constexpr int kMaxInlineDepth = 16;

// One value in a member or array slot.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    uint64_t bits = 0;  // Primitive: the raw little-endian value
    int32_t id = 0;     // Reference: the object's id
};

struct ParsedClass {
    ClassLayout layout;
    bool gameLibrary = false;  // filed under kGameLibrary (never for system classes)
};

struct Object {
    enum class Kind : uint8_t { Class, String, PrimitiveArray, StringArray, ClassArray };
    Kind kind = Kind::Class;
    int32_t classIndex = -1;  // Class: index into Graph::classes
    std::string text;         // String
    PrimitiveType primitive = PrimitiveType::None;  // PrimitiveArray: element kind
    MemberType elementType;                         // ClassArray: element type
    std::vector<uint64_t> raw;                      // PrimitiveArray: element values
    std::vector<Value> values;                      // Class members (layout order) or array elements

    std::size_t Length() const { return kind == Kind::PrimitiveArray ? raw.size() : values.size(); }
};

struct Graph {
    int32_t rootId = 0;
    std::deque<ParsedClass> classes;  // a deque: parsing keeps references while adding
    std::unordered_map<int32_t, Object> objects;

    const Object& Get(int32_t id) const;  // throws FormatError for an unknown id
};

// Parses a whole stream, from the header to the message end and nothing after.
Graph ParseGraph(std::string_view bytes);

}  // namespace records::nrbf
