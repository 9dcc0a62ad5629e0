#pragma once
// The data-table reader: a JSON array of objects becomes a list of rows by
// matching keys to field names (exact, case-sensitive). Each value is taken as
// text and parsed by the field's type, culture-free:
//   int, long   optional blanks, an optional sign, decimal digits, in range
//               ("5" and 5 fill an int; "5.0", 5.0 and "1e3" do not)
//   float       a decimal number with '.' as the point ("1.5", 1.5, "2e-3")
//   bool        "true" or "false" in any case (JSON true/false included)
//   string      the text itself (a number keeps its JSON spelling)
// Fields of other types, and keys that name no field, are ignored; a missing
// key leaves the field at its default.
//
// The tables ship with the game, so a malformed one is a build fault: the
// reader answers nothing and says why (not an array, an element that is not an
// object, a null, an array or object as a value, a value that does not parse).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/records/FieldTypes.h"
#include "platform/core/JsonFile.h"

namespace records {

namespace table_detail {

bool ParseInt32(std::string_view text, int32_t& out);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseFloat(std::string_view text, float& out);
bool ParseBool(std::string_view text, bool& out);

// The value's text: strings as they are, numbers and flags as JSON spells them.
// Nothing for null, arrays and objects.
std::optional<std::string> ValueText(const nlohmann::json& value);

template <class T>
inline constexpr bool kTableScalar = Number<T> || Text<T>;

template <class T>
bool ParseField(const std::string& text, T& out) {
    if constexpr (std::same_as<T, int32_t>) return ParseInt32(text, out);
    else if constexpr (std::same_as<T, int64_t>) return ParseInt64(text, out);
    else if constexpr (std::same_as<T, float>) return ParseFloat(text, out);
    else if constexpr (std::same_as<T, bool>) return ParseBool(text, out);
    else {
        out = text;
        return true;
    }
}

// Checks the array's shape; the reason of a failure goes to error.
bool CheckShape(const nlohmann::json& table, std::string& error);

}  // namespace table_detail

template <Record Row>
std::optional<std::vector<Row>> ReadTable(std::string_view text, std::string* error = nullptr) {
    std::string why;
    const auto read = platform::ParseJsonText(text);
    const nlohmann::json& table = read.value;
    if (!read) why = read.reason;
    else table_detail::CheckShape(table, why);
    std::vector<Row> rows;
    if (why.empty()) {
        rows.reserve(table.size());
        for (std::size_t i = 0; i < table.size() && why.empty(); ++i) {
            const auto& object = table[i];
            Row row{};
            VisitFields(row, [&](std::string_view name, auto& member) {
                using T = std::remove_cvref_t<decltype(member)>;
                if constexpr (table_detail::kTableScalar<T>) {
                    if (!why.empty()) return;
                    const auto it = object.find(name);
                    if (it == object.end()) return;
                    const auto valueText = table_detail::ValueText(*it);
                    if (!table_detail::ParseField(*valueText, member))
                        why = "row " + std::to_string(i) + ", \"" + std::string(name) + "\": \"" + *valueText +
                              "\" is not a value of the field's type";
                }
            });
            rows.push_back(std::move(row));
        }
    }
    if (!why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return rows;
}

}  // namespace records
