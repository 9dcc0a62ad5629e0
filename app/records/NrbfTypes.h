#pragma once
// How each kind of field is named and typed in the binary save files, the way
// the .NET serialiser names them, so that a .NET reader accepts our files:
//   int, long, float, bool, date   primitives System.Int32 ... System.DateTime
//   text                           System.String
//   enumeration                    a value object of its own class ("AppDefine.GameMode")
//                                  with the single member value__
//   record                         its class ("AppDefine.CardData") in kGameLibrary
//   list                           System.Collections.Generic.List`1[[<element, library>]]
//                                  with members _items, _size, _version
//   dictionary                     System.Collections.Generic.Dictionary`2[[<key, library>],[<value, library>]]
//                                  with members Version, Comparer, HashSize and, unless it
//                                  is empty, KeyValuePairs (an array of KeyValuePair`2
//                                  values with members key, value); the comparer is the
//                                  key type's default equality comparer, one object per file

#include <cstddef>
#include <string>

#include "app/records/FieldTypes.h"
#include "app/records/NrbfFormat.h"
#include "app/records/NrbfWriter.h"

namespace records::nrbf {

template <class T>
constexpr PrimitiveType PrimitiveOf() {
    if constexpr (std::same_as<T, bool>) return PrimitiveType::Boolean;
    else if constexpr (std::same_as<T, int32_t>) return PrimitiveType::Int32;
    else if constexpr (std::same_as<T, int64_t>) return PrimitiveType::Int64;
    else if constexpr (std::same_as<T, float>) return PrimitiveType::Single;
    else if constexpr (Date<T>) return PrimitiveType::DateTime;
    else return PrimitiveType::None;
}

template <class T>
constexpr bool kPrimitive = PrimitiveOf<T>() != PrimitiveType::None;

template <class T>
constexpr bool IsGameType() {
    return Enumeration<T> || Record<T> || SharedRecord<T>;
}

template <class T>
std::string NetName();

template <class T>
std::string QualifiedName() {
    return NetName<T>() + ", " + std::string(IsGameType<T>() ? kGameLibrary : kSystemLibrary);
}

template <class T>
std::string NetName() {
    if constexpr (std::same_as<T, bool>) return "System.Boolean";
    else if constexpr (std::same_as<T, int32_t>) return "System.Int32";
    else if constexpr (std::same_as<T, int64_t>) return "System.Int64";
    else if constexpr (std::same_as<T, float>) return "System.Single";
    else if constexpr (Date<T>) return "System.DateTime";
    else if constexpr (Text<T>) return "System.String";
    else if constexpr (Enumeration<T>) {
        static_assert(NamedEnumeration<T>, "declare the enumeration's saved name with LUMO_RECORD_ENUM");
        return std::string(EnumInfo<T>::kNetTypeName);
    } else if constexpr (SharedRecord<T>) return NetName<typename SharedOf<T>::Element>();
    else if constexpr (Record<T>) return std::string(T::kNetTypeName);
    else if constexpr (List<T>) return "System.Collections.Generic.List`1[[" + QualifiedName<typename VectorOf<T>::Element>() + "]]";
    else if constexpr (Dictionary<T>)
        return "System.Collections.Generic.Dictionary`2[[" + QualifiedName<typename MapOf<T>::Key>() + "],[" +
               QualifiedName<typename MapOf<T>::Value>() + "]]";
    else static_assert(sizeof(T) == 0, "no saved form for this field type");
}

// The entry type of a dictionary: KeyValuePair`2[[<key, library>],[<value, library>]].
template <Dictionary M>
std::string PairName() {
    return "System.Collections.Generic.KeyValuePair`2[[" + QualifiedName<typename MapOf<M>::Key>() + "],[" +
           QualifiedName<typename MapOf<M>::Value>() + "]]";
}

// The default equality comparer a dictionary of key type K holds: the
// generic one for whole numbers, the enumeration comparer for enumerations.
template <class K>
std::string ComparerName() {
    if constexpr (Enumeration<K>) return "System.Collections.Generic.EnumEqualityComparer`1[[" + QualifiedName<K>() + "]]";
    else return "System.Collections.Generic.GenericEqualityComparer`1[[" + QualifiedName<K>() + "]]";
}

// The bucket count (HashSize) of a dictionary that grew by adding `count`
// entries one by one: 3 buckets at first, then the next size of the growth
// table whenever the entries fill them. 0 for a dictionary never filled.
constexpr int32_t BucketCount(std::size_t count) {
    constexpr int32_t kGrowth[] = {3,     7,     17,    37,     89,     197,    431,    919,    1931,
                                   4049,  8419,  17519, 36353,  75431,  156437, 324449, 672827, 1395263};
    if (count == 0) return 0;
    for (int32_t size : kGrowth)
        if (count <= static_cast<std::size_t>(size)) return size;
    return -1;  // beyond any save
}

// The type a class record declares for a member of type T.
template <class T>
const MemberType& MemberTypeOf() {
    static const MemberType type = [] {
        MemberType t;
        if constexpr (kPrimitive<T>) {
            t.kind = BinaryType::Primitive;
            t.primitive = PrimitiveOf<T>();
        } else if constexpr (Text<T>) {
            t.kind = BinaryType::String;
        } else if constexpr (Bytes<T>) {
            t.kind = BinaryType::PrimitiveArray;
            t.primitive = PrimitiveType::Byte;
        } else if constexpr (IsGameType<T>()) {
            t.kind = BinaryType::Class;
            t.className = NetName<T>();
            t.gameLibrary = true;
        } else {
            static_assert(List<T> || Dictionary<T>, "no saved form for this field type");
            t.kind = BinaryType::SystemClass;
            t.className = NetName<T>();
        }
        return t;
    }();
    return type;
}

// The declared type of List<X>._items (an X[]). Only the arrays of the .NET
// serialiser's primitive-array list are primitive arrays; DateTime[] is a class.
template <class X>
const MemberType& ItemsTypeOf() {
    static const MemberType type = [] {
        MemberType t;
        if constexpr (kPrimitive<X> && !Date<X>) {
            t.kind = BinaryType::PrimitiveArray;
            t.primitive = PrimitiveOf<X>();
        } else if constexpr (Date<X>) {
            t.kind = BinaryType::SystemClass;
            t.className = "System.DateTime[]";
        } else if constexpr (Text<X>) {
            t.kind = BinaryType::StringArray;
        } else if constexpr (Record<X> || SharedRecord<X>) {
            t.kind = BinaryType::Class;
            t.className = NetName<X>() + "[]";
            t.gameLibrary = true;
        } else {
            static_assert(List<X>, "lists of this element type are not saved");
            t.kind = BinaryType::SystemClass;
            t.className = NetName<X>() + "[]";
        }
        return t;
    }();
    return type;
}

// The element type an object array (BinaryArray) of X declares.
template <class X>
const MemberType& ElementTypeOf() {
    return MemberTypeOf<X>();
}

template <Record R>
const ClassLayout& LayoutOf() {
    static const ClassLayout layout = [] {
        ClassLayout l;
        l.name = std::string(R::kNetTypeName);
        ForEachField<R>([&](const auto& field) {
            using M = typename std::remove_cvref_t<decltype(field)>::Type;
            l.memberNames.emplace_back(field.name);
            l.memberTypes.push_back(MemberTypeOf<M>());
        });
        return l;
    }();
    return layout;
}

template <class X>
const ClassLayout& ListLayoutOf() {
    static const ClassLayout layout = [] {
        ClassLayout l;
        l.name = NetName<std::vector<X>>();
        l.system = true;
        l.memberNames = {"_items", "_size", "_version"};
        l.memberTypes = {ItemsTypeOf<X>(), MemberTypeOf<int32_t>(), MemberTypeOf<int32_t>()};
        return l;
    }();
    return layout;
}

// A dictionary's class: with its KeyValuePairs member, or (empty) without.
template <Dictionary M>
const ClassLayout& DictionaryLayoutOf(bool withEntries) {
    const auto make = [](bool entries) {
        ClassLayout l;
        l.name = NetName<M>();
        l.system = true;
        l.memberNames = {"Version", "Comparer", "HashSize"};
        MemberType comparer;
        comparer.kind = BinaryType::SystemClass;
        comparer.className = ComparerName<typename MapOf<M>::Key>();
        l.memberTypes = {MemberTypeOf<int32_t>(), comparer, MemberTypeOf<int32_t>()};
        if (entries) {
            MemberType pairs;
            pairs.kind = BinaryType::SystemClass;
            pairs.className = PairName<M>() + "[]";
            l.memberNames.emplace_back("KeyValuePairs");
            l.memberTypes.push_back(pairs);
        }
        return l;
    };
    static const ClassLayout full = make(true);
    static const ClassLayout empty = make(false);
    return withEntries ? full : empty;
}

// The comparer's class: a system class without members.
template <class K>
const ClassLayout& ComparerLayoutOf() {
    static const ClassLayout layout = [] {
        ClassLayout l;
        l.name = ComparerName<K>();
        l.system = true;
        return l;
    }();
    return layout;
}

// One entry of a dictionary, written in place in the KeyValuePairs array.
template <Dictionary M>
const ClassLayout& PairLayoutOf() {
    static const ClassLayout layout = [] {
        ClassLayout l;
        l.name = PairName<M>();
        l.system = true;
        l.memberNames = {"key", "value"};
        l.memberTypes = {MemberTypeOf<typename MapOf<M>::Key>(), MemberTypeOf<typename MapOf<M>::Value>()};
        return l;
    }();
    return layout;
}

// The element type the KeyValuePairs array declares.
template <Dictionary M>
const MemberType& PairElementTypeOf() {
    static const MemberType type = [] {
        MemberType t;
        t.kind = BinaryType::SystemClass;
        t.className = PairName<M>();
        return t;
    }();
    return type;
}

template <Enumeration E>
const ClassLayout& EnumLayoutOf() {
    static const ClassLayout layout = [] {
        ClassLayout l;
        l.name = NetName<E>();
        l.memberNames = {"value__"};
        l.memberTypes = {MemberTypeOf<int32_t>()};
        return l;
    }();
    return layout;
}

}  // namespace records::nrbf
