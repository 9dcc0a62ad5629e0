/*
 * Gauges move between two parents, a pool and a visible pivot, and listHPGauges holds the ones in
 * play. AddGauge appends a gauge without ranking it; SortGauges then orders the list by hpRate,
 * numbers it and hides what falls outside the window from VisibleRanks. Toasts travel the same
 * way, but come back by themselves through OnItemFadeOut when their fade ends. Clear returns both
 * kinds to their pools early.
 */
#include "ui/battle/Ctr_SurvivalProgressUI.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/battle/ItemOutPlayer.h"
#include "ui/battle/SurvivalHPGaugeUI.h"

// With 10 gauges, rank 2 gives 1 to 5, rank 5 gives 3 to 7 and rank 9 gives 6 to 10. With 4
// gauges, rank 3 gives 0 to 4, which still shows them all since ranks start at 1.
std::pair<int, int> Ctr_SurvivalProgressUI::VisibleRanks(int mine, int count) {
    if (mine - 2 < 1) return {1, WINDOW};
    if (count < mine + 2) return {count - (WINDOW - 1), count};
    return {mine - 2, mine + 2};
}

void Ctr_SurvivalProgressUI::Show(bool bShow) {
    gameObject().SetActive(bShow);
    if (Obj_Offline) Obj_Offline->SetActive(false);
    if (imgMyGauge) imgMyGauge->SetFillAmount(0.5f);
}

void Ctr_SurvivalProgressUI::ShowDisconnected(bool bShow) {
    if (Obj_Offline) Obj_Offline->SetActive(bShow);
}

void Ctr_SurvivalProgressUI::SetMyGauge(float rate) {
    if (imgMyGauge) imgMyGauge->SetFillAmount(rate);
}

void Ctr_SurvivalProgressUI::SetRemainPlayerCount(int count) {
    if (!txtRemainPlayers) return;
    txtRemainPlayers->SetText(platform::Format("{0} : <color='#ffe100'>{1}</color>",
                                               platform::Localization::Instance().GetTranslation("KEY_BATTLE_REMAIN_OTHER"), count));
}

namespace {

// The first idle object of a pool, else a new one made under the pool.
template <class T>
T* TakeFromPool(platform::Transform* pool, const std::function<T&(platform::Transform&)>& make) {
    // The idle object stays under the pool, so the caller must reparent it or the next call would
    // return the same one.
    if (!pool) return nullptr;
    if (pool->childCount() > 0) {
        if (T* idle = pool->GetChild(0).gameObject().template GetComponent<T>()) return idle;
    }
    return make ? &make(*pool) : nullptr;
}

}  // namespace

ISurvivalHPGauge* Ctr_SurvivalProgressUI::AddGauge() {
    SurvivalHPGaugeUI* gauge = TakeFromPool(poolHPGauge, templateHPGauge);
    if (!gauge) return nullptr;
    gauge->transform().SetParent(pivotGauge, false);
    // A pooled gauge may still be hidden from an earlier SortGauges.
    gauge->gameObject().SetActive(true);
    listHPGauges.push_back(gauge);
    return gauge;
}

void Ctr_SurvivalProgressUI::SortGauges() {
    // The stable sort keeps gauges with equal hit points in their present order, so ties do not
    // swap places.
    std::stable_sort(listHPGauges.begin(), listHPGauges.end(),
                     [](const SurvivalHPGaugeUI* a, const SurvivalHPGaugeUI* b) { return a->hpRate > b->hpRate; });
    // Stays 0 when no gauge is the player's own, which selects ranks 1 to 5.
    int mine = 0;
    for (size_t i = 0; i < listHPGauges.size(); ++i) {
        SurvivalHPGaugeUI& gauge = *listHPGauges[i];
        gauge.SetRank(static_cast<int32_t>(i) + 1);
        gauge.transform().SetSiblingIndex(static_cast<int>(i));
        if (gauge.mine) mine = gauge.rank;
    }
    const auto [lo, hi] = VisibleRanks(mine, static_cast<int>(listHPGauges.size()));
    for (SurvivalHPGaugeUI* gauge : listHPGauges) gauge->gameObject().SetActive(gauge->rank >= lo && gauge->rank <= hi);
}

void Ctr_SurvivalProgressUI::ShowOutPlayer(const std::string& name) {
    ItemOutPlayer* item = TakeFromPool(poolItemOutPlayer, templateItemOutPlayer);
    if (!item) return;
    item->transform().SetParent(pivotOutPlayer, false);
    item->transform().SetAsFirstSibling();  // the newest on top
    item->gameObject().SetActive(true);
    item->SetName(name, [this](ItemOutPlayer& done) { OnItemFadeOut(done); });
}

void Ctr_SurvivalProgressUI::OnItemFadeOut(ItemOutPlayer& item) {
    item.transform().SetParent(poolItemOutPlayer, false);
}

void Ctr_SurvivalProgressUI::Clear() {
    while (pivotGauge && pivotGauge->childCount() > 0) pivotGauge->GetChild(0).SetParent(poolHPGauge, false);
    listHPGauges.clear();
    while (pivotOutPlayer && pivotOutPlayer->childCount() > 0) {
        platform::Transform& child = pivotOutPlayer->GetChild(0);
        // Stops the running fade, so its callback cannot fire after the toast is back in the pool.
        if (auto* item = child.gameObject().GetComponent<ItemOutPlayer>()) item->Reset();
        child.SetParent(poolItemOutPlayer, false);
    }
}
