#pragma once
// The binary save files: one record (or a list of records) as a whole MS-NRBF
// object graph, named as the .NET serialiser names it (NrbfTypes.h).
//
//   std::string bytes = records::nrbf::Serialize(user);
//   records::nrbf::ReadReport report;
//   std::optional<AppDefine::UserGameData> back = records::nrbf::Deserialize<AppDefine::UserGameData>(bytes, &report);
//
// The reader is strict. It accepts only the classes we declare, under their
// saved names, with members we declare and of the declared types; it never
// builds a type the file names unless it is that one. An object held by value
// that the file refers to from several places is copied into each; objects
// held through std::shared_ptr come back as one object however often they are
// referred to. A reference back into an object being read is a cycle and is
// refused, and the copies a file unfolds into are bounded, so that a small
// file cannot expand into an unbounded graph.
//
// A member that the file's class lacks keeps the field's default and is
// listed in the report (an older layout of the record), so the caller can
// repair it. A null where a list, dictionary, text or record is held by value
// reads as the empty list or dictionary, the empty text or the record's
// defaults. A dictionary must hold its comparer and a bucket count that fits
// its entries, and no key twice.

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/records/FieldTypes.h"
#include "app/records/NrbfGraph.h"
#include "app/records/NrbfTypes.h"
#include "app/records/NrbfWriter.h"

namespace records::nrbf {

struct ReadReport {
    std::string error;                        // why the file was refused
    std::vector<std::string> missingMembers;  // "WinningDealLevel", "Statistics.Cnt_Pvp_TotalPlay", "List[2].x"
    bool IsMissing(std::string_view path) const;
};

// ---- writing ----

namespace write_detail {

template <class T>
void Slot(Writer& w, const T& value);

template <Record R>
void RecordObject(Writer& w, int32_t id, const R& record) {
    w.BeginClass(id, LayoutOf<R>());
    VisitFields(record, [&](std::string_view, const auto& member) { Slot(w, member); });
}

template <class X>
int32_t Length(const std::vector<X>& list) {
    if (list.size() > static_cast<std::size_t>(kMaxArrayLength)) throw std::length_error("list too long to save");
    return static_cast<int32_t>(list.size());
}

template <class X>
void ArrayObject(Writer& w, int32_t id, const std::vector<X>& list) {
    const int32_t length = Length(list);
    if constexpr (kPrimitive<X>) {
        w.ArraySinglePrimitive(id, length, PrimitiveOf<X>());
        for (const auto& element : list) Slot(w, element);
    } else if constexpr (Text<X>) {
        w.ArraySingleString(id, length);
        for (const auto& element : list) Slot(w, element);
    } else {
        w.BinaryArray(id, length, ElementTypeOf<X>());
        for (std::size_t i = 0; i < list.size();) {
            if constexpr (SharedRecord<X>) {
                std::size_t run = 0;
                while (i + run < list.size() && !list[i + run]) ++run;
                if (run > 0) {
                    w.Nulls(static_cast<int32_t>(run));
                    i += run;
                    continue;
                }
            }
            Slot(w, list[i]);
            ++i;
        }
    }
}

template <class X>
void ListObject(Writer& w, int32_t id, const std::vector<X>& list) {
    w.BeginClass(id, ListLayoutOf<X>());
    const int32_t itemsId = w.NewId();
    w.Reference(itemsId);
    w.Int32(Length(list));
    w.Int32(0);  // _version: the list's change counter, not meaningful in a file
    w.Defer([&w, itemsId, &list] { ArrayObject(w, itemsId, list); });
}

// One comparer object per key type and file, as every dictionary of a key
// type shares the same default comparer.
template <class K>
inline constexpr char kComparerKey = 0;

template <Dictionary M>
void PairArray(Writer& w, int32_t id, const M& map) {
    w.BinaryArray(id, static_cast<int32_t>(map.size()), PairElementTypeOf<M>());
    for (const auto& [key, value] : map) {
        // Entries are value types: written in place, under a negative id.
        w.BeginClass(-w.NewId(), PairLayoutOf<M>());
        Slot(w, key);
        Slot(w, value);
    }
}

template <Dictionary M>
void DictionaryObject(Writer& w, int32_t id, const M& map) {
    using K = typename MapOf<M>::Key;
    if (map.size() > static_cast<std::size_t>(kMaxArrayLength)) throw std::length_error("dictionary too large to save");
    const bool filled = !map.empty();
    w.BeginClass(id, DictionaryLayoutOf<M>(filled));
    w.Int32(static_cast<int32_t>(map.size()));  // Version: one change per entry added
    const auto comparer = w.SharedId(&kComparerKey<K>);
    w.Reference(comparer.first);
    if (comparer.second) w.Defer([&w, comparerId = comparer.first] { w.BeginClass(comparerId, ComparerLayoutOf<K>()); });
    w.Int32(BucketCount(map.size()));
    if (!filled) return;
    const int32_t pairsId = w.NewId();
    w.Reference(pairsId);
    w.Defer([&w, pairsId, &map] { PairArray(w, pairsId, map); });
}

template <class T>
void Slot(Writer& w, const T& value) {
    if constexpr (std::same_as<T, bool>) w.Bool(value);
    else if constexpr (std::same_as<T, int32_t>) w.Int32(value);
    else if constexpr (std::same_as<T, int64_t>) w.Int64(value);
    else if constexpr (std::same_as<T, float>) w.Single(value);
    else if constexpr (Date<T>) w.Date(value);
    else if constexpr (Text<T>) w.String(value);
    else if constexpr (Enumeration<T>) {
        // Enumerations are value types: written in place, under a negative id.
        w.BeginClass(-w.NewId(), EnumLayoutOf<T>());
        w.Int32(static_cast<int32_t>(value));
    } else if constexpr (SharedRecord<T>) {
        if (!value) {
            w.Null();
            return;
        }
        const auto shared = w.SharedId(value.get());
        const int32_t id = shared.first;
        w.Reference(id);
        if (shared.second) w.Defer([&w, id, object = value.get()] { RecordObject(w, id, *object); });
    } else if constexpr (Record<T>) {
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Defer([&w, id, &value] { RecordObject(w, id, value); });
    } else if constexpr (Bytes<T>) {
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Defer([&w, id, &value] { w.ByteArray(id, value); });
    } else if constexpr (List<T>) {
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Defer([&w, id, &value] { ListObject(w, id, value); });
    } else if constexpr (Dictionary<T>) {
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Defer([&w, id, &value] { DictionaryObject(w, id, value); });
    } else {
        static_assert(sizeof(T) == 0, "no saved form for this field type");
    }
}

}  // namespace write_detail

// The whole file for root (a record, or a list of records).
template <class T>
    requires Record<T> || List<T>
std::string Serialize(const T& root) {
    Writer w;
    const int32_t rootId = w.NewId();
    if constexpr (Record<T>) write_detail::RecordObject(w, rootId, root);
    else write_detail::ListObject(w, rootId, root);
    return w.Finish();
}

// ---- reading ----

namespace read_detail {

// The state of one read: the objects being read (to refuse cycles), the
// shared objects built so far, the path to the member being read, and a
// budget of built objects and copied text, so that many references to one
// large object cannot blow up memory.
class Context {
public:
    Context(const Graph& graph, std::vector<std::string>* missing)
        : graph_(graph), missing_(missing), mappings_(graph.classes.size()) {}

    const Object& Get(int32_t id) const { return graph_.Get(id); }
    const ParsedClass& ClassOf(const Object& object, std::string_view expected) const;

    // The objects being read, outermost first: few, as deep as records nest.
    void Enter(int32_t id);
    void Leave(int32_t) { inProgress_.pop_back(); }
    bool InProgress(int32_t id) const;

    std::shared_ptr<void> FindShared(int32_t id, const void* typeKey) const;
    void KeepShared(int32_t id, const void* typeKey, std::shared_ptr<void> object);

    void Spend(std::size_t objects, std::size_t textBytes = 0);

    void Push(std::string_view name) { path_.push_back({name, -1}); }
    void PushIndex(std::size_t index) { path_.push_back({{}, static_cast<int64_t>(index)}); }
    void Pop() { path_.pop_back(); }
    void Missing(std::string_view member);
    [[noreturn]] void Fail(const std::string& what) const;

    // The field index each member of a file class stands for (-1: none), cached per class.
    std::vector<int>& Mapping(int32_t classIndex) { return mappings_[static_cast<std::size_t>(classIndex)]; }

private:
    struct PathPart {
        std::string_view name;
        int64_t index;
    };
    std::string Path() const;

    const Graph& graph_;
    std::vector<std::string>* missing_;
    std::vector<int32_t> inProgress_;
    struct Shared {
        const void* typeKey;
        std::shared_ptr<void> object;
    };
    std::unordered_map<int32_t, Shared> shared_;
    std::vector<std::vector<int>> mappings_;
    std::vector<PathPart> path_;
    std::size_t objects_ = 0;
    std::size_t textBytes_ = 0;
};

template <class T>
inline constexpr char kTypeKey = 0;

template <class T>
void Slot(Context& ctx, const Value& value, T& out);

template <class T>
void Primitive(uint64_t bits, T& out, const Context& ctx) {
    if constexpr (std::same_as<T, bool>) out = bits != 0;
    else if constexpr (std::same_as<T, int32_t>) out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    else if constexpr (std::same_as<T, int64_t>) out = static_cast<int64_t>(bits);
    else if constexpr (std::same_as<T, float>) out = std::bit_cast<float>(static_cast<uint32_t>(bits));
    else if constexpr (Date<T>) {
        const auto ticks = static_cast<int64_t>(bits & 0x3FFF'FFFF'FFFF'FFFFull);
        const auto kind = static_cast<unsigned>(bits >> 62);
        if (ticks > platform::DateTime::MaxTicks) ctx.Fail("date beyond the year 9999");
        // Kind 3 is .NET's local time in the repeated hour of a clock change.
        out = platform::DateTime(ticks, kind == 0 ? platform::DateTimeKind::Unspecified
                                        : kind == 1 ? platform::DateTimeKind::Utc
                                                    : platform::DateTimeKind::Local);
    }
}

template <Record R>
void RecordObject(Context& ctx, int32_t id, R& out) {
    const Object& object = ctx.Get(id);
    const ParsedClass& parsed = ctx.ClassOf(object, R::kNetTypeName);
    if (parsed.layout.system || !parsed.gameLibrary || parsed.layout.name != R::kNetTypeName)
        ctx.Fail("found class " + parsed.layout.name + " where " + std::string(R::kNetTypeName) + " belongs");

    // How the file's class maps onto our fields, checked once per class.
    constexpr std::size_t fieldCount = decltype(kFields<R>)::size();
    std::vector<int>& mapping = ctx.Mapping(object.classIndex);
    if (mapping.empty() && !parsed.layout.memberNames.empty()) {
        std::vector<int> found(parsed.layout.memberNames.size(), -1);
        std::size_t f = 0;
        ForEachField<R>([&](const auto& field) {
            using M = typename std::remove_cvref_t<decltype(field)>::Type;
            for (std::size_t m = 0; m < found.size(); ++m) {
                if (parsed.layout.memberNames[m] != field.name) continue;
                if (parsed.layout.memberTypes[m] != MemberTypeOf<M>())
                    ctx.Fail("member " + std::string(field.name) + " of " + parsed.layout.name + " has another type than ours");
                found[m] = static_cast<int>(f);
            }
            ++f;
        });
        for (std::size_t m = 0; m < found.size(); ++m)
            if (found[m] < 0)
                ctx.Fail("class " + parsed.layout.name + " has a member " + parsed.layout.memberNames[m] + " we do not know");
        mapping = std::move(found);
    }
    std::array<int, fieldCount> memberOf;
    memberOf.fill(-1);
    for (std::size_t m = 0; m < mapping.size(); ++m) memberOf[static_cast<std::size_t>(mapping[m])] = static_cast<int>(m);

    std::size_t f = 0;
    VisitFields(out, [&](std::string_view name, auto& member) {
        const int m = memberOf[f++];
        if (m < 0) {
            ctx.Missing(name);
            return;
        }
        ctx.Push(name);
        Slot(ctx, object.values[static_cast<std::size_t>(m)], member);
        ctx.Pop();
    });
}

template <class X>
void Element(Context& ctx, const Object& array, std::size_t i, X& out) {
    if constexpr (kPrimitive<X>) Primitive(array.raw[i], out, ctx);
    else Slot(ctx, array.values[i], out);
}

template <class X>
void ListObject(Context& ctx, int32_t id, std::vector<X>& out) {
    const Object& object = ctx.Get(id);
    const ClassLayout& expected = ListLayoutOf<X>();
    const ParsedClass& parsed = ctx.ClassOf(object, expected.name);
    if (!parsed.layout.system || parsed.layout.name != expected.name)
        ctx.Fail("found class " + parsed.layout.name + " where " + expected.name + " belongs");
    int items = -1, size = -1;
    for (std::size_t m = 0; m < parsed.layout.memberNames.size(); ++m) {
        const auto& name = parsed.layout.memberNames[m];
        const auto& type = parsed.layout.memberTypes[m];
        if (name == "_items" && type == expected.memberTypes[0]) items = static_cast<int>(m);
        else if (name == "_size" && type == expected.memberTypes[1]) size = static_cast<int>(m);
        else if (name != "_version" || type != expected.memberTypes[2]) ctx.Fail("list member " + name + " is not a list's");
    }
    if (items < 0 || size < 0 || parsed.layout.memberNames.size() != 3) ctx.Fail("list without its members");

    int32_t count = 0;
    Primitive(object.values[static_cast<std::size_t>(size)].bits, count, ctx);
    const Value& itemsValue = object.values[static_cast<std::size_t>(items)];
    if (itemsValue.kind != Value::Kind::Reference) ctx.Fail("list without its array");
    const Object& array = ctx.Get(itemsValue.id);
    bool arrayFits = false;
    if constexpr (kPrimitive<X>) {
        arrayFits = array.kind == Object::Kind::PrimitiveArray && array.primitive == PrimitiveOf<X>();
    } else if constexpr (Text<X>) {
        arrayFits = array.kind == Object::Kind::StringArray;
    } else {
        arrayFits = array.kind == Object::Kind::ClassArray && array.elementType == ElementTypeOf<X>();
    }
    if (!arrayFits) ctx.Fail("the array of " + expected.name + " holds another type");
    if (count < 0 || static_cast<std::size_t>(count) > array.Length()) ctx.Fail("list size beyond its array");
    ctx.Spend(static_cast<std::size_t>(count));
    out.clear();
    out.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        X element{};
        ctx.PushIndex(i);
        Element(ctx, array, i, element);
        ctx.Pop();
        out.push_back(std::move(element));
    }
}

template <Enumeration E>
void EnumObject(Context& ctx, int32_t id, E& out) {
    const Object& object = ctx.Get(id);
    const ClassLayout& expected = EnumLayoutOf<E>();
    const ParsedClass& parsed = ctx.ClassOf(object, expected.name);
    if (parsed.layout.system || !parsed.gameLibrary || parsed.layout.name != expected.name ||
        parsed.layout.memberNames != expected.memberNames || parsed.layout.memberTypes != expected.memberTypes)
        ctx.Fail("found class " + parsed.layout.name + " where " + expected.name + " belongs");
    int32_t number = 0;
    Primitive(object.values[0].bits, number, ctx);
    out = static_cast<E>(number);
}

// The comparer a dictionary refers to: our key type's, without members.
template <class K>
void Comparer(Context& ctx, const Value& value) {
    const ClassLayout& expected = ComparerLayoutOf<K>();
    if (value.kind != Value::Kind::Reference) ctx.Fail("dictionary without its comparer");
    const ParsedClass& parsed = ctx.ClassOf(ctx.Get(value.id), expected.name);
    if (!parsed.layout.system || parsed.layout.name != expected.name || !parsed.layout.memberNames.empty())
        ctx.Fail("found class " + parsed.layout.name + " where " + expected.name + " belongs");
}

template <Dictionary M>
void PairObject(Context& ctx, int32_t id, M& out) {
    const ClassLayout& expected = PairLayoutOf<M>();
    const Object& object = ctx.Get(id);
    const ParsedClass& parsed = ctx.ClassOf(object, expected.name);
    if (!parsed.layout.system || parsed.layout.name != expected.name ||
        parsed.layout.memberNames != expected.memberNames || parsed.layout.memberTypes != expected.memberTypes)
        ctx.Fail("found class " + parsed.layout.name + " where " + expected.name + " belongs");
    typename MapOf<M>::Key key{};
    typename MapOf<M>::Value element{};
    ctx.Push("key");
    Slot(ctx, object.values[0], key);
    ctx.Pop();
    ctx.Push("value");
    Slot(ctx, object.values[1], element);
    ctx.Pop();
    if (!out.emplace(key, std::move(element)).second)
        ctx.Fail("the key " + std::to_string(static_cast<int64_t>(key)) + " twice in one dictionary");
}

template <Dictionary M>
void DictionaryObject(Context& ctx, int32_t id, M& out) {
    const Object& object = ctx.Get(id);
    const ClassLayout& expected = DictionaryLayoutOf<M>(true);
    const ParsedClass& parsed = ctx.ClassOf(object, expected.name);
    if (!parsed.layout.system || parsed.layout.name != expected.name)
        ctx.Fail("found class " + parsed.layout.name + " where " + expected.name + " belongs");
    int member[4] = {-1, -1, -1, -1};  // Version, Comparer, HashSize, KeyValuePairs
    for (std::size_t m = 0; m < parsed.layout.memberNames.size(); ++m) {
        std::size_t k = 0;
        while (k < 4 && parsed.layout.memberNames[m] != expected.memberNames[k]) ++k;
        if (k == 4 || parsed.layout.memberTypes[m] != expected.memberTypes[k])
            ctx.Fail("dictionary member " + parsed.layout.memberNames[m] + " is not a dictionary's");
        member[k] = static_cast<int>(m);
    }
    if (member[0] < 0 || member[1] < 0 || member[2] < 0) ctx.Fail("dictionary without its members");
    const auto at = [&](int k) -> const Value& { return object.values[static_cast<std::size_t>(member[k])]; };

    Comparer<typename MapOf<M>::Key>(ctx, at(1));
    int32_t buckets = 0;
    Primitive(at(2).bits, buckets, ctx);
    out.clear();
    const bool hasEntries = member[3] >= 0 && at(3).kind != Value::Kind::Null;
    if (!hasEntries) {
        if (buckets != 0) ctx.Fail("dictionary of " + std::to_string(buckets) + " buckets without its entries");
        return;
    }
    const Value& entries = at(3);
    const Object& array = ctx.Get(entries.id);
    if (array.kind != Object::Kind::ClassArray || array.elementType != PairElementTypeOf<M>())
        ctx.Fail("the entries of " + expected.name + " hold another type");
    if (buckets < static_cast<int64_t>(array.Length()) || buckets <= 0 || buckets > BucketCount(kMaxArrayLength))
        ctx.Fail("dictionary of " + std::to_string(array.Length()) + " entries in " + std::to_string(buckets) + " buckets");
    ctx.Spend(array.Length());
    for (std::size_t i = 0; i < array.Length(); ++i) {
        const Value& entry = array.values[i];
        if (entry.kind != Value::Kind::Reference) ctx.Fail("a dictionary entry that is null");
        ctx.PushIndex(i);
        ctx.Enter(entry.id);
        PairObject(ctx, entry.id, out);
        ctx.Leave(entry.id);
        ctx.Pop();
    }
}

template <class T>
void Slot(Context& ctx, const Value& value, T& out) {
    if constexpr (kPrimitive<T>) {
        Primitive(value.bits, out, ctx);
    } else if constexpr (Text<T>) {
        if (value.kind == Value::Kind::Null) {
            out.clear();
            return;
        }
        const Object& object = ctx.Get(value.id);
        if (object.kind != Object::Kind::String) ctx.Fail("found an object where a text belongs");
        ctx.Spend(0, object.text.size());
        out = object.text;
    } else if constexpr (Bytes<T>) {
        out.clear();
        if (value.kind == Value::Kind::Null) return;
        if (value.kind != Value::Kind::Reference) ctx.Fail("found a value where a byte array belongs");
        const Object& object = ctx.Get(value.id);
        if (object.kind != Object::Kind::PrimitiveArray || object.primitive != PrimitiveType::Byte)
            ctx.Fail("found another object where a byte array belongs");
        ctx.Spend(1, object.raw.size());
        out.reserve(object.raw.size());
        for (uint64_t b : object.raw) out.push_back(static_cast<uint8_t>(b));
    } else if constexpr (SharedRecord<T>) {
        using R = typename SharedOf<T>::Element;
        if (value.kind == Value::Kind::Null) {
            out.reset();
            return;
        }
        if (ctx.InProgress(value.id)) ctx.Fail("object " + std::to_string(value.id) + " refers back to itself");
        if (auto known = ctx.FindShared(value.id, &kTypeKey<R>)) {
            out = std::static_pointer_cast<R>(known);
            return;
        }
        ctx.Spend(1);
        auto object = std::make_shared<R>();
        ctx.Enter(value.id);
        RecordObject(ctx, value.id, *object);
        ctx.Leave(value.id);
        ctx.KeepShared(value.id, &kTypeKey<R>, object);
        out = std::move(object);
    } else {
        // Enumerations, records held by value, lists and dictionaries: a copy per reference.
        if (value.kind == Value::Kind::Null) {
            if constexpr (Enumeration<T>) ctx.Fail("null where an enumeration belongs");
            else if constexpr (List<T> || Dictionary<T>) out.clear();
            else out = T{};
            return;
        }
        ctx.Spend(1);
        ctx.Enter(value.id);
        if constexpr (Enumeration<T>) EnumObject(ctx, value.id, out);
        else if constexpr (Record<T>) RecordObject(ctx, value.id, out);
        else if constexpr (Dictionary<T>) DictionaryObject(ctx, value.id, out);
        else ListObject(ctx, value.id, out);
        ctx.Leave(value.id);
    }
}

bool Run(std::string_view bytes, ReadReport* report, const std::function<void(Context&, const Value&)>& read);

}  // namespace read_detail

// The root of bytes read as T; nothing when the file is refused (the reason
// and the members the file lacked go to *report).
template <class T>
    requires Record<T> || List<T>
std::optional<T> Deserialize(std::string_view bytes, ReadReport* report = nullptr) {
    std::optional<T> result;
    const bool ok = read_detail::Run(bytes, report, [&](read_detail::Context& ctx, const Value& root) {
        T value{};
        read_detail::Slot(ctx, root, value);
        result = std::move(value);
    });
    if (!ok) result.reset();
    return result;
}

}  // namespace records::nrbf
