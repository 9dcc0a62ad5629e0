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
    else static_assert(sizeof(T) == 0, "no saved form for this field type");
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
        } else if constexpr (IsGameType<T>()) {
            t.kind = BinaryType::Class;
            t.className = NetName<T>();
            t.gameLibrary = true;
        } else {
            static_assert(List<T>, "no saved form for this field type");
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
