#pragma once
// The leaderboard service's boards: which groups exist, the categories and
// the direction each ranks in, the period an entry belongs to, and the rows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend::leaderboard {

enum class Order { DESC = 0, ASC = 1 };

// One group of boards (score 8, time 9, streak_win 10, battle_weekly 17,
// battle_honor 18) and what its uploads may hold.
struct Group {
    int id = 0;
    bool seasonal = false;  // battle groups run by season; the others keep one lasting period
    Order order = Order::DESC;
    int64_t minValue = 0;
    int64_t maxValue = 0;
};

// One board: a group, a category and a period ("all" for the lasting
// period, else the season's start in Unix milliseconds as decimal text).
struct BoardId {
    int group = 0;
    std::string category;
    std::string period;
    bool operator==(const BoardId&) const = default;
};

struct Entry {
    std::string uid;
    int64_t score = 0;
    std::string payload;  // {"nickname":..,"tier":..} as the upload sent it, cleaned
    int64_t updatedMs = 0;  // when the value last changed: the earlier of two equal values ranks first
};

struct RankedEntry {
    int64_t rank = 0;  // 1-based
    Entry entry;
};

inline constexpr std::string_view kLastingPeriod = "all";

// Ids, as they may appear in a path: 1 to 128 of [A-Za-z0-9._-].
bool IsValidId(std::string_view id);

// The categories a group takes: the three classic ones, or "battle".
bool IsCategoryOf(const Group& group, std::string_view category);
std::optional<Order> ParseOrder(std::string_view text);
const char* OrderName(Order order);
// A decimal integer, optional leading '-', no other characters, that fits.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace backend::leaderboard
