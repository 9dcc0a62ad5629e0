/*
 * Derives one visual state from the pointer, press, selection and interactable flags and shows it
 * as a tint on a graphic. The pointer and selection handlers update a flag, then call
 * EvaluateAndTransition, which works out the state anew and hands it to DoStateTransition. Select
 * only asks the EventSystem for the selection; hasSelection_ is set in OnSelect. LateUpdate
 * compares the current state with shown_ to catch changes that reach no handler.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/tween/To.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

// Copies the settings only: pointer, press and selection state and the running tint tween stay
// with the original.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      transition(other.transition),
      colors(other.colors),
      targetGraphic(other.targetGraphic),
      interactable_(other.interactable_) {}

void Selectable::RemapReferences(const ObjectMap& map) { map.Remap(targetGraphic); }

void Selectable::Awake() {
    if (targetGraphic == nullptr) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { EvaluateAndTransition(true); }

void Selectable::OnDisable() {
    isPointerDown_ = isPointerInside_ = false;
    tintTween_.Kill();
    if (hasSelection_)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    hasSelection_ = false;
    // Called directly because EvaluateAndTransition does nothing on an inactive object and could
    // pick Disabled instead of Normal.
    DoStateTransition(SelectionState::Normal, true);
}

void Selectable::LateUpdate() {
    // A canvas group above may have changed its mind.
    if (currentSelectionState() != shown_) EvaluateAndTransition();
}

void Selectable::SetInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    if (!interactable && hasSelection_)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::Resolve(gameObject()).interactable;
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The first match wins, so a selected object under the pointer shows Selected, not
    // Highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    // The press is recorded even when not interactable; Disabled is tested first, so it does not
    // show then.
    isPointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransition();
}

void Selectable::EvaluateAndTransition(bool instant) {
    if (!isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // Recorded before the early return, so that LateUpdate sees no difference even when there is
    // nothing to tint.
    shown_ = state;
    if (transition != Transition::ColorTint || targetGraphic == nullptr) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
        case SelectionState::Normal: break;
    }
    const float m = colors.colorMultiplier;
    // The multiplier scales alpha too: an alpha of 0.5 with a multiplier of 2 becomes 1.
    const Color target{c.r * m, c.g * m, c.b * m, c.a * m};
    // An older fade left running would keep writing its own tint over the new one.
    tintTween_.Kill();
    Graphic* g = targetGraphic;
    if (instant || colors.fadeDuration <= 0) {
        g->SetTransitionTint(target);
        return;
    }
    // Both lambdas hold the plain pointer g, so the tween is linked to the alive token of g's
    // object, which may be a different object from this one.
    tintTween_ = tween::To([g] { return g->transitionTint(); }, [g](Color v) { g->SetTransitionTint(v); }, target,
                           colors.fadeDuration)
                     .SetEase(tween::Ease::Linear)
                     .SetUpdate(true)
                     .SetTarget(this)
                     .SetLink(g->gameObject().AliveToken());
}

}  // namespace platform
