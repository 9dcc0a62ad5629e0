#pragma once
// A selectable that raises onClick when clicked (pressed and released on it
// with the left button) while interactable. With pressedScale other than 1 the
// button's object is scaled by it while pressed.

#include <memory>

#include "platform/core/Math.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }

    UiEvent<> onClick;
    float pressedScale = 1.0f;

    void OnPointerClick(PointerEventData& data) override;
    // What a click does: onClick, when active and interactable.
    void Press();

protected:
    void DoStateTransition(SelectionState state, bool instant) override;

private:
    bool scaled_ = false;
    Vector3 restScale_ = Vector3::one();
};

}  // namespace platform
