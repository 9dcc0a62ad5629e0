#pragma once
// Field-by-field comparison of two records through their declarations, so a
// round trip is checked on every member, the protected numbers' stored fields
// included. Shared records compare by content; identity is checked apart.

#include <cstring>
#include <string>
#include <type_traits>

#include "app/records/FieldTypes.h"

namespace testing_support {

template <class T>
bool SameValue(const T& a, const T& b, std::string& where);

template <class T>
bool SameRecord(const T& a, const T& b, std::string& where) {
    bool same = true;
    records::ForEachField<T>([&](const auto& field) {
        if (!same) return;
        if (!SameValue(a.*(field.member), b.*(field.member), where)) {
            where = std::string(field.name) + (where.empty() ? "" : "." + where);
            same = false;
        }
    });
    return same;
}

template <class T>
bool SameValue(const T& a, const T& b, std::string& where) {
    if constexpr (std::is_same_v<T, float>) {
        // Bit patterns, so -0 and NaN payloads must survive too.
        return std::memcmp(&a, &b, sizeof a) == 0;
    } else if constexpr (records::Date<T>) {
        return a.Ticks() == b.Ticks() && a.Kind() == b.Kind();
    } else if constexpr (records::SharedRecord<T>) {
        if (!a || !b) return !a && !b;
        return SameRecord(*a, *b, where);
    } else if constexpr (records::Record<T>) {
        return SameRecord(a, b, where);
    } else if constexpr (records::List<T>) {
        if (a.size() != b.size()) {
            where = "size " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i], where)) {
                where = "[" + std::to_string(i) + "]" + (where.empty() ? "" : "." + where);
                return false;
            }
        }
        return true;
    } else if constexpr (records::Dictionary<T>) {
        if (a.size() != b.size()) {
            where = "size " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
            return false;
        }
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            const std::string key = "{" + std::to_string(static_cast<long long>(ia->first)) + "}";
            if (ia->first != ib->first) {
                where = key + " vs {" + std::to_string(static_cast<long long>(ib->first)) + "}";
                return false;
            }
            if (!SameValue(ia->second, ib->second, where)) {
                where = key + (where.empty() ? "" : "." + where);
                return false;
            }
        }
        return true;
    } else {
        return a == b;
    }
}

// Empty when equal, else the path of the first difference.
template <class T>
std::string FirstDifference(const T& a, const T& b) {
    std::string where;
    if (SameValue(a, b, where)) return {};
    return where.empty() ? "(root)" : where;
}

}  // namespace testing_support
