/*
 * Shows progress towards a combo as a row of coloured cells. Initialize builds the row once the
 * configuration is loaded, SetComboTarget lays it out for one target, and RefreshUI paints it from
 * the cards that target has counted. Between those calls only a pointer to the target is kept, so
 * RefreshUI does nothing until a target is set.
 */
#include "ui/Ctr_ComboIndicator.h"

#include <algorithm>

#include "app/data/AppDataMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "play/ComboSlot.h"

void Ctr_ComboIndicator::Initialize() {
    int slots = 0;
    for (const auto& combo : AppDataMgr::Instance().NowConfigData.listComboInfo) slots = std::max(slots, combo.count);
    if (!slotTemplate) return;
    // Counting from the current size lets a repeated call add only what is lacking: with 3 cells
    // and a largest combo of 5, two are made.
    while (static_cast<int>(listComboSlots.size()) < slots) {
        platform::GameObject& copy = platform::Instantiate(*slotTemplate, &transform());
        copy.transform().SetLocalScale({1, 1, 1});
        ComboSlot* slot = copy.GetComponent<ComboSlot>();
        copy.SetActive(false);
        if (slot) listComboSlots.push_back(slot);
    }
}

void Ctr_ComboIndicator::SetActive(bool bActive) { gameObject().SetActive(bActive); }

void Ctr_ComboIndicator::SetComboTarget(const AppDefine::ComboTargetData& newTarget) {
    currentComboTargetData = &newTarget;
    for (size_t i = 0; i < listComboSlots.size(); ++i) {
        listComboSlots[i]->Clear();
        // With 5 cells and a targetCount of 3, cells 0 to 2 show and 3 and 4 hide.
        listComboSlots[i]->SetActive(static_cast<int>(i) < newTarget.targetCount);
    }
}

void Ctr_ComboIndicator::ClearComboTarget() {
    currentComboTargetData = nullptr;
    for (ComboSlot* slot : listComboSlots) slot->SetActive(false);
}

void Ctr_ComboIndicator::RefreshUI() {
    if (!currentComboTargetData) return;
    const auto& target = *currentComboTargetData;
    const size_t slots = listComboSlots.size();
    const size_t counted = target.listCombo.size();
    // Cell k stands for the card counted k-th; the second bound guards against more cards than
    // cells.
    for (size_t k = 0; k < counted && k < slots; ++k) {
        switch (target.listCombo[k].type) {
        case AppDefine::CardType::Spade:
        case AppDefine::CardType::Clover: listComboSlots[k]->SetBlue(); break;
        case AppDefine::CardType::Diamond:
        case AppDefine::CardType::Heart: listComboSlots[k]->SetRed(); break;
        default: break;  // a wild card leaves its cell as it is
        }
    }
    // With 2 cards counted towards 5, cells 2, 3 and 4 are cleared, which wipes colours left from
    // before.
    for (size_t k = counted; static_cast<int>(k) < target.targetCount && k < slots; ++k) listComboSlots[k]->Clear();
}
