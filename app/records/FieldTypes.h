#pragma once
// What kind of value a declared field holds. Every mapping (JSON, tables,
// binary files) sorts a field's C++ type into one of these kinds:
// plain numbers and flags, text, dates, enumerations, nested records (held by
// value, or shared through std::shared_ptr where one object has several
// owners), lists (std::vector) of any of them, and dictionaries (std::map)
// keyed by a whole number or an enumeration.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/records/Record.h"
#include "platform/core/DateTime.h"

namespace records {

template <class T>
struct VectorOf : std::false_type {};
template <class T, class A>
struct VectorOf<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
struct SharedOf : std::false_type {};
template <class T>
struct SharedOf<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct MapOf : std::false_type {};
template <class K, class V, class C, class A>
struct MapOf<std::map<K, V, C, A>> : std::true_type {
    using Key = K;
    using Value = V;
};

template <class T>
concept List = VectorOf<T>::value;
template <class T>
concept SharedRecord = SharedOf<T>::value && Record<typename SharedOf<T>::Element>;
template <class T>
concept Enumeration = std::is_enum_v<T>;

// The numbers and flags the records use; each is one primitive of the binary form.
template <class T>
concept Number = std::same_as<T, bool> || std::same_as<T, int32_t> || std::same_as<T, int64_t> ||
                 std::same_as<T, float>;

template <class T>
concept Text = std::same_as<T, std::string>;
template <class T>
concept Dictionary = MapOf<T>::value &&
                     (std::same_as<typename MapOf<T>::Key, int32_t> || Enumeration<typename MapOf<T>::Key>);
template <class T>
concept Date = std::same_as<T, platform::DateTime>;
// Raw data (pixels): saved as one array of bytes, never as a list.
template <class T>
concept Bytes = std::same_as<T, std::vector<std::uint8_t>>;

// The binary type name of an enumeration ("AppDefine.GameMode"); declared with
// LUMO_RECORD_ENUM beside the enumeration.
template <Enumeration E>
struct EnumInfo;

template <class E>
concept NamedEnumeration = Enumeration<E> && requires {
    { EnumInfo<E>::kNetTypeName } -> std::convertible_to<std::string_view>;
};

}  // namespace records

// Use at global scope: LUMO_RECORD_ENUM(AppDefine::GameMode, "AppDefine.GameMode")
#define LUMO_RECORD_ENUM(EnumType, netTypeName)                                \
    template <>                                                                 \
    struct records::EnumInfo<EnumType> {                                        \
        static_assert(sizeof(EnumType) == sizeof(int32_t), "saved as a 32-bit value"); \
        static constexpr std::string_view kNetTypeName = netTypeName;           \
    }
