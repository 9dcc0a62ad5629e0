/*
 * Raises onClick for left clicks and rescales the object while it is pressed.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Transform.h"

namespace platform {

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::DoStateTransition(SelectionState state, bool instant) {
    Selectable::DoStateTransition(state, instant);
    const bool pressed = state == SelectionState::Pressed && pressedScale != 1.0f;
    if (pressed && !scaled_) {
        // Saved only on entering the pressed state: saving again while scaled would turn a factor
        // of 0.9 into 0.81 and lose the resting size.
        restScale_ = transform().localScale();
        transform().SetLocalScale(restScale_ * pressedScale);
        scaled_ = true;
    } else if (!pressed && scaled_) {
        transform().SetLocalScale(restScale_);
        scaled_ = false;
    }
}

}  // namespace platform
