/*
 * Turns the bytes of a serialised stream into a Graph in one forward pass. ParseGraph hands the
 * bytes to a Parser, which reads the header and then dispatches one record after another; class,
 * string and array records file an Object under its id, and the slots of classes and object arrays
 * can bring in further objects written inline. Library names and class layouts must come before
 * the records that use them, while object references may point forward and are checked only after
 * the message end. A breach of the format throws FormatError, so a caller gets either a whole
 * graph or none.
 */
#include "app/records/NrbfGraph.h"

#include <unordered_set>

namespace records::nrbf {

// Parsing has already checked the root id and the ids held in object values, so on a parsed graph
// this throws only for an id that came from elsewhere.
const Object& Graph::Get(int32_t id) const {
    const auto it = objects.find(id);
    if (it == objects.end()) throw FormatError("reference to object " + std::to_string(id) + ", which the file does not hold");
    return it->second;
}

namespace {

// A size of 0 marks a kind that is refused, such as Char, Decimal or a code with no enumerator.
// Callers rely on the size being positive: PrimitiveArray divides by it.
bool IsSupportedPrimitive(uint8_t code) {
    return PrimitiveSize(static_cast<PrimitiveType>(code)) > 0 && code <= static_cast<uint8_t>(PrimitiveType::UInt64);
}

// Meant for a single Run: pos_ only moves forward, and the first failure throws out of the whole
// parse, so no method undoes partial changes such as a raised depth_ or a half-filled object.
class Parser {
public:
    explicit Parser(std::string_view bytes) : in_(bytes) {}

    Graph Run() {
        if (in_.size() > kMaxStreamBytes) throw FormatError("file larger than any save");
        // A starting guess of one object per 16 bytes, to save rehashing: a 1600-byte stream gets
        // room for 100. The table still grows if there are more.
        graph_.objects.reserve(in_.size() / 16);
        Header();
        while (true) {
            const auto type = static_cast<RecordType>(U8());
            if (type == RecordType::MessageEnd) break;
            TopLevel(type);
        }
        if (pos_ != in_.size())
            throw FormatError(std::to_string(in_.size() - pos_) + " bytes after the message end");
        // The root may be any object in the stream, even one written inline, so it can be looked
        // up only once everything is read.
        if (!graph_.objects.count(graph_.rootId)) throw FormatError("the root object is missing");
        CheckReferences();
        // graph_ is a member, so without the move the whole table would be copied.
        return std::move(graph_);
    }

private:
    // The position is how far reading has got, so for a bad value it is usually the byte just
    // after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(what + " (at byte " + std::to_string(pos_) + ")");
    }

    // Every advance of pos_ follows a call to this, so pos_ never passes the end and the
    // subtraction cannot wrap.
    void Need(std::size_t n) const {
        if (in_.size() - pos_ < n) Fail("file ends inside a record");
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(in_[pos_++]);
    }
    // Puts the least significant byte first whatever the host's byte order: 2C 01 00 00 gives 0x2C
    // + (0x01 << 8) = 300. The size must be at most 8. Shorter values are not sign-extended, so an
    // Int16 of -1 comes back as 0xFFFF.
    uint64_t RawLE(int size) {
        Need(static_cast<std::size_t>(size));
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(size);
        return v;
    }
    // FF FF FF FF comes out as -1, which is what lets the length and count checks see negative
    // values.
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(RawLE(4))); }

    // A count that must be between 0 and limit, and that the rest of the file
    // can hold at minBytes bytes per item.
    int32_t Count(int32_t limit, std::size_t minBytes, const char* what) {
        const int32_t n = I32();
        if (n < 0) Fail(std::string("negative ") + what);
        if (n > limit) Fail(std::string(what) + " of " + std::to_string(n) + " is beyond any save");
        // Checked before anything is sized by n: with 1500 bytes left and 2 bytes per item, at
        // most 750 items are accepted.
        if (minBytes > 0 && static_cast<std::size_t>(n) > (in_.size() - pos_) / minBytes)
            Fail(std::string(what) + " of " + std::to_string(n) + " exceeds what the file holds");
        return n;
    }

    // The length comes in groups of seven bits, lowest first, and a set top bit means another byte
    // follows. Length bytes AC 02 give 44 + (2 << 7) = 300.
    std::string Text() {
        uint32_t length = 0;
        int shift = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = U8();
            // The fifth byte starts at bit 28, so only its low three bits fit a non-negative
            // 32-bit length. The mask also refuses its continuation bit, which ends the loop after
            // five bytes at the latest.
            if (i == 4 && (b & 0xF8) != 0) Fail("malformed text length");
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
            shift += 7;
        }
        if (length > static_cast<uint32_t>(INT32_MAX)) Fail("malformed text length");
        Need(length);
        std::string text(in_.substr(pos_, length));
        pos_ += length;
        if (!IsValidUtf8(text)) Fail("text is not UTF-8");
        return text;
    }

    // Claims the id with an empty Object before the contents are read, so an object written inline
    // inside it cannot take the same id. The caller must then fill the entry. Negative ids are
    // accepted.
    int32_t NewObjectId() {
        const int32_t id = I32();
        if (id == 0) Fail("object id 0");
        if (graph_.objects.count(id)) Fail("object id " + std::to_string(id) + " used twice");
        if (graph_.objects.size() >= kMaxObjects) Fail("more objects than any save holds");
        graph_.objects.emplace(id, Object{});
        return id;
    }

    // One running total over class members and array elements, since kMaxArrayLength bounds only a
    // single array. Two arrays of 1 << 20 slots reach kMaxValues exactly, and one more slot fails.
    // Callers count before they reserve memory.
    void CountValues(std::size_t n) {
        values_ += n;
        if (values_ > kMaxValues) Fail("more values than any save holds");
    }

    // Takes a fixed 17 bytes, the record kind and four 32-bit numbers, and must run before any
    // other record is read.
    void Header() {
        if (static_cast<RecordType>(U8()) != RecordType::SerializedStreamHeader) Fail("not a serialisation stream");
        graph_.rootId = I32();
        I32();  // header id: not used by object graphs
        const int32_t major = I32();
        const int32_t minor = I32();
        if (major != 1 || minor != 0) Fail("unknown format version");
        if (graph_.rootId == 0) Fail("no root object");
    }

    // Records that only fill a slot, such as references and nulls, are refused here, as are class
    // records without member types. The ids that Class and StringObject return are not needed,
    // because the objects are already filed.
    void TopLevel(RecordType type) {
        switch (type) {
            case RecordType::BinaryLibrary: Library(); break;
            case RecordType::ClassWithId:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: Class(type); break;
            case RecordType::BinaryObjectString: StringObject(); break;
            case RecordType::ArraySinglePrimitive: PrimitiveArray(); break;
            case RecordType::ArraySingleString: StringArray(); break;
            case RecordType::BinaryArray: BinaryArray(); break;
            default: Fail("unexpected record kind " + std::to_string(static_cast<int>(type)));
        }
    }

    // Library ids have their own table, so a library and an object may share a number.
    void Library() {
        const int32_t id = I32();
        if (libraries_.count(id)) Fail("library id " + std::to_string(id) + " used twice");
        libraries_.emplace(id, Text());
    }

    const std::string& LibraryName(int32_t id) {
        const auto it = libraries_.find(id);
        if (it == libraries_.end()) Fail("reference to library " + std::to_string(id) + " before it is named");
        return it->second;
    }

    // Reads the kind byte only; any class name or primitive code stands later in the stream and is
    // filled in by TypeDetail.
    MemberType TypeKind() {
        const uint8_t code = U8();
        MemberType type;
        switch (static_cast<BinaryType>(code)) {
            case BinaryType::Primitive:
            case BinaryType::String:
            case BinaryType::SystemClass:
            case BinaryType::Class:
            case BinaryType::StringArray:
            case BinaryType::PrimitiveArray: type.kind = static_cast<BinaryType>(code); break;
            default: Fail("member type kind " + std::to_string(code) + " is not used by saves");
        }
        return type;
    }

    // Must be called for each type after TypeKind, in the same order. String and StringArray have
    // no detail and take no bytes.
    void TypeDetail(MemberType& type) {
        switch (type.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                const uint8_t code = U8();
                if (!IsSupportedPrimitive(code)) Fail("primitive kind " + std::to_string(code) + " is not used by saves");
                type.primitive = static_cast<PrimitiveType>(code);
                break;
            }
            case BinaryType::SystemClass: type.className = Text(); break;
            case BinaryType::Class:
                type.className = Text();
                type.gameLibrary = LibraryName(I32()) == kGameLibrary;
                break;
            default: break;
        }
    }

    // Files a class object and reads its members in layout order. A ClassWithId record borrows the
    // layout of an earlier class object, while the other two kinds carry their own: if object 5
    // adds a layout at index 0, object 6 naming metadata 5 gets index 0 too.
    int32_t Class(RecordType type) {
        const int32_t id = NewObjectId();
        int32_t classIndex = -1;
        if (type == RecordType::ClassWithId) {
            const int32_t metadataId = I32();
            const auto known = metadata_.find(metadataId);
            if (known == metadata_.end()) Fail("class metadata " + std::to_string(metadataId) + " is not defined before use");
            classIndex = known->second;
        } else {
            ParsedClass parsed;
            parsed.layout.system = type == RecordType::SystemClassWithMembersAndTypes;
            parsed.layout.name = Text();
            if (parsed.layout.name.empty()) Fail("class without a name");
            // Two bytes is a floor for one member: the length byte of its name and its type kind.
            const int32_t count = Count(kMaxMembers, 2, "member count");
            std::unordered_set<std::string> names;
            for (int32_t i = 0; i < count; ++i) {
                auto name = Text();
                if (name.empty() || !names.insert(name).second) Fail("empty or repeated member name in " + parsed.layout.name);
                parsed.layout.memberNames.push_back(std::move(name));
            }
            // The stream holds all the kinds first and then all the details, so a single merged
            // loop would take a detail for the next kind.
            for (int32_t i = 0; i < count; ++i) parsed.layout.memberTypes.push_back(TypeKind());
            for (auto& memberType : parsed.layout.memberTypes) TypeDetail(memberType);
            // Only a non-system class has a library id here; reading one for a system class would
            // swallow the first bytes of its members.
            if (!parsed.layout.system) parsed.gameLibrary = LibraryName(I32()) == kGameLibrary;
            classIndex = static_cast<int32_t>(graph_.classes.size());
            graph_.classes.push_back(std::move(parsed));
        }
        // Registered before the members are read, so an object nested inside can already name this
        // one as its metadata. ClassWithId objects are registered as well and can be named in
        // turn.
        metadata_.emplace(id, classIndex);

        // Objects are filled in place: an unordered_map keeps references across
        // the insertions of objects written inline below.
        Object& object = graph_.objects[id];
        object.kind = Object::Kind::Class;
        object.classIndex = classIndex;
        const auto& types = graph_.classes[static_cast<std::size_t>(classIndex)].layout.memberTypes;
        CountValues(types.size());
        object.values.reserve(types.size());
        for (const auto& memberType : types) object.values.push_back(MemberValue(memberType));
        return id;
    }

    int32_t StringObject() {
        const int32_t id = NewObjectId();
        Object& object = graph_.objects[id];
        object.kind = Object::Kind::String;
        object.text = Text();
        return id;
    }

    void PrimitiveArray() {
        const int32_t id = NewObjectId();
        const int32_t length = I32();
        const uint8_t code = U8();
        if (!IsSupportedPrimitive(code)) Fail("primitive kind " + std::to_string(code) + " is not used by saves");
        const auto primitive = static_cast<PrimitiveType>(code);
        const int size = PrimitiveSize(primitive);
        // Each element takes its full size in the file, so the bytes left bound the length: 100
        // bytes hold at most 25 Int32 values.
        if (length < 0 || length > kMaxArrayLength || static_cast<std::size_t>(length) > (in_.size() - pos_) / size)
            Fail("array length " + std::to_string(length) + " exceeds what the file holds");
        Object& object = graph_.objects[id];
        object.kind = Object::Kind::PrimitiveArray;
        object.primitive = primitive;
        CountValues(static_cast<std::size_t>(length));
        object.raw.reserve(static_cast<std::size_t>(length));
        for (int32_t i = 0; i < length; ++i) object.raw.push_back(Primitive(primitive));
    }

    void StringArray() {
        const int32_t id = NewObjectId();
        const int32_t length = ArrayLength();
        MemberType elementType;
        elementType.kind = BinaryType::String;
        Elements(id, Object::Kind::StringArray, elementType, length);
    }

    void BinaryArray() {
        const int32_t id = NewObjectId();
        if (U8() != static_cast<uint8_t>(BinaryArrayType::Single)) Fail("only single-dimension arrays are used by saves");
        if (I32() != 1) Fail("array rank other than 1");
        const int32_t length = ArrayLength();
        MemberType elementType = TypeKind();
        TypeDetail(elementType);
        if (elementType.kind != BinaryType::Class && elementType.kind != BinaryType::SystemClass)
            Fail("array element kind not used by saves");
        Elements(id, Object::Kind::ClassArray, elementType, length);
    }

    // The bytes left are no bound here, because a five-byte null run can stand for thousands of
    // elements. The fixed limit and CountValues bound the allocation instead.
    int32_t ArrayLength() {
        const int32_t length = I32();
        if (length < 0 || length > kMaxArrayLength) Fail("array length " + std::to_string(length) + " is beyond any save");
        return length;
    }

    // Object elements; runs of nulls may stand for many of them at once.
    void Elements(int32_t id, Object::Kind kind, const MemberType& elementType, int32_t length) {
        CountValues(static_cast<std::size_t>(length));
        Object& object = graph_.objects[id];
        object.kind = kind;
        object.elementType = elementType;
        object.values.reserve(static_cast<std::size_t>(length));
        while (static_cast<int32_t>(object.values.size()) < length) {
            int32_t nulls = 0;
            Value value = SlotValue(elementType, &nulls);
            // SlotValue refuses runs of 0, so a positive count always means a run; a single null
            // leaves it at 0 and takes one slot. With 1 of 5 slots filled, a run of 4 fits and a
            // run of 5 fails.
            if (nulls > 0) {
                if (nulls > length - static_cast<int32_t>(object.values.size())) Fail("null run longer than the array");
                object.values.insert(object.values.end(), static_cast<std::size_t>(nulls), Value{});
            } else {
                object.values.push_back(value);
            }
        }
    }

    uint64_t Primitive(PrimitiveType type) {
        const uint64_t bits = RawLE(PrimitiveSize(type));
        if (type == PrimitiveType::Boolean && bits > 1) Fail("flag value other than 0 or 1");
        return bits;
    }

    // A primitive member is a bare value with no record kind before it. The other kinds go through
    // SlotValue, where the null pointer makes a null run an error, since a member is exactly one
    // slot.
    Value MemberValue(const MemberType& type) {
        if (type.kind == BinaryType::Primitive) {
            Value value;
            value.kind = Value::Kind::Primitive;
            value.bits = Primitive(type.primitive);
            return value;
        }
        return SlotValue(type, nullptr);
    }

    // A value of an object type: a reference, a null, a text in place or an
    // object written in place (value types). nulls is set for null runs, which
    // only arrays may hold.
    Value SlotValue(const MemberType& type, int32_t* nulls) {
        while (true) {
            const auto record = static_cast<RecordType>(U8());
            Value value;
            switch (record) {
                // A library may be named just ahead of the object that needs it. It fills no slot,
                // so the loop goes on to the next record.
                case RecordType::BinaryLibrary: Library(); continue;
                case RecordType::MemberReference:
                    value.kind = Value::Kind::Reference;
                    // The target may not have been read yet, so neither its existence nor its type
                    // is checked here.
                    value.id = I32();
                    if (value.id == 0) Fail("reference to object 0");
                    return value;
                case RecordType::ObjectNull: return value;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!nulls) Fail("null run outside an array");
                    *nulls = record == RecordType::ObjectNullMultiple256 ? U8() : I32();
                    if (*nulls <= 0) Fail("empty null run");
                    return value;
                }
                case RecordType::BinaryObjectString:
                    if (type.kind != BinaryType::String) Fail("text where another type belongs");
                    value.kind = Value::Kind::Reference;
                    value.id = StringObject();
                    return value;
                case RecordType::ClassWithId:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembersAndTypes:
                    if (type.kind != BinaryType::Class && type.kind != BinaryType::SystemClass)
                        Fail("object where another type belongs");
                    // Class and SlotValue call each other for inline objects, so this bounds the
                    // stack. A top-level object or array is at depth 0; 16 levels of objects
                    // inside it pass and the 17th fails.
                    if (++depth_ > kMaxInlineDepth) Fail("objects nested too deeply");
                    value.kind = Value::Kind::Reference;
                    value.id = Class(record);
                    --depth_;
                    return value;
                default: Fail("unexpected record kind " + std::to_string(static_cast<int>(record)) + " in a value");
            }
        }
    }

    // Checks that each target exists, not what type it has. Cycles pass here; Context::Enter
    // refuses them during the typed read.
    void CheckReferences() const {
        for (const auto& [id, object] : graph_.objects)
            for (const auto& value : object.values)
                if (value.kind == Value::Kind::Reference && !graph_.objects.count(value.id))
                    throw FormatError("object " + std::to_string(id) + " refers to object " + std::to_string(value.id) +
                                      ", which the file does not hold");
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    Graph graph_;
    std::unordered_map<int32_t, std::string> libraries_;
    // Maps a class object's id to an index into graph_.classes, so that objects with the same
    // metadata share one layout.
    std::unordered_map<int32_t, int32_t> metadata_;
    std::size_t values_ = 0;
    // Inline class objects open at this moment, not a total.
    int depth_ = 0;
};

}  // namespace

// The graph holds copies of its text and no view into bytes, so the caller may release them
// afterwards.
Graph ParseGraph(std::string_view bytes) { return Parser(bytes).Run(); }

}  // namespace records::nrbf
