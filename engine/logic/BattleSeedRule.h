#pragma once
// Which battle seeds the AI opponents can play. A battle deals a seed from
// the difficulty list of its deal difficulty and plans the AI's path with
// SolutionFinder at the AI's own difficulty, seeded from the clock; a path
// stopped at the node cap leaves the AI short of a clear board. A seed stays
// in a battle list only when the AI's path clears the board for at least
// AI_SEEDS_TO_CLEAR of the AI seeds 1..AI_SEEDS at every AI difficulty the
// battle configuration pairs with that list.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

namespace Lumo::Logic {

inline constexpr int32_t AI_SEEDS = 20;
inline constexpr int32_t AI_SEEDS_TO_CLEAR = 19;

// The AI difficulties that meet the deals of each difficulty list, as the
// battle configuration (its "Battle" object) draws them:
// - PvP against the AI: the deal difficulty comes from the pvp.stageDifficult
//   row of the player's grade (1 without a row); the AI plays at the grade,
//   one above it (at most 5) after a winning streak, or one below (at least 1)
//   after a losing streak.
// - Survival: stage n's deal difficulty comes from the survival.stageDifficult
//   row with seq n (6 without a row); its path is planned at difficulty 1.
// A deal difficulty outside 1..6 deals from list 6, as the stage entry does.
struct BattlePairing {
    static constexpr int LISTS = 6;

    std::array<std::vector<int32_t>, LISTS> ai{};  // ai[d - 1]: ascending AI difficulties of list d

    static BattlePairing FromConfig(const nlohmann::json& battle);
    const std::vector<int32_t>& Of(int32_t list) const { return ai[static_cast<size_t>(list - 1)]; }
    // Every AI difficulty that meets some list, ascending.
    std::vector<int32_t> All() const;
};

// How often the AI's path cleared the board at one AI difficulty.
struct AiClears {
    int32_t difficulty = 0;
    int32_t tried = 0;    // AI seeds searched
    int32_t cleared = 0;  // of those, paths that clear the board
};

// One search: true when the AI's path clears the board.
using AiSearch = std::function<bool(int32_t difficulty, int32_t aiSeed)>;

// The AI seeds the rule is judged on: 1..AI_SEEDS.
std::vector<int32_t> RuleAiSeeds();

// Searches with each AI seed at each difficulty in turn. With stopEarly the
// measure ends at the first difficulty where the rule can no longer hold (its
// failures exceed AI_SEEDS - AI_SEEDS_TO_CLEAR); the difficulties after it
// are left out.
std::vector<AiClears> MeasureAiClears(std::span<const int32_t> difficulties, std::span<const int32_t> aiSeeds,
                                      const AiSearch& search, bool stopEarly);

// The rule: every paired difficulty was measured over the AI_SEEDS rule seeds
// and cleared at least AI_SEEDS_TO_CLEAR times. A list no battle deals from
// (no paired difficulty) keeps every seed.
bool KeepsBattleSeed(std::span<const AiClears> measured, std::span<const int32_t> paired);

}  // namespace Lumo::Logic
