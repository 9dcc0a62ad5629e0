#pragma once
// Keeps at most one of its toggles on. Turning one on turns the one that was
// on off first, so listeners hear the old toggle go off before the new one
// comes on. Without allowSwitchOff a toggle that is on cannot be turned off
// by itself, and the group turns its first toggle on when it starts with none.

#include <vector>

#include "platform/scene/Component.h"

namespace platform {

class Toggle;

class ToggleGroup : public ComponentOf<ToggleGroup> {
public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& other);

    bool allowSwitchOff = false;

    // Toggles join while they are enabled with this group set.
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // `toggle` came on: every other toggle of the group goes off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    bool AnyOtherTogglesOn(const Toggle& toggle) const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Everything off, allowSwitchOff or not.
    void SetAllTogglesOff(bool sendCallback = true);
    // One toggle on when switching off is not allowed; never more than one.
    void EnsureValidState();

    const std::vector<Toggle*>& toggles() const { return toggles_; }

protected:
    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    std::vector<Toggle*> toggles_;
};

}  // namespace platform
