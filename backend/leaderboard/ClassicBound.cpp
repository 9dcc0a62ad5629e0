#include "backend/leaderboard/ClassicBound.h"

#include <algorithm>
#include <set>

#include "app/define/ScoreRules.h"
#include "engine/data/DataStageList.h"

namespace backend::leaderboard {

namespace {

// Four ordinary cards and a wild one.
constexpr int kExtraCardsPerBatch = 5;
// A deck's cards: no combo target or deal holds more.
constexpr int kMostCards = 52;

void AddSet(const nlohmann::json& set, ComboPay& pay) {
    if (!set.is_object()) return;
    const auto combos = set.find("Combo");
    if (combos == set.end() || !combos->is_array()) return;
    for (const nlohmann::json& entry : *combos) {
        if (!entry.is_object()) continue;
        const auto found = entry.find("count");
        const int64_t count = found != entry.end() && found->is_number_integer() ? found->get<int64_t>() : 0;
        if (count < 1 || count > kMostCards) continue;  // a target of no cards never completes
        int64_t most = 0;
        for (const char* name : {"mixScore", "oneScore"})
            if (const auto it = entry.find(name); it != entry.end() && it->is_number_integer())
                most = std::max(most, it->get<int64_t>());
        int64_t& slot = pay[static_cast<int>(count)];
        slot = std::max(slot, most);
    }
}

int64_t MostScore(const DealShape& deal, const ComboPay& combos) {
    namespace Rules = AppDefine::ScoreRules;
    const int cards = std::clamp(deal.playCards, 0, kMostCards);
    int64_t runs = 0;
    for (int run = 1; run <= cards; ++run) runs += Rules::RunCardScore(run);
    // best[n]: the most completed targets of n played cards or fewer pay.
    std::vector<int64_t> best(static_cast<size_t>(cards) + 1, 0);
    for (int n = 1; n <= cards; ++n) {
        best[n] = best[n - 1];
        for (const auto& [size, pay] : combos)
            if (size <= n) best[n] = std::max(best[n], best[n - size] + pay);
    }
    int64_t stock = 0;
    const int left = std::clamp(deal.stockCards - 1, 0, kMostCards) + kExtraCardsPerBatch;
    for (int i = 0; i < left; ++i) stock += Rules::StockCardBonus(i);
    return runs + best[cards] + Rules::CLEAR_BONUS + stock +
           Rules::TimeBonus(Rules::BookedSeconds(static_cast<int>(kLeastClearSeconds)));
}

}  // namespace

ComboPay ComboPayOf(const nlohmann::json& configSets) {
    ComboPay pay;
    if (configSets.is_array() || configSets.is_object())
        for (const nlohmann::json& set : configSets) AddSet(set, pay);
    return pay;
}

ComboPay Larger(ComboPay a, const ComboPay& b) {
    for (const auto& [size, pay] : b) a[size] = std::max(a[size], pay);
    return a;
}

std::vector<DealShape> DealShapesOf(const Lumo::Data::DataStageList& list) {
    std::set<DealShape> shapes;
    for (const auto& stage : list.m_listStage)
        shapes.insert({static_cast<int>(stage.m_listSlot.size()), stage.m_hand_count});
    return {shapes.begin(), shapes.end()};
}

int64_t MostClassicScore(const std::vector<DealShape>& deals, const ComboPay& combos) {
    int64_t most = 0;
    for (const DealShape& deal : deals) most = std::max(most, MostScore(deal, combos));
    return most;
}

}  // namespace backend::leaderboard
