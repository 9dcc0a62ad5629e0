#pragma once
// What a classic board upload may hold: on the score board (8) at most what
// the game's score rules (app/define/ScoreRules.h) and combo bonuses pay for
// the best clear of any deal of the category's stage list; on the time board
// (9) no fewer seconds than a clear can be booked with.
//
// One deal of P layout cards and a stock of S cards pays at most:
//   runs    every layout card played in one run: RunCardScore(1) + ... +
//           RunCardScore(P). A draw starts the run again, an undo takes back
//           what its card earned, so no other order pays more.
//   combos  the completed targets hold distinct played cards: the best sum of
//           bonuses of target sizes adding up to P or fewer, each size paying
//           the larger of its two bonuses in any configuration set.
//   clear   CLEAR_BONUS.
//   stock   the stock bonus of S - 1 + 5 cards left: the deal's stock after
//           its opening card, and one batch of extra cards (a batch comes only
//           once the stock is empty; undoing the draws back past it returns
//           them to the stock). Drawing the stock out, taking another batch
//           and undoing back past it again, three undos a rewarded ad, is the
//           one way to more, and is not allowed for.
//   time    the time bonus of the least booked time.
// The least booked time is 1 s: play time counts whole seconds from the first
// tap, a tap is never held back by a card's flight, and the clear is booked
// when the last flight lands; a board cleared within its first second reads
// 0 s, which the game books as 30 s.

#include <cstdint>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

namespace Lumo::Data {
struct DataStageList;
}

namespace backend::leaderboard {

inline constexpr int64_t kLeastClearSeconds = 1;

struct DealShape {
    int playCards = 0;   // layout slots
    int stockCards = 0;  // dealt to the stock
    auto operator<=>(const DealShape&) const = default;
};

// Combo target size (cards) -> the most a completed target of that size pays.
using ComboPay = std::map<int, int64_t>;

// The combo tables of a list of configuration sets (an array, or an object
// keyed by group, of sets each with a "Combo" list).
ComboPay ComboPayOf(const nlohmann::json& configSets);
ComboPay Larger(ComboPay a, const ComboPay& b);

// The distinct shapes of a stage list's deals.
std::vector<DealShape> DealShapesOf(const Lumo::Data::DataStageList& list);

// The most a clear of any of `deals` pays.
int64_t MostClassicScore(const std::vector<DealShape>& deals, const ComboPay& combos);

}  // namespace backend::leaderboard
