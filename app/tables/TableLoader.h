#pragma once
// Loads one data table from the assets by resource name ("TableData/card_table")
// into rows (records::ReadTable). A missing or malformed table is a build
// fault: it is logged with the reason and the answer is nothing, so the data
// manager decides what the game does without it.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/TableText.h"

class TableLoader {
public:
    template <records::Record Row>
    static std::optional<std::vector<Row>> Load(std::string_view resourceName) {
        const auto text = LoadText(resourceName);
        if (!text) return std::nullopt;
        std::string why;
        auto rows = records::ReadTable<Row>(*text, &why);
        if (!rows) LogFailure(resourceName, why);
        return rows;
    }

    // The skin tables' order: by `order`, smallest first (equal orders keep file order).
    template <class Row>
    static void SortByOrder(std::vector<Row>& rows) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    }

private:
    static std::optional<std::string> LoadText(std::string_view resourceName);
    static void LogFailure(std::string_view resourceName, const std::string& why);
};
