/*
 * Rebuilds the grid of language entries on each enabling. RefreshUi returns the shown items to the
 * pool, then moves one item per listed language into the grid and fills it. Items are created only
 * when GetPool_Item finds none to reuse.
 */
#include "ui/options/Ctr_OptLanguageUi.h"

#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "ui/options/Ctr_OptLanguageItem.h"

void Ctr_OptLanguageUi::OnEnable() {
    RefreshUi();
    isStart = true;
}

Ctr_OptLanguageItem* Ctr_OptLanguageUi::GetPool_Item() {
    if (TR_PoolItem && TR_PoolItem->childCount() > 0)
        if (auto* item = TR_PoolItem->GetChild(0).gameObject().GetComponent<Ctr_OptLanguageItem>()) return item;
    if (!PRF_LanguageItem) return nullptr;
    return platform::Instantiate(*PRF_LanguageItem, TR_PoolItem);
}

void Ctr_OptLanguageUi::RefreshUi() {
    if (!TR_NodeGrid) return;
    // Goes from the last child down, since reparenting shortens the list being walked.
    for (int i = TR_NodeGrid->childCount() - 1; i >= 0; --i) TR_NodeGrid->GetChild(i).SetParent(TR_PoolItem, false);
    for (const platform::Language& language : platform::Localization::Instance().Languages()) {
        Ctr_OptLanguageItem* item = GetPool_Item();
        if (!item) return;
        item->transform().SetParent(TR_NodeGrid, false);
        item->transform().SetAsLastSibling();
        item->gameObject().SetActive(true);
        item->RefreshUi(language.name);
    }
}
