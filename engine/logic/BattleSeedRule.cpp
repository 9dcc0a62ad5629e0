/*
 * Works out which AI difficulties meet each difficulty list, then judges a seed by how often
 * searches at those difficulties clear the board. FromConfig sends the grade and survival rows
 * through Builder, whose sets drop repeats and keep the difficulties sorted. MeasureAiClears
 * counts search results per difficulty, and KeepsBattleSeed looks those counts up for one list's
 * paired difficulties. The two agree on AI_SEEDS: a count taken over fewer or more seeds can't
 * pass the rule.
 */
#include "engine/logic/BattleSeedRule.h"

#include <algorithm>
#include <set>

namespace Lumo::Logic {
namespace {

using Json = nlohmann::json;

constexpr int32_t kMostAiDifficulty = 5;
constexpr int32_t kPvpDealWithoutRow = 1;
constexpr int32_t kSurvivalDealWithoutRow = 6;
constexpr int32_t kSurvivalStages = 3;
constexpr int32_t kSurvivalAiDifficulty = 1;

// A missing or wrongly typed section yields the shared empty array, so callers can loop without
// checks. Otherwise the reference points into battle, which must outlive it.
const Json& Rows(const Json& battle, const char* section, const char* list) {
    static const Json kNone = Json::array();
    if (!battle.is_object() || !battle.contains(section) || !battle[section].is_object()) return kNone;
    const Json& part = battle[section];
    if (!part.contains(list) || !part[list].is_array()) return kNone;
    return part[list];
}

int32_t IntOf(const Json& row, const char* key, int32_t fallback) {
    if (!row.is_object() || !row.contains(key) || !row[key].is_number()) return fallback;
    return row[key].get<int32_t>();
}

// The first row whose key equals value, or nullptr.
const Json* FirstRow(const Json& rows, const char* key, int32_t value) {
    for (const Json& row : rows) {
        // The fallback value - 1 differs from value, so a row without the key can't match.
        if (IntOf(row, key, value - 1) == value) return &row;
    }
    return nullptr;
}

class Builder {
public:
    void Pair(int32_t dealDifficulty, int32_t aiDifficulty) {
        // Deal difficulties 0 and 7 both go to list 6, which is index 5 of sets.
        const int32_t list = dealDifficulty >= 1 && dealDifficulty <= BattlePairing::LISTS ? dealDifficulty
                                                                                           : BattlePairing::LISTS;
        sets[static_cast<size_t>(list - 1)].insert(aiDifficulty);
    }
    // Every deal difficulty a uniform draw from min to max (both included) gives.
    void PairRange(const Json* row, int32_t withoutRow, int32_t aiDifficulty) {
        if (!row) {
            Pair(withoutRow, aiDifficulty);
            return;
        }
        const int32_t lo = IntOf(*row, "min", 0);
        // Raising hi to lo makes the range hold at least one difficulty: min 4 with max 2, or with
        // no max, gives just 4. withoutRow stands in for a missing row, not for missing bounds.
        const int32_t hi = std::max(lo, IntOf(*row, "max", 0));
        for (int32_t d = lo; d <= hi; ++d) Pair(d, aiDifficulty);
    }
    BattlePairing Done() const {
        BattlePairing pairing;
        for (size_t l = 0; l < sets.size(); ++l) pairing.ai[l].assign(sets[l].begin(), sets[l].end());
        return pairing;
    }

private:
    std::array<std::set<int32_t>, BattlePairing::LISTS> sets;
};

}  // namespace

BattlePairing BattlePairing::FromConfig(const Json& battle) {
    Builder builder;
    // The grades a player can hold, and any the PvP rows name besides.
    std::set<int32_t> grades;
    for (const Json& row : Rows(battle, "Common", "gradeBP")) grades.insert(IntOf(row, "grade", 0));
    const Json& pvpRows = Rows(battle, "pvp", "stageDifficult");
    for (const Json& row : pvpRows) grades.insert(IntOf(row, "grade", 0));
    for (const int32_t grade : grades) {
        const Json* row = FirstRow(pvpRows, "grade", grade);
        // Grade 3 gives AI difficulties 3, 4 and 2; grade 5 gives 5, 5 and 4; grade 1 gives 1, 2
        // and 1. The sets absorb the repeats. The row stays that of the grade itself, so a streak
        // shifts the AI but not the deal.
        for (const int32_t ai : {grade, std::min(grade + 1, kMostAiDifficulty), std::max(grade - 1, 1)}) {
            builder.PairRange(row, kPvpDealWithoutRow, ai);
        }
    }
    const Json& survivalRows = Rows(battle, "survival", "stageDifficult");
    for (int32_t seq = 1; seq <= kSurvivalStages; ++seq) {
        builder.PairRange(FirstRow(survivalRows, "seq", seq), kSurvivalDealWithoutRow, kSurvivalAiDifficulty);
    }
    return builder.Done();
}

std::vector<int32_t> BattlePairing::All() const {
    std::set<int32_t> all;
    for (const auto& list : ai) all.insert(list.begin(), list.end());
    return {all.begin(), all.end()};
}

std::vector<int32_t> RuleAiSeeds() {
    std::vector<int32_t> seeds;
    for (int32_t aiSeed = 1; aiSeed <= AI_SEEDS; ++aiSeed) seeds.push_back(aiSeed);
    return seeds;
}

std::vector<AiClears> MeasureAiClears(std::span<const int32_t> difficulties, std::span<const int32_t> aiSeeds,
                                      const AiSearch& search, bool stopEarly) {
    // 20 - 19 leaves room for one failure; the second one settles the outcome.
    constexpr int32_t kMostFailures = AI_SEEDS - AI_SEEDS_TO_CLEAR;
    std::vector<AiClears> measured;
    for (const int32_t difficulty : difficulties) {
        AiClears clears{difficulty};
        for (const int32_t aiSeed : aiSeeds) {
            ++clears.tried;
            if (search(difficulty, aiSeed)) ++clears.cleared;
            // Failures at AI seeds 3 and 8 stop here with tried 8 and cleared 6. The short count
            // is still recorded, and the same test below then leaves the outer loop.
            if (stopEarly && clears.tried - clears.cleared > kMostFailures) break;
        }
        measured.push_back(clears);
        if (stopEarly && clears.tried - clears.cleared > kMostFailures) break;
    }
    return measured;
}

bool KeepsBattleSeed(std::span<const AiClears> measured, std::span<const int32_t> paired) {
    return std::all_of(paired.begin(), paired.end(), [&](int32_t difficulty) {
        const auto it = std::find_if(measured.begin(), measured.end(),
                                     [&](const AiClears& c) { return c.difficulty == difficulty; });
        // A difficulty without an entry, such as one left out after an early stop, counts as
        // failed. Testing tried as well as cleared keeps a partial count from passing. With
        // nothing paired, all_of is true.
        return it != measured.end() && it->tried == AI_SEEDS && it->cleared >= AI_SEEDS_TO_CLEAR;
    });
}

}  // namespace Lumo::Logic
