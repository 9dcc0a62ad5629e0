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

    // A member of a base class is listed like the record's own members.
    template <class M, class C>
    constexpr auto Add(std::string_view name, M C::*member) const {
        using F = Field<Owner, M>;
        return FieldList<Owner, Fs..., F>{
            std::tuple_cat(fields, std::tuple<F>{F{name, static_cast<M Owner::*>(member)}})};
    }
    static constexpr std::size_t size() { return sizeof...(Fs); }
};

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

#define LUMO_RECORD_FIELD_(Type, name) .Add(#name, &Type::name)

// Declares the record's binary type name and its field list; put it inside the
// record's body after the members.
#define LUMO_RECORD(Type, netTypeName, ...)                                     \
    static constexpr std::string_view kNetTypeName = netTypeName;               \
    static constexpr auto Fields() {                                            \
        return ::records::FieldList<Type>{} LUMO_RECORD_FOR_EACH(LUMO_RECORD_FIELD_, Type, __VA_ARGS__); \
    }
