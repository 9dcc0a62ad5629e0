/*
 * Turns the text of table cells into numbers and flags, and checks a table's JSON shape before any
 * row is filled. CheckShape runs first, so ReadTable can count on ValueText giving a text for
 * every cell it looks up. The parsers then accept a cell only if the whole trimmed text is a
 * value, and leave the output untouched when they fail.
 */
#include "app/records/TableText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace records::table_detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Blanks around, one optional sign, then digits only.
template <class I>
bool ParseInteger(std::string_view text, I& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    using U = std::make_unsigned_t<I>;
    // Parsed as unsigned, for which from_chars takes no sign, so "+-5" fails here instead of
    // passing with two signs.
    U magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // The negative side reaches one further: for int32_t, 2147483648 is allowed after a minus but
    // not without one.
    const U limit = negative ? U(std::numeric_limits<I>::max()) + 1 : U(std::numeric_limits<I>::max());
    if (magnitude > limit) return false;
    // Negating in unsigned arithmetic avoids signed overflow for the lowest value, whose magnitude
    // has no positive counterpart.
    out = negative ? static_cast<I>(U(0) - magnitude) : static_cast<I>(magnitude);
    return true;
}

}  // namespace

bool ParseInt32(std::string_view text, int32_t& out) { return ParseInteger(text, out); }
bool ParseInt64(std::string_view text, int64_t& out) { return ParseInteger(text, out); }

bool ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // from_chars never looks at the locale, so "1.5" means one and a half on
    // every machine; words such as "nan" or "inf" are not table values.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects leftovers such as the "e" in "1.5e", and the error code catches values
    // out of range such as "1e50".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    // Only the text is lowered, so the word passed in must be lower case already.
    auto equalsIgnoreCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equalsIgnoreCase("true")) out = true;
    else if (equalsIgnoreCase("false")) out = false;
    else return false;
    return true;
}

std::optional<std::string> ValueText(const nlohmann::json& value) {
    // Taken with get, because dump would put quotes around the text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

// Stops at the first fault, counting rows from 0, and leaves error alone on success, since
// ReadTable takes an empty reason as a pass. An empty array passes.
bool CheckShape(const nlohmann::json& table, std::string& error) {
    if (!table.is_array()) {
        error = "not a JSON array";
        return false;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        if (!row.is_object()) {
            error = "row " + std::to_string(i) + " is not an object";
            return false;
        }
        for (auto it = row.begin(); it != row.end(); ++it) {
            // Applies to every key, so a null fails the table even under a key that names no
            // field.
            if (!ValueText(it.value())) {
                error = "row " + std::to_string(i) + ", \"" + it.key() + "\": only numbers, texts and flags may stand here";
                return false;
            }
        }
    }
    return true;
}

}  // namespace records::table_detail
