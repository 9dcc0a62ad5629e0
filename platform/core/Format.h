#pragma once
// .NET-style composite and value formatting in the invariant culture, so the
// game's texts ("{0:00}:{1:00}", "{0:#,##0}", "yyyy-MM-dd HH:mm:ss") come out
// as they were designed.
//
//   platform::Format("card_{0}_num{1:00}", "red", 0)   -> "card_red_num00"
//   platform::FormatValue(1234567, "#,##0")            -> "1,234,567"
//
// Numbers: standard formats G, R, D, F, N, P with an optional precision, and
// custom formats of 0 # . , % ; \ and quoted literals. Floats and doubles
// without a format print the shortest text that reads back to the same value
// (1.15f -> "1.15"). Dates: the standard one-letter formats and custom ones of
// yyyy MM dd HH hh mm ss f tt and literals. Booleans print "True"/"False";
// texts ignore any format.
//
// A malformed composite (unbalanced brace, missing argument) or an unknown
// standard format throws platform::FormatError; the game's formats are fixed
// texts, so this is a programming error, never a player-facing state.

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/core/DateTime.h"
#include "platform/core/TimeSpan.h"

namespace platform {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any type with a ToString() const returning text can be formatted too.
template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

// One value to format. It may refer to the text it was made from, so it is
// meant to live only for the call it is passed to.
class FormatArg {
public:
    using Value = std::variant<int64_t, uint64_t, float, double, bool, char, std::string_view,
                               std::string, DateTime, TimeSpan>;

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T v) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<int64_t>(v);
        else
            value_ = static_cast<uint64_t>(v);
    }
    FormatArg(bool v) : value_(v) {}
    FormatArg(char v) : value_(v) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string_view(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}
    FormatArg(DateTime v) : value_(v) {}
    FormatArg(TimeSpan v) : value_(v) {}
    template <HasToString T>
        requires(!std::same_as<T, DateTime> && !std::same_as<T, TimeSpan>)
    FormatArg(const T& v) : value_(std::string(v.ToString())) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

// ToString(format) of one value; an empty format is the value's plain text.
std::string FormatValue(const FormatArg& value, std::string_view format = {});

// Composite formatting over a list of values ("{index[,alignment][:format]}").
std::string FormatList(std::string_view composite, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view composite, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(composite, list);
}

}  // namespace platform
