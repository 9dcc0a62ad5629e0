#include "backend/leaderboard/Boards.h"

#include <charconv>

namespace backend::leaderboard {

bool IsValidId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsCategoryOf(const Group& group, std::string_view category) {
    if (group.seasonal) return category == "battle";
    return category == "level_challenge" || category == "daily_challenge" || category == "winning_deal";
}

std::optional<Order> ParseOrder(std::string_view text) {
    if (text == "DESC") return Order::DESC;
    if (text == "ASC") return Order::ASC;
    return std::nullopt;
}

const char* OrderName(Order order) { return order == Order::ASC ? "ASC" : "DESC"; }

std::optional<int64_t> ParseInteger(std::string_view text) {
    if (text.empty() || text.size() > 19 || text == "-") return std::nullopt;
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace backend::leaderboard
