/*
 * Decides whether a battle configuration can be used, by testing its numbers and list lengths
 * against fixed limits. OutOfRange walks Common, pvp and survival in that order and hands each
 * value to one Check object, which keeps the first failure as text. Nothing is corrected or
 * clamped: an empty result means that all tests passed. The order of the rows in a list is not
 * judged.
 */
#include "app/config/BattleConfig.h"

#include <cmath>
#include <string_view>

#include "platform/core/Format.h"

namespace Config::Battle {
namespace {

// Ranges of the battle numbers. Beyond them a value would only make the game
// wait, drain or pay absurd amounts; the tree is refused as a whole and the
// one in force stays.
constexpr int32_t kMostPoints = 1'000'000;  // battle, honour and score points, hit points
constexpr int32_t kMostRank = 1'000'000;
constexpr int32_t kMostTier = 1'000;
constexpr int32_t kMostGrade = 100;
constexpr float kMostThinkSec = 60.0f;
constexpr float kMostSec = 1'000'000.0f;
constexpr std::size_t kMostRows = 1'000;

// Collects at most one error. Once it is set, later calls return at once, so OutOfRange needs no
// early exits and the message names the first bad value in reading order.
class Check {
public:
    // Both ends are allowed, so 0 and 1000 both pass for pvp.unlock.
    void Int(std::string_view key, int32_t value, int32_t lo, int32_t hi) {
        if (!error.empty() || (value >= lo && value <= hi)) return;
        error = platform::Format("{0} is {1}, outside {2}..{3}", key, value, lo, hi);
    }
    void Real(std::string_view key, float value, float lo, float hi) {
        // NaN and the infinities are refused whatever the bounds are.
        if (!error.empty() || (std::isfinite(value) && value >= lo && value <= hi)) return;
        error = platform::Format("{0} is {1}, outside {2}..{3}", key, value, lo, hi);
    }
    template <class List>
    void Rows(std::string_view key, const List& list) {
        // This only records the error; the caller's loop still runs over the rows, without
        // changing the message.
        if (!error.empty() || list.size() <= kMostRows) return;
        error = platform::Format("{0} holds more than {1} rows", key, kMostRows);
    }
    std::string error;
};

}  // namespace

std::string OutOfRange(const BattleConfig& config) {
    Check c;
    const auto& common = config.Common;
    // Any value other than -1 means seven-day seasons; the range only keeps it a small number.
    c.Int("Common.rankResetDayOfWeek", common.rankResetDayOfWeek, -1000, 1000);
    c.Rows("Common.rewardHonorPoints", common.rewardHonorPoints);
    for (const auto& row : common.rewardHonorPoints) {
        c.Int("Common.rewardHonorPoints.rank", row.rank, 0, kMostRank);
        c.Int("Common.rewardHonorPoints.point", row.point, 0, kMostPoints);
    }
    c.Rows("Common.aiDifficult", common.aiDifficult);
    for (const auto& row : common.aiDifficult) {
        c.Int("Common.aiDifficult.diff", row.diff, 0, kMostGrade);
        c.Real("Common.aiDifficult.min", row.min, 0.0f, kMostThinkSec);
        // The row's own min is the lower bound, so a think time range cannot be reversed.
        c.Real("Common.aiDifficult.max", row.max, row.min, kMostThinkSec);
    }
    c.Rows("Common.gradeBP", common.gradeBP);
    for (const auto& row : common.gradeBP) {
        c.Int("Common.gradeBP.grade", row.grade, 1, kMostGrade);
        c.Int("Common.gradeBP.maxPoint", row.maxPoint, 0, kMostPoints);
    }

    const auto& pvp = config.pvp;
    c.Int("pvp.unlock", pvp.unlock, 0, kMostTier);
    c.Int("pvp.undo", pvp.undo, 0, kMostPoints);
    c.Rows("pvp.stageDifficult", pvp.stageDifficult);
    for (const auto& row : pvp.stageDifficult) {
        c.Int("pvp.stageDifficult.grade", row.grade, 0, kMostGrade);
        // A row that leaves out min reads as 0 and is refused here, since difficulties start at 1.
        c.Int("pvp.stageDifficult.min", row.min, 1, 6);
        // With min 4 and max 3 the error reads "pvp.stageDifficult.max is 3, outside 4..6".
        c.Int("pvp.stageDifficult.max", row.max, row.min, 6);
    }
    c.Rows("pvp.rewardBP", pvp.rewardBP);
    for (const auto& row : pvp.rewardBP) {
        c.Int("pvp.rewardBP.grade", row.grade, 0, kMostGrade);
        // The four results share one signed range, since a result may also take points away. Each
        // pair carries the key that the message needs.
        for (const auto& [key, value] : {std::pair{"pvp.rewardBP.win", row.win}, std::pair{"pvp.rewardBP.lose", row.lose},
                                         std::pair{"pvp.rewardBP.draw", row.draw}, std::pair{"pvp.rewardBP.flee", row.flee}})
            c.Int(key, value, -kMostPoints, kMostPoints);
    }

    const auto& survival = config.survival;
    c.Int("survival.unlock", survival.unlock, 0, kMostTier);
    c.Int("survival.undo", survival.undo, 0, kMostPoints);
    c.Rows("survival.stageDifficult", survival.stageDifficult);
    for (const auto& row : survival.stageDifficult) {
        c.Int("survival.stageDifficult.seq", row.seq, 1, 3);
        c.Int("survival.stageDifficult.min", row.min, 1, 6);
        c.Int("survival.stageDifficult.max", row.max, row.min, 6);
    }
    c.Rows("survival.dot", survival.dot);
    for (const auto& row : survival.dot) {
        c.Real("survival.dot.sec", row.sec, 0.0f, kMostSec);
        c.Real("survival.dot.dmg", row.dmg, 0.0f, static_cast<float>(kMostPoints));
    }
    c.Rows("survival.rewardBP", survival.rewardBP);
    for (const auto& row : survival.rewardBP) {
        c.Int("survival.rewardBP.rank", row.rank, 1, kMostRank);
        // Signed like the PvP rewards: a low rank may cost points.
        c.Int("survival.rewardBP.point", row.point, -kMostPoints, kMostPoints);
    }
    return c.error;
}

}  // namespace Config::Battle
