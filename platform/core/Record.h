#pragma once
// One declaration of a record's fields, read by everything that maps records:
// the JSON record reader and writer, the data-table reader, the binary save
// files and the cloud-save merge.
//
//   struct CardData {
//       int id = 0;                 // the member initialisers are the defaults
//       bool isFront = false;
//       LUMO_RECORD(CardData, "AppDefine.CardData", id, isFront)
//   };
//
// The list gives the order (keys of written JSON, members of the binary form);
// each name is the member's own identifier, so a saved name can never drift
// from the field it stands for. The second argument is the type's full name in
// the binary save files.
//
// A record derived from another declares only its own members with
// LUMO_RECORD_DERIVED; the base's list follows them (the order of the binary
// form, which lists a derived class's own members first), so the two lists
// cannot drift apart.

#include <concepts>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace records {

template <class Owner, class Member>
struct Field {
    using Type = Member;
    std::string_view name;
    Member Owner::*member;
};

template <class Owner, class... Fs>
struct FieldList {
    std::tuple<Fs...> fields;

    static constexpr std::size_t size() { return sizeof...(Fs); }
};

// A field of Owner; a member of a base class is listed like the record's own members.
template <class Owner, class M, class C>
constexpr Field<Owner, M> MakeField(std::string_view name, M C::*member) {
    return Field<Owner, M>{name, static_cast<M Owner::*>(member)};
}

// The list starts after a marker so the macro can put a comma before every
// field. Built in one step: a list grown field by field would instantiate a
// tuple per prefix, which every file that sees a large record pays for.
struct FieldListStart {};

template <class Owner, class... Fs>
constexpr FieldList<Owner, Fs...> MakeFieldList(FieldListStart, const Fs&... fields) {
    return FieldList<Owner, Fs...>{std::tuple<Fs...>{fields...}};
}

// own's fields, then base's, as fields of Owner.
template <class Owner, class Base, class... Fs, class... Bs>
constexpr auto WithBaseFields(const FieldList<Owner, Fs...>& own, const FieldList<Base, Bs...>& base) {
    static_assert(std::is_base_of_v<Base, Owner>, "a record's base list must be of its base class");
    using List = FieldList<Owner, Fs..., Field<Owner, typename Bs::Type>...>;
    return std::apply(
        [&](const auto&... b) {
            return std::apply(
                [&](const auto&... o) {
                    return List{{o..., Field<Owner, typename Bs::Type>{
                                           b.name, static_cast<typename Bs::Type Owner::*>(b.member)}...}};
                },
                own.fields);
        },
        base.fields);
}

template <class T>
concept Record = requires {
    { T::kNetTypeName } -> std::convertible_to<std::string_view>;
    T::Fields();
};

template <Record R>
inline constexpr auto kFields = R::Fields();

// Calls f(name, member) for every declared field of obj, in declaration order.
template <class T, class F>
void VisitFields(T& obj, F&& f) {
    using R = std::remove_const_t<T>;
    std::apply([&](const auto&... field) { (f(field.name, obj.*(field.member)), ...); },
               kFields<R>.fields);
}

// Calls f(field) with each field descriptor (name and member pointer), in order.
template <Record R, class F>
void ForEachField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, kFields<R>.fields);
}

}  // namespace records

// Expands to "macro(ctx, a)" for each further argument (up to 256).
#define LUMO_RECORD_PARENS ()
#define LUMO_RECORD_EXPAND(...) LUMO_RECORD_EXPAND4(LUMO_RECORD_EXPAND4(LUMO_RECORD_EXPAND4(LUMO_RECORD_EXPAND4(__VA_ARGS__))))
#define LUMO_RECORD_EXPAND4(...) LUMO_RECORD_EXPAND3(LUMO_RECORD_EXPAND3(LUMO_RECORD_EXPAND3(LUMO_RECORD_EXPAND3(__VA_ARGS__))))
#define LUMO_RECORD_EXPAND3(...) LUMO_RECORD_EXPAND2(LUMO_RECORD_EXPAND2(LUMO_RECORD_EXPAND2(LUMO_RECORD_EXPAND2(__VA_ARGS__))))
#define LUMO_RECORD_EXPAND2(...) LUMO_RECORD_EXPAND1(LUMO_RECORD_EXPAND1(LUMO_RECORD_EXPAND1(LUMO_RECORD_EXPAND1(__VA_ARGS__))))
#define LUMO_RECORD_EXPAND1(...) __VA_ARGS__
#define LUMO_RECORD_FOR_EACH(macro, ctx, ...) \
    __VA_OPT__(LUMO_RECORD_EXPAND(LUMO_RECORD_FOR_EACH_HELPER(macro, ctx, __VA_ARGS__)))
#define LUMO_RECORD_FOR_EACH_HELPER(macro, ctx, a1, ...) \
    macro(ctx, a1) __VA_OPT__(LUMO_RECORD_FOR_EACH_AGAIN LUMO_RECORD_PARENS(macro, ctx, __VA_ARGS__))
#define LUMO_RECORD_FOR_EACH_AGAIN() LUMO_RECORD_FOR_EACH_HELPER

#define LUMO_RECORD_FIELD_(Type, name) , ::records::MakeField<Type>(#name, &Type::name)

// Declares the record's binary type name and its field list; put it inside the
// record's body after the members.
#define LUMO_RECORD(Type, netTypeName, ...)                                                       \
    static constexpr std::string_view kNetTypeName = netTypeName;                                 \
    static constexpr auto Fields() {                                                              \
        return ::records::MakeFieldList<Type>(                                                    \
            ::records::FieldListStart{} LUMO_RECORD_FOR_EACH(LUMO_RECORD_FIELD_, Type, __VA_ARGS__)); \
    }

// Declares a derived record: its binary type name and its own fields; the
// base record's fields are appended from the base's own declaration.
#define LUMO_RECORD_DERIVED(Type, Base, netTypeName, ...)                                             \
    static constexpr std::string_view kNetTypeName = netTypeName;                                     \
    static constexpr auto Fields() {                                                                  \
        return ::records::WithBaseFields(                                                             \
            ::records::MakeFieldList<Type>(                                                           \
                ::records::FieldListStart{} LUMO_RECORD_FOR_EACH(LUMO_RECORD_FIELD_, Type, __VA_ARGS__)), \
            Base::Fields());                                                                          \
    }
