/*
 * Lists the stored game records, rebuilt each time the panel is enabled. RefreshUi first hands the
 * shown rows back to the pool, then takes one row per record through GetPool_Item. A new row is
 * created only when the pool has none to reuse.
 */
#include "ui/options/Ctr_OptGameScoreUi.h"

#include "app/data/AppDataMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/options/Ctr_OptGameScoreItem.h"

void Ctr_OptGameScoreUi::OnEnable() {
    RefreshUi();
    isStart = true;
}

// The returned row is still a child of the pool, so the caller must move it out before asking for
// the next one.
Ctr_OptGameScoreItem* Ctr_OptGameScoreUi::GetPool_Item() {
    if (TR_PoolItem && TR_PoolItem->childCount() > 0)
        if (auto* item = TR_PoolItem->GetChild(0).gameObject().GetComponent<Ctr_OptGameScoreItem>()) return item;
    if (!PRF_RecordItem) return nullptr;
    return platform::Instantiate(*PRF_RecordItem, TR_PoolItem);
}

void Ctr_OptGameScoreUi::RefreshUi() {
    if (!Scroll_Record || !Scroll_Record->content) return;
    platform::Transform& content = *Scroll_Record->content;  // a RectTransform
    // Runs backwards because each reparenting removes a child and would shift the indices still to
    // come.
    for (int i = content.childCount() - 1; i >= 0; --i) content.GetChild(i).SetParent(TR_PoolItem, false);
    const auto& records = AppDataMgr::Instance().Data_ListGameRecord;
    for (size_t i = 0; i < records.size(); ++i) {
        Ctr_OptGameScoreItem* item = GetPool_Item();
        if (!item) break;
        item->transform().SetParent(&content, false);
        item->transform().SetAsLastSibling();
        item->gameObject().SetActive(true);
        item->RefreshUi(static_cast<int>(i) + 1, records[i].score, records[i].date);
    }
    Scroll_Record->SetVerticalNormalizedPosition(1.0f);
}
