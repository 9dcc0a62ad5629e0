/*
 * Shows one item for each configured entry and recycles the items between showings. Enabling the
 * page first parks the previous items, inactive, under TR_PoolItem, then draws from that same
 * parent, so the template is copied only when no spare is left. listItems records which items are
 * out of the pool and is rebuilt on each refill.
 */
#include "app/ui/Ctr_OtherGamePageUi.h"

#include "app/data/AppDataMgr.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/ScrollRect.h"

void Ctr_OtherGamePageUi::Start() {
    isStart = true;
    ScrollToTop();
}

void Ctr_OtherGamePageUi::OnEnable() {
    RefreshList();
    // The first showing comes before the first frame, which scrolls itself.
    if (isStart) ScrollToTop();
}

void Ctr_OtherGamePageUi::RefreshList() {
    for (Ctr_OtherGamePageItem* item : listItems) {
        item->gameObject().SetActive(false);
        item->transform().SetParent(TR_PoolItem, false);
    }
    listItems.clear();
    const auto& entries = AppDataMgr::Instance().Config_OtherGameList;
    if (Obj_Empty) Obj_Empty->SetActive(entries.empty());
    // The empty notice is already set by now; without a content parent the list just stays empty.
    if (!TR_Content) return;
    for (const AppDefine::OtherGameData& entry : entries) {
        Ctr_OtherGamePageItem* item = GetPool_Item();
        if (!item) return;
        // Leaving the pool parent is what marks an item as taken: the pool hands out child 0, so
        // an item left there would be handed out again for the next entry.
        item->transform().SetParent(TR_Content, false);
        item->transform().SetAsLastSibling();
        item->RefreshUi(entry);
        item->AOS_URL = entry.url_AOS;
        item->iOS_URL = entry.url_iOS;
        item->gameObject().SetActive(true);
        listItems.push_back(item);
    }
}

void Ctr_OtherGamePageUi::ScrollToTop() {
    if (Scroll_Games) Scroll_Games->SetVerticalNormalizedPosition(1.0f);
}

// Both a spare and a new copy are returned still parented to the pool, so the caller has to move
// them.
Ctr_OtherGamePageItem* Ctr_OtherGamePageUi::PoolItem(platform::Transform* pool, Ctr_OtherGamePageItem* prefab) {
    if (pool && pool->childCount() > 0) {
        if (auto* item = pool->GetChild(0).gameObject().GetComponent<Ctr_OtherGamePageItem>()) return item;
    }
    if (!prefab) return nullptr;
    return platform::Instantiate(*prefab, pool);
}

Ctr_OtherGamePageItem* Ctr_OtherGamePageUi::GetPool_Item() { return PoolItem(TR_PoolItem, PRF_OtherGameItem); }

Ctr_OtherGamePageItem* Ctr_OtherGamePageUi::GetPool_Item_Landscape() {
    return PoolItem(TR_PoolItem_Landscape, PRF_OtherGameItem_Landscape);
}
