#pragma once
// The row of combo cells: as many as the largest combo of the configuration,
// showing the current target's length and colouring a cell per card counted.

#include <vector>

#include "app/define/ComboTargetData.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class GameObject;
}

class Ctr_ComboIndicator : public platform::Component, public IComboIndicator {
public:
    platform::GameObject* slotTemplate = nullptr;  // one ComboSlot, scene-wired
    std::vector<ComboSlot*> listComboSlots;       // created so far, in display order
    // The target shown: the snapshot's own entry, so cards counted into it
    // show at the next refresh. The controller sets it again whenever the
    // combo history is reordered; null when none.
    const AppDefine::ComboTargetData* currentComboTargetData = nullptr;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    // Creates cells up to the largest configured combo; cells are never removed.
    void Initialize() override;
    void SetActive(bool bActive) override;
    // Lays the cells out for a target (shows targetCount cleared cells) and
    // keeps a reference to it, which must outlive its display.
    void SetComboTarget(const AppDefine::ComboTargetData& newTarget) override;
    // Hides every cell: no target.
    void ClearComboTarget();
    // Colours a cell per counted card and clears the rest of the target.
    void RefreshUI() override;
    const std::vector<ComboSlot*>& ComboSlots() const override { return listComboSlots; }
};
