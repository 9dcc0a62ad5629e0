#pragma once
// An on/off selectable. A click flips it (unless its group forbids switching
// the last one off). Setting the value it already has changes and raises
// nothing. The graphic (a checkmark) shows while it is on.

#include <memory>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& other);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Toggle>(*this); }

    UiEvent<bool> onValueChanged;
    Graphic* graphic = nullptr;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    // Null once the group's object is gone.
    ToggleGroup* group() const { return groupAlive_.expired() ? nullptr : group_; }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const ObjectMap& map) override;

private:
    void Set(bool on, bool sendCallback);
    void ShowGraphic();

    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
    std::weak_ptr<const bool> groupAlive_;
};

}  // namespace platform
